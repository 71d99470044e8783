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
    // Builds the bytes by hand instead of through BuildContainerHeader, so that a test can store
    // values the writer would not produce. The magic takes offsets 0 to 23, the space 24, the mark
    // 25, digestA 26, digestB 27, the length 28 and the method 29.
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
Expected<ContainerHeader> ParseExact(const Bytes& data, size_t size)
{
    // For size 0 the parser gets a null pointer, so it has to look at the size before it reads
    // anything; the one byte allocated then is not used.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(copy.get(), data.data(), size);
    return ParseContainerHeader(size == 0 ? nullptr : copy.get(), size);
}

TEST(ContainerHeaderWrite, LayoutIsMagicSpaceMarkThenFourBytes)
{
    // Three different values in the digest and length fields make a swap of two offsets show up
    // below.
    const HeaderBytes h = BuildContainerHeader(CipherMethod::Aes128Cfb, PasswordDigest{17, 99}, 12);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 26), "Qelvonbox Morvane SealeR y");
    EXPECT_EQ(h[26], 17);
    EXPECT_EQ(h[27], 99);
    EXPECT_EQ(h[28], 12);
    EXPECT_EQ(h[29], 5);

    // A method without a password leaves all four bytes zero, since Hex itself is number 0.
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
        // A method without a digest has to be written with zeros, because the reader refuses such
        // a header when its password bytes are set. 127 is the largest value that survives being
        // read as a signed byte, and also the longest password allowed.
        const PasswordDigest digest =
            MethodHasPasswordDigest(method) ? PasswordDigest{127, 64} : PasswordDigest{};
        const int length = MethodHasPasswordDigest(method) ? 127 : 0;
        const HeaderBytes h = BuildContainerHeader(method, digest, length);
        const Expected<ContainerHeader> r = ParseContainerHeader(h.data(), h.size());
        ASSERT_TRUE(r.ok()) << r.status().ToString();
        EXPECT_FALSE(r->IsOlder());
        EXPECT_EQ(r->method, m);
        // The stored and the effective number agree only because the writer uses the current mark;
        // under the mark 'x' they differ by one.
        EXPECT_EQ(r->storedMethod, m);
        EXPECT_EQ(r->digestA, digest.digestA);
        EXPECT_EQ(r->digestB, digest.digestB);
        EXPECT_EQ(r->passwordLength, length);
    }
}

TEST(ContainerHeaderRead, BodyBytesAfterTheHeaderAreNotLookedAt)
{
    Bytes file = RawHeader(ContainerMagic, 'y', 0, 0, 0, 1);
    // All bytes from offset 30 on are 0xEE. A reader that took a field from there would get a
    // value that does not fit Shift3, whose password bytes must be zero.
    file.resize(5000, 0xEE);
    const Expected<ContainerHeader> r = ParseContainerHeader(file.data(), file.size());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->method, 1);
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
    // The mark alone decides the numbering, and the magic plays no part in it. Under 'x' the
    // stored byte is read as signed and raised by one: 2 becomes 3, and 0xFF is -1 and becomes 0,
    // which is Hex.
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
        // The length has to suit the method after renumbering, or the header would be refused as
        // inconsistent before the numbering could be compared.
        const uint8_t length = MethodTakesPassword(static_cast<CipherMethod>(c.method)) ? 10 : 0;
        const Bytes h = RawHeader(c.magic, c.mark, 0, 0, length, c.stored);
        const Expected<ContainerHeader> r = ParseContainerHeader(h.data(), h.size());
        ASSERT_TRUE(r.ok()) << r.status().ToString();
        EXPECT_EQ(r->method, c.method);
        EXPECT_EQ(r->IsOlder(), c.older);
    }
}

