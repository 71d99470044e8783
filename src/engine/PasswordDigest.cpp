#include "engine/PasswordDigest.h"

#include "engine/ContainerHeader.h"

#include <cstdint>

namespace {

// digestB: every character is scaled by the factor of its place in a cycle of
// five positions. The factors are quarters (5/4, 7/4, 11/4, 13/4, 9/4) so that
// the arithmetic stays exact in integers and the same on every platform.
constexpr int kCycle = 5;
constexpr int kFactorQuarters[kCycle] = {5, 7, 11, 13, 9};

// digestA: after the character's code has been added, a selector made from the
// position and the running value picks one further adjustment.
constexpr int kSelectorCount = 4;
constexpr int kFixedStep = 11;

constexpr int kRange = 128;  // both values stay in 0..127

int Wrap(int value)
{
    return value & (kRange - 1);  // values are never negative here
}

}  // namespace

PasswordDigest ComputePasswordDigest(std::string_view password)
{
    int a = 0;
    int b = 0;
    int position = 0;
    for (char ch : password) {
        const int code = static_cast<uint8_t>(ch);

        // b + code * factor + position, truncated toward zero (all terms are
        // non-negative, so integer division by 4 truncates the same way).
        b = Wrap((4 * b + code * kFactorQuarters[position % kCycle] + 4 * position) / 4);

        a = Wrap(a + code);
        // Every adjustment is a multiple of four, so it never changes the two
        // low bits that chose it: for a given character and position the step
        // is a one-to-one map of 0..127 and the values stay evenly spread.
        switch ((position + a) & (kSelectorCount - 1)) {
        case 0: a = Wrap(a + 4 * kFixedStep); break;
        case 1: a = Wrap(a + 4 * code); break;
        case 2: a = Wrap(a + 4 * position); break;
        default: a = Wrap(a + 4 * (position / 3)); break;
        }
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
