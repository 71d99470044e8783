// digest_stats [samples]: how evenly (digestA, digestB) spread over the
// 128 x 128 pairs for random passwords, and how often a wrong password of the
// right length passes the check: a random one, and the usual typing slips
// made on a random right password. Each rate is measured over `samples`
// tries (default 4,000,000) for right passwords of 6..32 and of 33..127
// characters, beside what a random password would give (1 in 16384).

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace sealer;

namespace {

// Measures in two stages, driven by main, how the two digest values behave on random input.
// PrintSpread counts digest pairs in cells and compares the counts with an even spread; Measure
// then draws right passwords, lets one Slip spoil a copy and asks the header check whether the
// spoiled copy passes. One generator is handed by reference through both stages, so adding,
// removing or reordering draws changes the figures that come after.
const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kPairs = 128 * 128;

std::string RandomPassword(std::mt19937_64& rng, size_t length)
{
    std::string s(length, ' ');
    // 62 leaves out the terminating zero that the array also holds.
    for (char& c : s) c = kAlphabet[rng() % 62];
    return s;
}

bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Meant for ASCII letters only, where bit 0x20 is the case: 'A' (0x41) becomes 'a' (0x61), but '1'
// would become a control character.
char OtherCase(char c)
{
    return static_cast<char>(c ^ 0x20);
}

std::vector<size_t> LetterPlaces(const std::string& s)
{
    std::vector<size_t> places;
    for (size_t i = 0; i < s.size(); ++i)
        if (IsLetter(s[i])) places.push_back(i);
    return places;
}

// Each slip turns the right password into a wrong one; it returns false when
// it cannot be made on this password (no letter to change, say), and the
// caller draws another.
using Slip = bool (*)(std::mt19937_64&, std::string&);

bool RandomOther(std::mt19937_64& rng, std::string& s)
{
    s = RandomPassword(rng, s.size());
    return true;
}

bool CapsLock(std::mt19937_64&, std::string& s)
{
    for (char& c : s)
        if (IsLetter(c)) c = OtherCase(c);
    // A password of digits alone comes back unchanged; Measure drops it because wrong equals
    // right.
    return true;
}

bool OneLetterCase(std::mt19937_64& rng, std::string& s)
{
    const std::vector<size_t> letters = LetterPlaces(s);
    if (letters.empty()) return false;
    const size_t at = letters[rng() % letters.size()];
    s[at] = OtherCase(s[at]);
    return true;
}

bool TwoLettersCase(std::mt19937_64& rng, std::string& s)
{
    const std::vector<size_t> letters = LetterPlaces(s);
    if (letters.size() < 2) return false;
    const size_t first = rng() % letters.size();
    // Draws from one place fewer and steps over `first`, so the two always differ. With 5 letters
    // and `first` 2, a draw of 0 or 1 stays, 2 becomes 3 and 3 becomes 4; the same letter twice
    // would flip back to the right password.
    size_t second = rng() % (letters.size() - 1);
    if (second >= first) ++second;
    s[letters[first]] = OtherCase(s[letters[first]]);
    s[letters[second]] = OtherCase(s[letters[second]]);
    return true;
}

bool OneCharacterChanged(std::mt19937_64& rng, std::string& s)
{
    const size_t at = rng() % s.size();
    char c;
    do c = kAlphabet[rng() % 62];
    while (c == s[at]);
    s[at] = c;
    return true;
}

bool NeighboursSwapped(std::mt19937_64& rng, std::string& s)
{
    // Needs at least two characters, or the modulus is zero; main asks for 6 or more.
    const size_t at = rng() % (s.size() - 1);
    if (s[at] == s[at + 1]) return false;
    std::swap(s[at], s[at + 1]);
    return true;
}

struct Rate {
    long passed = 0;
    long tried = 0;
};

Rate Measure(std::mt19937_64& rng, Slip slip, size_t shortest, size_t longest, long samples)
{
    Rate rate;
    while (rate.tried < samples) {
        const std::string right = RandomPassword(rng, shortest + rng() % (longest - shortest + 1));
        std::string wrong = right;
        // Discarded draws are not counted, so the loop runs until `samples` real wrong passwords
        // were checked; a slip that could never succeed would keep it running forever.
        if (!slip(rng, wrong) || wrong == right) continue;
        const PasswordDigest d = ComputePasswordDigest(right);
        ContainerHeader header;
        header.digestA = d.digestA;
        header.digestB = d.digestB;
        header.passwordLength = static_cast<int>(right.size());
        ++rate.tried;
        rate.passed += PasswordMatchesHeader(header, wrong) ? 1 : 0;
    }
    return rate;
}

void PrintSpread(std::mt19937_64& rng)
{
    std::printf("spread over %d pairs, 2,000,000 random passwords per length:\n", kPairs);
    for (size_t length : {6, 7, 8, 12, 20, 32, 64, 127}) {
        std::vector<long> cells(kPairs, 0);
        const long n = 2000000;
        for (long i = 0; i < n; ++i) {
            const PasswordDigest d = ComputePasswordDigest(RandomPassword(rng, length));
            // Pair (1, 2) lands in cell 1 * 128 + 2 = 130; both values must stay within 0..127 for
            // the index to fit.
            ++cells[static_cast<size_t>(d.digestA * 128 + d.digestB)];
        }
        const double expected = static_cast<double>(n) / kPairs;
        double chi = 0;
        // The mean is 2,000,000 / 16384 = 122.07, so a cell holding 144 adds 21.93 * 21.93 /
        // 122.07 = 3.9; an even spread sums to about 16383.
        for (long c : cells) chi += (c - expected) * (c - expected) / expected;
        const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
        std::printf(
            "  length %3zu: chi-square %.0f (%d degrees of freedom, about +-%.0f by chance), "
            "cells %ld..%ld, mean %.0f\n",
            length, chi, kPairs - 1, std::sqrt(2.0 * (kPairs - 1)), *lo, *hi, expected);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // atol gives 0 for text that is no number, so the check below refuses that along with zero and
    // negative counts.
    const long samples = argc > 1 ? std::atol(argv[1]) : 4000000;
    if (samples < 1) {
        std::fprintf(stderr, "usage: digest_stats [samples]\n");
        return 2;
    }
    std::mt19937_64 rng(12345);
    PrintSpread(rng);

    const std::pair<const char*, Slip> slips[] = {
        {"a random password", RandomOther},
        {"whole password in the other case", CapsLock},
        {"one letter in the other case", OneLetterCase},
        {"two letters in the other case", TwoLettersCase},
        {"one character changed", OneCharacterChanged},
        {"two neighbours swapped", NeighboursSwapped},
    };
    const double expected = static_cast<double>(samples) / kPairs;
    for (const auto& [shortest, longest] : {std::pair<size_t, size_t>{6, 32}, {33, 127}}) {
        std::printf("\nwrong passwords that pass, right passwords of %zu..%zu characters:\n",
                    shortest, longest);
        for (const auto& [name, slip] : slips) {
            const Rate r = Measure(rng, slip, shortest, longest, samples);
            std::printf("  %-34s %5ld of %ld = ", name, r.passed, r.tried);
            // Avoids a division by zero; the padding keeps both branches 11 columns wide.
            if (r.passed == 0)
                std::printf("none       ");
            else
                std::printf("1 in %-6.0f",
                            static_cast<double>(r.tried) / static_cast<double>(r.passed));
            std::printf("  (random: 1 in %d, about %.0f)\n", kPairs, expected);
        }
    }
    return 0;
}