TEST(ContainerHeaderRead, SignedAndUnsignedReadings)
{
    // A negative length is refused, but the fields are still read as stored.
    const Bytes h = RawHeader(ContainerMagic, 'y', 0xC8, 0xC8, 0xFE, 3);
    const Expected<ContainerHeader> r = ParseContainerHeader(h.data(), h.size());
    EXPECT_EQ(r.status().Why(), Status::Reason::HeaderInconsistent);
    // DecodeContainerHeader only reads the fields and refuses nothing, so it shows the values
    // behind the refusal above.
    const ContainerHeader fields = DecodeContainerHeader(h.data());
    // The same stored byte 0xC8 is read in two ways: digestA is signed, 200 - 256 = -56, while
    // digestB is unsigned and stays 200. The length is signed too, so 0xFE becomes -2.
    EXPECT_EQ(fields.digestA, -56);
    EXPECT_EQ(fields.digestB, 200);
    EXPECT_EQ(fields.passwordLength, -2);
}

TEST(ContainerHeaderRead, NotAContainer)
{
    const Bytes good = RawHeader(ContainerMagic, 'y', 0, 0, 0, 0);
    Bytes oneCaseOff = good;
    oneCaseOff[10] = 'm';  // "morvane"
    Bytes lastLetter = good;
    // Offset 23 is the last byte of the magic, so this fails if the comparison stops one byte
    // early.
    lastLetter[23] = 'X';
    Bytes spaceForR = good;
    spaceForR[23] = ' ';

    // Everything after the magic is a valid Hex header in all three, so the refusal can come only
    // from the magic.
    for (const Bytes* b : {&oneCaseOff, &lastLetter, &spaceForR}) {
        const Expected<ContainerHeader> r = ParseContainerHeader(b->data(), b->size());
        EXPECT_EQ(r.status().Why(), Status::Reason::NotAContainer);
        EXPECT_FALSE(r.status().Detail().empty());
    }
    // 23 bytes are one short of the magic, so even a correct beginning does not count as a
    // container.
    for (size_t size : {size_t{0}, size_t{1}, size_t{23}}) {
        SCOPED_TRACE(size);
        const Expected<ContainerHeader> r = ParseExact(good, size);
        EXPECT_EQ(r.status().Why(), Status::Reason::NotAContainer);
        EXPECT_FALSE(r.status().Detail().empty());
    }
}

TEST(ContainerHeaderRead, MagicButShorterThanTheHeader)
{
    // A complete and consistent older XorKey header: stored 2 means method 3, and 6 is the
    // shortest length allowed. The refusals below therefore depend on the size alone.
    const Bytes good = RawHeader(OlderContainerMagic, 'x', 1, 2, 6, 2);
    // From 24 to 29 bytes the magic is complete and the data is recognised as a container, so the
    // answer changes from NotAContainer to HeaderTruncated.
    for (size_t size = kMagicSize; size < kHeaderSize; ++size) {
        SCOPED_TRACE(size);
        const Expected<ContainerHeader> r = ParseExact(good, size);
        EXPECT_EQ(r.status().Why(), Status::Reason::HeaderTruncated);
        EXPECT_FALSE(r.status().Detail().empty());
    }
    EXPECT_TRUE(ParseExact(good, kHeaderSize).ok());
}

