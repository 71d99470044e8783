// digest_stats [trials]: how evenly (digestA, digestB) spread over the 128 x 128
// pairs for random passwords, and the share of random wrong passwords of the
// right length that pass the check (ideal: 1 in 16384).

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string RandomPassword(std::mt19937_64& rng, size_t length)
{
    std::string s(length, ' ');
    for (char& c : s) c = kAlphabet[rng() % 62];
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const long trials = argc > 1 ? std::atol(argv[1]) : 50000000;
    std::mt19937_64 rng(12345);

    std::printf("spread over 16384 pairs, 2,000,000 random passwords per length:\n");
    for (size_t length : {6, 7, 8, 12, 20, 32, 64, 127}) {
        std::vector<long> cells(16384, 0);
        const long n = 2000000;
        for (long i = 0; i < n; ++i) {
            const PasswordDigest d = ComputePasswordDigest(RandomPassword(rng, length));
            ++cells[static_cast<size_t>(d.digestA * 128 + d.digestB)];
        }
        const double expected = static_cast<double>(n) / 16384.0;
        double chi = 0;
        long lo = n, hi = 0;
        for (long c : cells) {
            chi += (c - expected) * (c - expected) / expected;
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        std::printf("  length %3zu: chi-square %.0f (16383 degrees of freedom), cells %ld..%ld, mean %.0f\n", length,
                    chi, lo, hi, expected);
    }

    long accepted = 0, tried = 0;
    std::string right;
    ContainerHeader header;
    for (long i = 0; i < trials; ++i) {
        if (i % 100000 == 0) {
            right = RandomPassword(rng, 6 + static_cast<size_t>(rng() % 30));
            const PasswordDigest d = ComputePasswordDigest(right);
            header.digestA = d.digestA;
            header.digestB = d.digestB;
            header.passwordLength = static_cast<int>(right.size());
        }
        const std::string wrong = RandomPassword(rng, right.size());
        if (wrong == right) continue;
        ++tried;
        accepted += PasswordMatchesHeader(header, wrong) ? 1 : 0;
    }
    std::printf("wrong passwords of the right length accepted: %ld of %ld = 1 in %.0f (ideal 1 in 16384)\n", accepted,
                tried, accepted ? static_cast<double>(tried) / static_cast<double>(accepted) : 0.0);
    return 0;
}
