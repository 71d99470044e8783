// The 30-byte container header: what the writer puts down, and how the reader
// recognises, reads and refuses headers.

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace sealer;

namespace {

using Bytes = std::vector<uint8_t>;

// A header with the given magic, version mark and the four one-byte fields.
Bytes RawHeader(const char* magic, uint8_t mark, uint8_t a, uint8_t b, uint8_t length,
                uint8_t method)
{
    Bytes h(magic, magic + kMagicSize);
    h.push_back(' ');
    h.push_back(mark);
    h.push_back(a);
    h.push_back(b);
    h.push_back(length);
    h.push_back(method);
    return h;
}

// Parses from a buffer of exactly `size` bytes on the heap, so that a read past
// the end shows up under the address sanitizer.
HeaderParseResult ParseExact(const Bytes& data, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(copy.get(), data.data(), size);
    return ParseContainerHeader(size == 0 ? nullptr : copy.get(), size);
}

TEST(ContainerHeaderWrite, LayoutIsMagicSpaceMarkThenFourBytes)
{
    const HeaderBytes h = BuildContainerHeader(CipherMethod::Aes128Cfb, PasswordDigest{17, 99}, 12);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 26), "Qelvonbox Morvane SealeR y");
    EXPECT_EQ(h[26], 17);
    EXPECT_EQ(h[27], 99);
    EXPECT_EQ(h[28], 12);
    EXPECT_EQ(h[29], 5);

    const HeaderBytes plain = BuildContainerHeader(CipherMethod::Hex, PasswordDigest{}, 0);
    EXPECT_EQ(plain[26], 0);
    EXPECT_EQ(plain[27], 0);
    EXPECT_EQ(plain[28], 0);
    EXPECT_EQ(plain[29], 0);
}

TEST(ContainerHeaderRead, RoundTripOfEveryMethod)
{
    for (int m = 0; m < kCipherMethodCount; ++m) {
        SCOPED_TRACE(m);
        const auto method = static_cast<CipherMethod>(m);
        const PasswordDigest digest =
            MethodHasPasswordDigest(method) ? PasswordDigest{127, 64} : PasswordDigest{};
        const int length = MethodHasPasswordDigest(method) ? 127 : 0;
        const HeaderBytes h = BuildContainerHeader(method, digest, length);
        const HeaderParseResult r = ParseContainerHeader(h.data(), h.size());
        ASSERT_TRUE(r.Ok()) << r.reason;
        EXPECT_FALSE(r.header.IsOlder());
        EXPECT_EQ(r.header.method, m);
        EXPECT_EQ(r.header.storedMethod, m);
        EXPECT_EQ(r.header.digestA, digest.digestA);
        EXPECT_EQ(r.header.digestB, digest.digestB);
        EXPECT_EQ(r.header.passwordLength, length);
    }
}

TEST(ContainerHeaderRead, BodyBytesAfterTheHeaderAreNotLookedAt)
{
    Bytes file = RawHeader(ContainerMagic, 'y', 0, 0, 0, 1);
    file.resize(5000, 0xEE);
    const HeaderParseResult r = ParseContainerHeader(file.data(), file.size());
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.header.method, 1);
}

TEST(ContainerHeaderRead, OlderNumberingAndEitherMagic)
{
    struct Case {
        const char* magic;
        uint8_t mark;
        uint8_t stored;
        int method;
        bool older;
    };
    const Case cases[] = {
        {OlderContainerMagic, 'x', 2, 3, true},   // older XorKey
        {OlderContainerMagic, 'y', 2, 2, false},  // the same bytes, current Shift9
        {ContainerMagic, 'x', 0, 1, true},        // current magic, older mark
        {ContainerMagic, 'x', 4, 5, true},        // older Aes128Cfb
        {OlderContainerMagic, 'z', 5, 5, false},  // any mark but 'x' is current
        {ContainerMagic, 0, 0, 0, false},         // so is a zero byte
        {ContainerMagic, 'x', 0xFF, 0, true},     // -1 + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.magic) + " mark " + std::to_string(c.mark) + " stored " +
                     std::to_string(c.stored));
        const uint8_t length = MethodTakesPassword(static_cast<CipherMethod>(c.method)) ? 10 : 0;
        const Bytes h = RawHeader(c.magic, c.mark, 0, 0, length, c.stored);
        const HeaderParseResult r = ParseContainerHeader(h.data(), h.size());
        ASSERT_TRUE(r.Ok()) << r.reason;
        EXPECT_EQ(r.header.method, c.method);
        EXPECT_EQ(r.header.IsOlder(), c.older);
    }
}

TEST(ContainerHeaderRead, SignedAndUnsignedReadings)
{
    // A negative length is refused, but the fields are still read as stored.
    const Bytes h = RawHeader(ContainerMagic, 'y', 0xC8, 0xC8, 0xFE, 3);
    const HeaderParseResult r = ParseContainerHeader(h.data(), h.size());
    EXPECT_EQ(r.status, HeaderStatus::Inconsistent);
    EXPECT_EQ(r.header.digestA, -56);
    EXPECT_EQ(r.header.digestB, 200);
    EXPECT_EQ(r.header.passwordLength, -2);
}