TEST(ContainerHeaderRead, MethodOutsideTheRange)
{
    struct Case {
        uint8_t mark;
        uint8_t stored;
        int method;
    };
    // The range is checked after the signed reading and the renumbering: 0x80 is -128, and under
    // 'x' 0xFE is -2 and becomes -1. A check of the stored byte alone would let the older 5
    // through.
    const Case cases[] = {
        // An older container never means Sealed (6): that method came later.
        {'y', 7, 7}, {'y', 0xFF, -1}, {'x', 5, 6}, {'x', 6, 7}, {'x', 0xFE, -1}, {'y', 0x80, -128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Bytes h = RawHeader(ContainerMagic, c.mark, 0, 0, 0, c.stored);
        const Expected<ContainerHeader> r = ParseContainerHeader(h.data(), h.size());
        EXPECT_EQ(r.status().Why(), Status::Reason::HeaderBadMethod);
        EXPECT_EQ(DecodeContainerHeader(h.data()).method, c.method);
        const std::string& reason = r.status().Detail();
        // The message gives the number after renumbering, so an older container with a stored 5 is
        // reported as method 6.
        EXPECT_NE(reason.find(std::to_string(c.method)), std::string::npos) << reason;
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
        // The byte as stored; the reader takes it as signed, so 0x80 and above become negative
        // lengths and fall below the minimum of 6.
        uint8_t length;
        Status::Reason status;  // kTaken: read as a header
    };
    // What the status of a header taken answers.
    constexpr Status::Reason kTaken = Status::Reason::System;
    // Some rows are pairs that differ in one thing. The bytes 2, 9, 40, 10 are a good XorKey
    // header under 'x' but a damaged Shift9 one under 'y'. Aes128Cfb is 5, binary 101; with its
    // highest bit lost it reads as 1, Shift3, and the password bytes left behind give the damage
    // away.
    const Case cases[] = {
        {"Hex as written", 'y', 0, 0, 0, 0, kTaken},
        {"Hex with digestA", 'y', 0, 1, 0, 0, Status::Reason::HeaderInconsistent},
        {"Shift3 with digestB", 'y', 1, 0, 0x80, 0, Status::Reason::HeaderInconsistent},
        {"Shift9 with a length", 'y', 2, 0, 0, 6, Status::Reason::HeaderInconsistent},
        {"Aes128Cfb with one bit of the method lost", 'y', 1, 17, 99, 12,
         Status::Reason::HeaderInconsistent},
        {"Aes128Cfb, shortest length", 'y', 5, 17, 99, 6, kTaken},
        {"Aes128Cfb, longest length", 'y', 5, 17, 99, 127, kTaken},
        {"XorKey, zero check values", 'y', 3, 0, 0, 6, kTaken},
        {"XorKey, length 5", 'y', 3, 17, 99, 5, Status::Reason::HeaderInconsistent},
        {"XorNotKey, length 0", 'y', 4, 0, 0, 0, Status::Reason::HeaderInconsistent},
        {"Aes128Cfb, length 128 read as -128", 'y', 5, 17, 99, 0x80,
         Status::Reason::HeaderInconsistent},
        {"Aes128Cfb, length 255 read as -1", 'y', 5, 17, 99, 0xFF,
         Status::Reason::HeaderInconsistent},
        // Older containers: the rule applies to the method after renumbering.
        {"older Hex (stored -1) as written", 'x', 0xFF, 0, 0, 0, kTaken},
        // An older container's digestA was never verified: any byte there opens.
        {"older Shift3 with digestA", 'x', 0, 9, 0, 0, kTaken},
        {"older Hex with digestA -1", 'x', 0xFF, 0xFF, 0, 0, kTaken},
        {"older Shift9 with digestB", 'x', 1, 9, 3, 0, Status::Reason::HeaderInconsistent},
        {"older Shift3 with a length", 'x', 0, 9, 0, 6, Status::Reason::HeaderInconsistent},
        {"older XorKey (stored 2)", 'x', 2, 9, 40, 10, kTaken},
        {"current Shift9, the same bytes", 'y', 2, 9, 40, 10, Status::Reason::HeaderInconsistent},
        {"older Aes128Cfb, length 0", 'x', 4, 0, 0, 0, Status::Reason::HeaderInconsistent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes h = RawHeader(ContainerMagic, c.mark, c.a, c.b, c.length, c.stored);
        const Expected<ContainerHeader> r = ParseContainerHeader(h.data(), h.size());
        const std::string& reason = r.status().Detail();
        EXPECT_EQ(r.status().Why(), c.status) << reason;
        EXPECT_EQ(r.ok(), c.status == kTaken);
        // A header that was taken has no refusal whose wording could be checked.
        if (c.status == kTaken) continue;
        // The reason names what does not fit.
        const ContainerHeader fields = DecodeContainerHeader(h.data());
        // The message shows the length as the reader sees it, so a stored 0x80 is looked for as
        // "-128".
        const std::string length = std::to_string(static_cast<int8_t>(c.length));
        // For a password method only the length can be wrong, so the message has to contain it.
        // For the others it has to contain the name of the method, which is the one after
        // renumbering.
        const std::string named =
            MethodTakesPassword(static_cast<CipherMethod>(fields.method))
                ? length
                : std::string(MethodName(static_cast<CipherMethod>(fields.method)));
        EXPECT_NE(reason.find(named), std::string::npos) << reason;
    }
}

}  // namespace
