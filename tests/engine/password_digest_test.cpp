// The two verification values of a password and the check made before a
// container is decrypted.

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

using namespace sealer;

namespace {

std::string RandomPassword(std::mt19937_64& rng, size_t length)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s(length, ' ');
    // The 62 leaves out the terminating zero of the alphabet. With a fixed seed the engine and a
    // plain remainder give the same passwords on every platform, which the standard distributions
    // do not promise.
    for (char& c : s) c = alphabet[rng() % 62];
    return s;
}

ContainerHeader ReadBack(const HeaderBytes& bytes)
{
    const Expected<ContainerHeader> r = ParseContainerHeader(bytes.data(), bytes.size());
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    // The expectation above does not end the test, so a refused header gives a default one instead
    // of reading a value that is not there.
    return r.ok() ? *r : ContainerHeader{};
}

ContainerHeader HeaderFor(CipherMethod method, const std::string& password)
{
    // The values go through the written bytes and the reader, so the tests also cover their
    // storage in one byte each. The password must have 6 to 127 characters, or the reader refuses
    // the header.
    return ReadBack(BuildContainerHeader(method, ComputePasswordDigest(password),
                                         static_cast<int>(password.size())));
}

// Stored containers depend on these values: the digest must never change. The
// numbers were worked out apart from this code, with exact fractions, from the
// definition of the two values (the longest passwords and both cases of the
// same letters included).
TEST(PasswordDigest, KnownValues)
{
    struct Case {
        std::string password;
        int a;
        int b;
    };
    const Case cases[] = {
        {"abcdef", 102, 127},
        {"ABCDEF", 107, 60},
        {"000000", 38, 45},
        {"Passw0rd1234", 28, 38},
        {"pASSW0RD1234", 55, 55},
        {"0123456789abcdefghijABCDEFGHIJ12", 12, 87},
        {std::string(127, 'z'), 34, 43},
        {std::string(127, 'Z'), 101, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const PasswordDigest d = ComputePasswordDigest(c.password);
        EXPECT_EQ(d.digestA, c.a);
        EXPECT_EQ(d.digestB, c.b);
    }
}

TEST(PasswordDigest, RightPasswordPassesForEveryLengthAndStaysInRange)
{
    std::mt19937_64 rng(7);
    // These are all the lengths that a header may hold.
    for (size_t length = 6; length <= 127; ++length) {
        SCOPED_TRACE(length);
        const std::string password = RandomPassword(rng, length);
        const PasswordDigest d = ComputePasswordDigest(password);
        EXPECT_GE(d.digestA, 0);
        // digestA is read back as a signed byte, so a value of 128 would return as -128 and the
        // right password would no longer match.
        EXPECT_LE(d.digestA, 127);
        EXPECT_GE(d.digestB, 0);
        EXPECT_LE(d.digestB, 127);
        EXPECT_TRUE(PasswordMatchesHeader(HeaderFor(CipherMethod::XorKey, password), password));
    }
    // The largest character codes, the longest password.
    const std::string zs(127, 'z');
    EXPECT_TRUE(PasswordMatchesHeader(HeaderFor(CipherMethod::Aes128Cfb, zs), zs));
}

TEST(PasswordDigest, LengthMismatchIsAlwaysRejected)
{
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200; ++i) {
        // 6 to 105 characters, so the header stays valid and the password with one character added
        // is still within the 127 allowed.
        const std::string password = RandomPassword(rng, 6 + rng() % 100);
        const ContainerHeader header = HeaderFor(CipherMethod::XorNotKey, password);
        EXPECT_FALSE(PasswordMatchesHeader(header, password + RandomPassword(rng, 1)));
        // The shortened password may have only 5 characters; it is handed to the check alone and
        // not written to a header.
        EXPECT_FALSE(PasswordMatchesHeader(header, password.substr(0, password.size() - 1)));
    }
}

TEST(PasswordDigest, SameBytesWhateverTheMethod)
{
    const std::string password = "Sample1234";
    const HeaderBytes xorHeader = BuildContainerHeader(
        CipherMethod::XorKey, ComputePasswordDigest(password), static_cast<int>(password.size()));
    const HeaderBytes aesHeader =
        BuildContainerHeader(CipherMethod::Aes128Cfb, ComputePasswordDigest(password),
                             static_cast<int>(password.size()));
    // Offsets 26 to 28 hold digestA, digestB and the length. The method at offset 29 is left out,
    // since it differs: 3 against 5.
    for (size_t i = 26; i <= 28; ++i) EXPECT_EQ(xorHeader[i], aesHeader[i]) << "offset " << i;
}

