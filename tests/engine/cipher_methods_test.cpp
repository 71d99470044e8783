// Known answers of the unit-by-unit transforms, method by method.

#include "EngineTestSupport.h"

#include <string>

using namespace sealer;

namespace {

TEST(HexMethod, EncodesCapitalDigitsHighNibbleFirst)
{
    CipherEngine engine;
    const uint8_t block[] = {0x00, 0xAB, 0x10};
    engine.HexEncryptBlock(block, 3);
    // Reading the buffer as a C string stops at the first zero, so the comparison also needs a
    // zero right after the six digits.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.m_outBuf.data())), "00AB10");
}

TEST(HexMethod, DecodesPiecesOfEitherCaseAndDropsAnOddNibble)
{
    struct Case {
        const char* piece;
        const char* bytes;  // as lower-case hex
        size_t decoded;
    };
    // In "4G1" the G is skipped, and 4 and 1 form the byte 0x41. In "41G2" the digit 2 is left
    // without a partner, so one byte comes out where the length would suggest two.
    const Case cases[] = {
        {"00AB10", "00ab10", 3},
        {"00ab10", "00ab10", 3},
        {"fF", "ff", 1},
        {"ABC", "ab", 1},
        {"", "", 0},
        {"4G1", "41", 1},   // the decoder skips what is not a digit...
        {"41G2", "41", 1},  // ...and so gives fewer than count / 2 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        // A new engine per case, so that bytes left by an earlier piece cannot satisfy the checks
        // on m_outBuf.
        CipherEngine engine;
        const std::string piece = c.piece;
        const size_t got = engine.HexDecryptBlock(reinterpret_cast<const uint8_t*>(piece.data()),
                                                  static_cast<int>(piece.size()));
        EXPECT_EQ(got, c.decoded);
        EXPECT_EQ(Printable(Bytes(engine.m_outBuf.begin(),
                                  engine.m_outBuf.begin() + static_cast<long>(got))),
                  c.bytes);
        // The zero is expected at half the character count, not after the last decoded byte: for
        // "41G2" that is index 2, although only one byte was decoded.
        EXPECT_EQ(engine.m_outBuf[piece.size() / 2], 0);
    }
}

TEST(ShiftMethods, KnownValuesAndEveryByteComesBack)
{
    struct Case {
        CipherMethod method;
        uint8_t plain;
        uint8_t body;
    };
    // Encryption subtracts the shift modulo 256 and decryption adds it back: 2 - 3 wraps to 255
    // for Shift3, and 249 - 9 gives 240 for Shift9.
    const Case cases[] = {
        {CipherMethod::Shift3, 0, 253},   {CipherMethod::Shift3, 2, 255},
        {CipherMethod::Shift3, 3, 0},     {CipherMethod::Shift3, 255, 252},
        {CipherMethod::Shift9, 0, 247},   {CipherMethod::Shift9, 8, 255},
        {CipherMethod::Shift9, 249, 240}, {CipherMethod::Shift9, 9, 0},
    };
    CipherEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << MethodName(c.method) << " " << int(c.plain));
        EXPECT_EQ(engine.EncryptByte(c.method, c.plain), c.body);
        EXPECT_EQ(engine.DecryptByte(c.method, c.body), c.plain);
    }
    for (CipherMethod method : {CipherMethod::Shift3, CipherMethod::Shift9}) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
        for (int v = 0; v < 256; ++v) {
            const auto b = static_cast<uint8_t>(v);
            EXPECT_EQ(engine.DecryptByte(method, engine.EncryptByte(method, b)), b);
        }
    }
}

TEST(ByteTransforms, OtherMethodNumbersLeaveTheByteAlone)
{
    CipherEngine engine;
    engine.SetPassword("abcdef");
    for (CipherMethod method :
         {CipherMethod::Hex, CipherMethod::Aes128Cfb, static_cast<CipherMethod>(9)}) {
        EXPECT_EQ(engine.EncryptByte(method, 0x5A), 0x5A);
        EXPECT_EQ(engine.DecryptByte(method, 0x5A), 0x5A);
    }
    // The bytes above must not use up password characters either, even though a password is set.
    EXPECT_EQ(engine.m_nKeyPos, 0);
}

TEST(XorMethods, KeyCyclesOverTheBodyAndRestartsForEveryFile)
{
    const std::string password = "Qz09aB";
    CipherEngine engine;
    for (int file = 0; file < 2; ++file) {
        SCOPED_TRACE(file);
        // SetPassword puts the key position back to 0. Without it the second round would begin at
        // position 1, where the first one stopped, and its first key character would be 'z'
        // instead of 'Q'.
        engine.SetPassword(password);  // what the batch does for every file
        EXPECT_EQ(engine.m_nKeyPos, 0);
        for (int i = 0; i < 13; ++i) {
            const uint8_t key =
                static_cast<uint8_t>(password[static_cast<size_t>(i) % password.size()]);
            // XOR with a zero byte gives the key character itself, so the output shows directly
            // which position was used.
            EXPECT_EQ(engine.EncryptByte(CipherMethod::XorKey, 0x00), key) << "body byte " << i;
        }
        // 13 bytes over 6 characters are two full cycles and one more step, and 13 % 6 = 1.
        EXPECT_EQ(engine.m_nKeyPos, 1);
    }
}