TEST(ContainerHeaderRead, NotAContainer)
{
    const Bytes good = RawHeader(ContainerMagic, 'y', 0, 0, 0, 0);
    Bytes oneCaseOff = good;
    oneCaseOff[10] = 'm';  // "morvane"
    Bytes lastLetter = good;
    lastLetter[23] = 'X';
    Bytes spaceForR = good;
    spaceForR[23] = ' ';

    for (const Bytes* b : {&oneCaseOff, &lastLetter, &spaceForR}) {
        const HeaderParseResult r = ParseContainerHeader(b->data(), b->size());
        EXPECT_EQ(r.status, HeaderStatus::NotContainer);
        EXPECT_FALSE(r.reason.empty());
    }
    for (size_t size : {size_t{0}, size_t{1}, size_t{23}}) {
        SCOPED_TRACE(size);
        const HeaderParseResult r = ParseExact(good, size);
        EXPECT_EQ(r.status, HeaderStatus::NotContainer);
        EXPECT_FALSE(r.reason.empty());
    }
}

TEST(ContainerHeaderRead, MagicButShorterThanTheHeader)
{
    const Bytes good = RawHeader(OlderContainerMagic, 'x', 1, 2, 6, 2);
    for (size_t size = kMagicSize; size < kHeaderSize; ++size) {
        SCOPED_TRACE(size);
        const HeaderParseResult r = ParseExact(good, size);
        EXPECT_EQ(r.status, HeaderStatus::Truncated);
        EXPECT_FALSE(r.reason.empty());
    }
    EXPECT_TRUE(ParseExact(good, kHeaderSize).Ok());
}

TEST(ContainerHeaderRead, MethodOutsideTheRange)
{
    struct Case {
        uint8_t mark;
        uint8_t stored;
        int method;
    };
    const Case cases[] = {
        // An older container never means Sealed (6): that method came later.
        {'y', 7, 7}, {'y', 0xFF, -1}, {'x', 5, 6}, {'x', 6, 7}, {'x', 0xFE, -1}, {'y', 0x80, -128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Bytes h = RawHeader(ContainerMagic, c.mark, 0, 0, 0, c.stored);
        const HeaderParseResult r = ParseContainerHeader(h.data(), h.size());
        EXPECT_EQ(r.status, HeaderStatus::BadMethod);
        EXPECT_EQ(r.header.method, c.method);
        EXPECT_NE(r.reason.find(std::to_string(c.method)), std::string::npos) << r.reason;
    }
}

TEST(ContainerHeaderRead, PasswordBytesMustFitTheMethod)
{
    // What the writer puts down: zeros for Hex, Shift3 and Shift9, a length of
    // 6..127 for the password methods (whose check values may be anything,
    // zeros included). Everything else is a damaged container.
    struct Case {
        const char* what;
        uint8_t mark;
        uint8_t stored;
        uint8_t a;
        uint8_t b;
        uint8_t length;
        HeaderStatus status;
    };
    const Case cases[] = {
        {"Hex as written", 'y', 0, 0, 0, 0, HeaderStatus::Ok},
        {"Hex with digestA", 'y', 0, 1, 0, 0, HeaderStatus::Inconsistent},
        {"Shift3 with digestB", 'y', 1, 0, 0x80, 0, HeaderStatus::Inconsistent},
        {"Shift9 with a length", 'y', 2, 0, 0, 6, HeaderStatus::Inconsistent},
        {"Aes128Cfb with one bit of the method lost", 'y', 1, 17, 99, 12,
         HeaderStatus::Inconsistent},
        {"Aes128Cfb, shortest length", 'y', 5, 17, 99, 6, HeaderStatus::Ok},
        {"Aes128Cfb, longest length", 'y', 5, 17, 99, 127, HeaderStatus::Ok},
        {"XorKey, zero check values", 'y', 3, 0, 0, 6, HeaderStatus::Ok},
        {"XorKey, length 5", 'y', 3, 17, 99, 5, HeaderStatus::Inconsistent},
        {"XorNotKey, length 0", 'y', 4, 0, 0, 0, HeaderStatus::Inconsistent},
        {"Aes128Cfb, length 128 read as -128", 'y', 5, 17, 99, 0x80, HeaderStatus::Inconsistent},
        {"Aes128Cfb, length 255 read as -1", 'y', 5, 17, 99, 0xFF, HeaderStatus::Inconsistent},
        // Older containers: the rule applies to the method after renumbering.
        {"older Hex (stored -1) as written", 'x', 0xFF, 0, 0, 0, HeaderStatus::Ok},
        // An older container's digestA was never verified: any byte there opens.
        {"older Shift3 with digestA", 'x', 0, 9, 0, 0, HeaderStatus::Ok},
        {"older Hex with digestA -1", 'x', 0xFF, 0xFF, 0, 0, HeaderStatus::Ok},
        {"older Shift9 with digestB", 'x', 1, 9, 3, 0, HeaderStatus::Inconsistent},
        {"older Shift3 with a length", 'x', 0, 9, 0, 6, HeaderStatus::Inconsistent},
        {"older XorKey (stored 2)", 'x', 2, 9, 40, 10, HeaderStatus::Ok},
        {"current Shift9, the same bytes", 'y', 2, 9, 40, 10, HeaderStatus::Inconsistent},
        {"older Aes128Cfb, length 0", 'x', 4, 0, 0, 0, HeaderStatus::Inconsistent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes h = RawHeader(ContainerMagic, c.mark, c.a, c.b, c.length, c.stored);
        const HeaderParseResult r = ParseContainerHeader(h.data(), h.size());
        EXPECT_EQ(r.status, c.status) << r.reason;
        EXPECT_EQ(r.Ok(), c.status == HeaderStatus::Ok);
        if (c.status == HeaderStatus::Ok) continue;
        // The reason names what does not fit.
        const std::string length = std::to_string(static_cast<int8_t>(c.length));
        const std::string named =
            MethodTakesPassword(static_cast<CipherMethod>(r.header.method))
                ? length
                : std::string(MethodName(static_cast<CipherMethod>(r.header.method)));
        EXPECT_NE(r.reason.find(named), std::string::npos) << r.reason;
    }
}

}  // namespace
