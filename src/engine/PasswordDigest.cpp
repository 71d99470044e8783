#include "engine/PasswordDigest.h"

#include "engine/ContainerHeader.h"

#include <array>
#include <cstdint>

namespace sealer {

namespace {

constexpr int kRange = 128;  // both values stay in 0..127

int Wrap(int value)
{
    return value & (kRange - 1);  // values are never negative here
}

// digestB: every character's code is scaled by the factor of its place in a
// cycle of sixteen positions. The factors are hundredths, so that the
// arithmetic stays exact in integers and the same on every platform. They are
// chosen so that, whatever the other characters are,
//  - each factor gives the 62 password characters 62 different values, so one
//    changed character always changes digestB;
//  - two neighbouring factors (the last and the first included) differ enough
//    that swapping two different neighbours always changes it;
//  - a letter typed in the other case moves the code by 32, and 32 times the
//    factor lies near the middle between two whole numbers, so the truncation
//    spreads the shift over two values; the shifts of two different places in
//    the cycle never cancel, nor do two shifts in the same direction.
// What remains is two letters a multiple of sixteen places apart changed in
// opposite directions; digestA has to tell those apart.
constexpr int kCycle = 16;
constexpr int kFactorHundredths[kCycle] = {295, 145, 317, 158, 323, 164, 333, 170,
                                           342, 139, 308, 152, 302, 133, 392, 123};

// digestA: after the character's code has been added, the running value,
// turned by the position, falls into one of eight bands of unequal width, and
// is moved by the fixed amount of its band; the amounts make the bands change
// places.
// The moved bands cover 0..127 again without gaps or overlaps, so for a given
// character and position the step is a one-to-one map: two running values
// that differ never merge while the characters agree, and random passwords
// stay evenly spread. No band is as wide as 32, so a letter in the other case
// always lands in another band, and the amounts of any two bands 32 apart
// differ by other than a multiple of 32: the difference does not stay in the
// two top bits that the case changes.
constexpr int kBandCount = 8;
constexpr int kBandWidth[kBandCount] = {14, 27, 30, 8, 9, 8, 13, 19};
constexpr int kBandOrder[kBandCount] = {0, 7, 2, 1, 4, 3, 6, 5};  // as laid down again
constexpr int kBandTurn = 71;                                     // per position

struct Bands {
    std::array<int, kRange> band{};      // band of each turned value
    std::array<int, kBandCount> move{};  // amount added to a value of each band
};

constexpr Bands MakeBands()
{
    Bands bands;
    std::array<int, kBandCount> start{};
    int at = 0;
    for (int i = 0; i < kBandCount; ++i) {
        start[i] = at;
        for (int v = at; v < at + kBandWidth[i]; ++v) bands.band[v] = i;
        at += kBandWidth[i];
    }
    int laid = 0;
    for (int band : kBandOrder) {
        bands.move[band] = (laid - start[band] + kRange) % kRange;
        laid += kBandWidth[band];
    }
    return bands;
}

constexpr Bands kBands = MakeBands();

}  // namespace

PasswordDigest ComputePasswordDigest(std::string_view password)
{
    int a = 0;
    int b = 0;
    int position = 0;
    for (char ch : password) {
        const int code = static_cast<uint8_t>(ch);

        // b + code * factor + position, truncated toward zero (all terms are
        // non-negative, so integer division truncates the same way).
        b = Wrap((100 * b + code * kFactorHundredths[position % kCycle] + 100 * position) / 100);

        a = Wrap(a + code);
        a = Wrap(a + kBands.move[kBands.band[Wrap(a + kBandTurn * position)]]);
        ++position;
    }
    return PasswordDigest{a, b};
}

bool PasswordMatchesHeader(const ContainerHeader& header, std::string_view password)
{
    if (static_cast<long long>(password.size()) != header.passwordLength) return false;
    const PasswordDigest digest = ComputePasswordDigest(password);
    if (digest.digestB != header.digestB) return false;
    if (!header.IsOlder() && digest.digestA != header.digestA) return false;
    return true;
}

}  // namespace sealer