TEST(PasswordDigest, WhichValuesTheCheckCompares)
{
    const std::string password = "Sample1234";
    const PasswordDigest d = ComputePasswordDigest(password);
    struct Case {
        uint8_t mark;
        int deltaA;
        int deltaB;
        bool accepted;
    };
    // Under the mark 'x' a wrong digestA is accepted, while digestB still has to match; under 'y'
    // both count.
    const Case cases[] = {
        {'y', 0, 0, true}, {'y', 1, 0, false}, {'y', 0, 1, false},
        {'x', 0, 0, true}, {'x', 1, 0, true},  {'x', 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mark " << c.mark << " dA " << c.deltaA << " dB " << c.deltaB);
        // Filled in by hand, so that each value can be put off by one without regard to what the
        // reader accepts.
        ContainerHeader h;
        h.versionMark = c.mark;
        // The remainder keeps the changed value within 0 to 127: 127 + 1 becomes 0, which still
        // differs from the right one.
        h.digestA = (d.digestA + c.deltaA) % 128;
        h.digestB = (d.digestB + c.deltaB) % 128;
        h.passwordLength = static_cast<int>(password.size());
        h.method = 3;
        EXPECT_EQ(PasswordMatchesHeader(h, password), c.accepted);
    }
}

TEST(PasswordDigest, OneChangedCharacterIsRejected)
{
    // A typing slip changes one character; that should never slip through.
    std::mt19937_64 rng(3);
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 300; ++i) {
        const std::string password = RandomPassword(rng, 6 + rng() % 30);
        const ContainerHeader header = HeaderFor(CipherMethod::XorKey, password);
        // Every position is tried with each of the 61 other characters, which makes 366 wrong
        // passwords for a length of 6. The length stays the same, so only the two digest values
        // can refuse them.
        for (size_t at = 0; at < password.size(); ++at) {
            for (const char* c = alphabet; *c; ++c) {
                if (*c == password[at]) continue;
                std::string wrong = password;
                wrong[at] = *c;
                ASSERT_FALSE(PasswordMatchesHeader(header, wrong)) << password << " vs " << wrong;
            }
        }
    }
}

TEST(PasswordDigest, TwoNeighboursSwappedAreRejected)
{
    std::mt19937_64 rng(5);
    for (int i = 0; i < 2000; ++i) {
        const std::string password = RandomPassword(rng, 6 + rng() % 60);
        const ContainerHeader header = HeaderFor(CipherMethod::Aes128Cfb, password);
        for (size_t at = 0; at + 1 < password.size(); ++at) {
            // Swapping two equal characters gives the right password again, which would rightly
            // pass.
            if (password[at] == password[at + 1]) continue;
            std::string wrong = password;
            std::swap(wrong[at], wrong[at + 1]);
            // A plain sum of the character codes would not notice a swap, so the digest has to
            // depend on the position of each character.
            ASSERT_FALSE(PasswordMatchesHeader(header, wrong)) << password << " vs " << wrong;
        }
    }
}

TEST(PasswordDigest, TwoLettersInTheOtherCaseAreRejected)
{
    // Always, except for two letters a multiple of sixteen places apart whose
    // cases are turned in opposite directions ("a...B" typed "A...b"): those
    // can leave digestB as it was and rely on digestA (digest_stats measures
    // how often two letters in the other case pass).
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    std::mt19937_64 rng(9);
    for (int i = 0; i < 300; ++i) {
        const std::string password = RandomPassword(rng, 6 + rng() % 60);
        const ContainerHeader header = HeaderFor(CipherMethod::XorKey, password);
        for (size_t x = 0; x < password.size(); ++x) {
            for (size_t y = x + 1; y < password.size(); ++y) {
                if (!letter(password[x]) || !letter(password[y])) continue;
                // Two letters of the same case move the same way when turned: both codes rise by
                // 32 or both fall by 32. With different cases one rises and the other falls.
                const bool sameDirection = std::isupper(static_cast<unsigned char>(password[x])) ==
                                           std::isupper(static_cast<unsigned char>(password[y]));
                // For example, 'a' at 2 and 'B' at 18 are skipped, while 'a' at 2 and 'b' at 18
                // are tested.
                if ((y - x) % 16 == 0 && !sameDirection) continue;
                std::string wrong = password;
                // In ASCII the bit 0x20 is the only difference between the cases: 'A' is 0x41 and
                // 'a' is 0x61. This holds for letters only, so the filter above has to come first.
                wrong[x] = static_cast<char>(wrong[x] ^ 0x20);
                wrong[y] = static_cast<char>(wrong[y] ^ 0x20);
                ASSERT_FALSE(PasswordMatchesHeader(header, wrong)) << password << " vs " << wrong;
            }
        }
    }
}

}  // namespace