TEST(XorMethods, ComplementedForm)
{
    CipherEngine engine;
    engine.SetPassword("abcdef");
    // The body byte is the plain byte XOR the complement of the key character. 'b' XOR ~'b'
    // therefore has all bits set, and 0xFF XOR ~'c' gives 'c' back.
    EXPECT_EQ(engine.EncryptByte(CipherMethod::XorNotKey, 0x00), static_cast<uint8_t>(~'a'));
    EXPECT_EQ(engine.EncryptByte(CipherMethod::XorNotKey, 'b'), 0xFF);
    EXPECT_EQ(engine.DecryptByte(CipherMethod::XorNotKey, 0xFF), 'c');
    // Encryption and decryption advance the same position: the three calls used 'a', 'b' and 'c'
    // in turn. A file must therefore start with a fresh SetPassword whatever the direction.
    EXPECT_EQ(engine.m_nKeyPos, 3);
}

TEST(XorMethods, StreamingKeyPositionCarriesAcrossChunks)
{
    // The same 6-character key over 4099 zero bytes, one chunk of 4096 and
    // then 3 more: byte 4096 must use character 4096 % 6 = 4.
    const Bytes zeros(4099, 0);
    const Bytes body =
        StreamBody(CipherMethod::XorKey, Direction::Encrypt, "abcdef", zeros, {4096, 3});
    ASSERT_EQ(body.size(), zeros.size());
    for (size_t i = 0; i < body.size(); ++i) ASSERT_EQ(body[i], "abcdef"[i % 6]) << i;
}

TEST(AesMethod, PaddedPasswordLengths)
{
    struct Case {
        size_t length;
        size_t padded;
    };
    // Below 32 characters the password is repeated 32 / length + 1 times with integer division: 11
    // gives 3 copies and 33 characters. A length that divides 32 gets one copy more than needed to
    // reach 32, so 8 becomes 40 and 16 becomes 48. From 32 on it stays as it is.
    const Case cases[] = {{6, 36},  {8, 40},  {10, 40}, {11, 33},  {16, 48},
                          {31, 62}, {32, 32}, {33, 33}, {127, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string password;
        for (size_t i = 0; i < c.length; ++i) password += static_cast<char>('A' + i % 26);
        const std::string padded = PadAesPassword(password);
        ASSERT_EQ(padded.size(), c.padded);
        // The padding consists of whole copies of the password, so index i holds character i %
        // length.
        for (size_t i = 0; i < padded.size(); ++i) ASSERT_EQ(padded[i], password[i % c.length]);
    }
}

TEST(AesMethod, EveryHundredByteBlockStartsAfresh)
{
    // 250 bytes: blocks of 100, 100 and 50. Equal plain blocks give equal body
    // blocks, and a last block equal to the first 50 bytes repeats them.
    Bytes plain = RandomBytes(250, 5);
    std::copy(plain.begin(), plain.begin() + 100, plain.begin() + 100);
    std::copy(plain.begin(), plain.begin() + 50, plain.begin() + 200);
    const Bytes body = UnitBody(CipherMethod::Aes128Cfb, Direction::Encrypt, "Sample1234", plain);
    ASSERT_EQ(body.size(), 250u);
    EXPECT_TRUE(std::equal(body.begin(), body.begin() + 100, body.begin() + 100));
    EXPECT_TRUE(std::equal(body.begin(), body.begin() + 50, body.begin() + 200));
    // A transform that merely copied its input would pass the two comparisons above; this one
    // rules that out.
    EXPECT_NE(Printable(Bytes(body.begin(), body.begin() + 100)),
              Printable(Bytes(plain.begin(), plain.begin() + 100)));
    // 100 is not a multiple of 7, so with chunks of 7 the first block ends inside the chunk that
    // covers bytes 98 to 104.
    EXPECT_EQ(StreamBody(CipherMethod::Aes128Cfb, Direction::Encrypt, "Sample1234", plain, {7}),
              body);
}

TEST(CipherEngine, WipeClearsThePasswordAndTheBuffer)
{
    CipherEngine engine;
    engine.SetPassword("Sample1234");
    engine.UsePaddedPassword();
    // The padded form replaces m_strPassword itself: four copies of ten characters.
    EXPECT_EQ(engine.m_strPassword, "Sample1234Sample1234Sample1234Sample1234");
    const uint8_t block[3] = {1, 2, 3};
    // Puts output into the buffer, so that Wipe has something to clear.
    engine.AesEncryptBlock(block, 3);
    engine.Wipe();
    EXPECT_TRUE(engine.m_strPassword.empty());
    // The whole buffer has to be zero, not just the three bytes written last.
    for (uint8_t b : engine.m_outBuf) ASSERT_EQ(b, 0);
}

}  // namespace
