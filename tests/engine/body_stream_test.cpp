// The streaming transforms: the same bytes as the unit-by-unit form whatever
// the chunking, round trips, the many-blocks-at-once AES against a fresh
// CFB object per block, and damaged Hex bodies.

#include "EngineTestSupport.h"

#include "engine/BlockCfb.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <random>

using namespace sealer;

namespace {

// The six methods that have a body transform, in the order of their numbers 0 to 5. Number 6 is
// absent because MakeBodyTransform returns null for it, as a test further down expects.
const CipherMethod kAllMethods[] = {CipherMethod::Hex,       CipherMethod::Shift3,
                                    CipherMethod::Shift9,    CipherMethod::XorKey,
                                    CipherMethod::XorNotKey, CipherMethod::Aes128Cfb};

const std::vector<std::vector<size_t>> kChunkings = {
    {},                    // one piece
    {1},                   // byte by byte
    {4095, 4097, 0, 1},    // around the vector run of the byte methods
    {12800, 99, 201, 13},  // many AES blocks at once, then broken ones
    {1 << 20},             // what the batch uses
};

TEST(BodyStream, SameBytesAsTheUnitFormWhateverTheChunking)
{
    // The sizes sit one below, at and one above 100 and 200, the block and piece lengths. 12901 is
    // 129 blocks plus one byte, so after a first chunk of 12800 there are still one full block and
    // a single byte to come.
    const size_t sizes[] = {0, 1, 99, 100, 101, 199, 200, 201, 4096, 12901, 70001};
    for (CipherMethod method : kAllMethods) {
        // Lengths 6, 11 and 34: the first two are shorter than the 32 characters from which the
        // AES password is left unpadded, the third is longer.
        for (const char* password :
             {"abcdef", "Sample1234x", "0123456789abcdefghijABCDEFGHIJ12zz"}) {
            for (size_t size : sizes) {
                SCOPED_TRACE(::testing::Message()
                             << MethodName(method) << " '" << password << "' " << size);
                const Bytes plain = RandomBytes(size, size * 31 + static_cast<size_t>(method));
                // The unit form is the reference for every chunking below, so it must first
                // decrypt back to the plain bytes; if it does not, the assertion ends the test
                // here.
                const Bytes body = UnitBody(method, Direction::Encrypt, password, plain);
                ASSERT_EQ(UnitBody(method, Direction::Decrypt, password, body), plain);
                for (const auto& chunks : kChunkings) {
                    ASSERT_EQ(StreamBody(method, Direction::Encrypt, password, plain, chunks),
                              body);
                    // The chunk sizes now cut the body, not the plain bytes. For Hex, a chunk of
                    // one character separates the two digits of a byte, so the transform has to
                    // keep the first digit until the next update.
                    ASSERT_EQ(StreamBody(method, Direction::Decrypt, password, body, chunks),
                              plain);
                }
            }
        }
    }
}

TEST(BodyStream, LargeBodyRoundTripInBatchSizedChunks)
{
    // Three chunks of 1 MiB and a rest of 77 bytes. 1048576 is not a multiple of 100, so an AES
    // block is split at each chunk border.
    const Bytes plain = RandomBytes((3 << 20) + 77, 99);
    for (CipherMethod method : kAllMethods) {
        SCOPED_TRACE(MethodName(method));
        const Bytes body = StreamBody(method, Direction::Encrypt, "Sample1234", plain, {1 << 20});
        EXPECT_EQ(body.size(), method == CipherMethod::Hex ? 2 * plain.size() : plain.size());
        // One byte more per chunk than in encryption, so the borders fall elsewhere. The odd size
        // also splits a digit pair of the Hex body.
        EXPECT_TRUE(StreamBody(method, Direction::Decrypt, "Sample1234", body, {(1 << 20) + 1}) ==
                    plain);
    }
}

// Crypto++'s CFB object made afresh for every 100-byte block.
Bytes ReferenceCfb(bool encrypt, const uint8_t key[16], const uint8_t iv[16], const Bytes& in)
{
    Bytes out(in.size());
    for (size_t at = 0; at < in.size(); at += 100) {
        // The last block may be shorter than 100 bytes; CFB works on any length without padding,
        // so the output is as long as the input.
        const size_t n = std::min<size_t>(100, in.size() - at);
        if (encrypt) {
            // Built inside the loop on purpose: one object used for the whole input would chain
            // the end of each block into the next, while here each block starts again from the
            // same key and IV.
            CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption cfb(key, 16, iv, 16);
            cfb.ProcessData(out.data() + at, in.data() + at, n);
        } else {
            CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cfb(key, 16, iv, 16);
            cfb.ProcessData(out.data() + at, in.data() + at, n);
        }
    }
    return out;
}

TEST(BlockCfb, EqualsAFreshCfbObjectPerBlock)
{
    std::mt19937_64 rng(2024);
    for (int round = 0; round < 40; ++round) {
        // The first 16 bytes serve as the key and the last 16 as the IV.
        const Bytes keyIv = RandomBytes(32, rng());
        // Rounds 0 to 19 step through 0, 53, 106 and so on up to 1007 bytes, which covers empty
        // input and inputs shorter than one block; later rounds take a random size below 40000.
        const size_t size = round < 20 ? static_cast<size_t>(round) * 53 : rng() % 40000;
        SCOPED_TRACE(size);
        const Bytes data = RandomBytes(size, rng());
        // The size rounded down to full blocks: 1007 gives 1000, so ten blocks go through the
        // block call and 7 bytes through the single call. For a multiple of 100 the single call
        // gets a length of zero.
        const size_t whole = size / 100 * 100;

        for (bool encrypt : {true, false}) {
            const Bytes expected = ReferenceCfb(encrypt, keyIv.data(), keyIv.data() + 16, data);
            BlockCfbAes fast(keyIv.data(), keyIv.data() + 16);
            Bytes out(size);
            if (encrypt) {
                fast.EncryptBlocks(data.data(), out.data(), whole / 100);
                fast.EncryptOne(data.data() + whole, out.data() + whole, size - whole);
            } else {
                fast.DecryptBlocks(data.data(), out.data(), whole / 100);
                fast.DecryptOne(data.data() + whole, out.data() + whole, size - whole);
            }
            ASSERT_EQ(out, expected) << (encrypt ? "encrypt" : "decrypt");

            // In place gives the same.
            Bytes inPlace = data;
            // The same object runs again after it has handled the short tail, so nothing of an
            // earlier call may influence a later one.
            if (encrypt)
                fast.EncryptBlocks(inPlace.data(), inPlace.data(), whole / 100);
            else
                fast.DecryptBlocks(inPlace.data(), inPlace.data(), whole / 100);
            // Compares the full blocks only, because the tail of inPlace was not transformed and
            // still holds the input.
            ASSERT_TRUE(std::equal(inPlace.begin(), inPlace.begin() + static_cast<long>(whole),
                                   expected.begin()));
        }
    }
}

TEST(BodyStream, PasswordMethodsWithoutPasswordAreNotOk)
{
    for (CipherMethod method :
         {CipherMethod::XorKey, CipherMethod::XorNotKey, CipherMethod::Aes128Cfb}) {
        SCOPED_TRACE(MethodName(method));
        // A missing password still gives an object, and the failure shows only in Ok() and
        // Error(); both calls write nothing.
        auto transform = MakeBodyTransform(method, Direction::Encrypt, "");
        ASSERT_TRUE(transform);
        const uint8_t byte = 1;
        uint8_t out[200];
        EXPECT_EQ(transform->Update(&byte, 1, out), 0u);
        EXPECT_EQ(transform->Finish(out), 0u);
        EXPECT_FALSE(transform->Ok());
        EXPECT_FALSE(transform->Error().empty());
    }
    // An unsupported number gives null instead of a failed transform, so a caller has to check the
    // pointer before it asks Ok().
    EXPECT_EQ(MakeBodyTransform(static_cast<CipherMethod>(6), Direction::Decrypt, "abcdef"),
              nullptr);
}

TEST(HexBody, SmallLettersAndAnOddLastCharacter)
{
    // The pairs are 00, ab, 10 and fF; the ninth character, 7, has no partner and is dropped.
    const Bytes body = FromText("00ab10fF7");
    for (const auto& chunks : kChunkings)
        EXPECT_EQ(Printable(StreamBody(CipherMethod::Hex, Direction::Decrypt, "", body, chunks)),
                  "00ab10ff");
}

TEST(HexBody, CharacterThatIsNotADigitIsReported)
{
    struct Case {
        size_t size;
        size_t badAt;
        uint8_t bad;
    };
    // Offsets count from the start of the body, not of the chunk. With chunks of 4095 and 4097,
    // offset 4096 is the second character of the second chunk and must still be reported as 4096.
    // An odd last character yields no byte but is checked all the same.
    const Case cases[] = {
        {2, 0, 'G'},       // the very first character
        {400, 250, ' '},   // inside the second piece
        {401, 400, '\n'},  // the odd last character
        {200, 199, 0},     // the last character of a full piece
        {9000, 4096, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " at " << c.badAt);
        // 'A' is a valid digit, so the planted character is the only one that can be reported.
        Bytes body(c.size, 'A');
        body[c.badAt] = c.bad;
        for (const auto& chunks : kChunkings) {
            auto transform = MakeBodyTransform(CipherMethod::Hex, Direction::Decrypt, "");
            Stream(*transform, body, chunks);
            EXPECT_FALSE(transform->Ok());
            EXPECT_NE(transform->Error().find("offset " + std::to_string(c.badAt)),
                      std::string::npos)
                << transform->Error();
        }
    }
}

}  // namespace
