// Sealed containers written by another implementation open to their content,
// damaged and cut ones are refused, and the containers this program writes
// open when read field by field with the crypto library's documented calls
// alone, byte for byte as the reference model builds them from the same
// salt and stream header.
//
// tests/data/sealed was written with PyNaCl (scripts/make-sealed-samples.py),
// none of this program's code: a shared misreading of the layout by our
// writer and reader cannot pass here.

#include "SealedTestSupport.h"

#include <gmock/gmock.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace sealer;

namespace {

Bytes ReadSample(const std::string& name)
{
    std::ifstream in(std::string(SEALER_TEST_DATA_DIR) + "/sealed/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Uint32At(const Bytes& file, size_t at)
{
    return static_cast<uint32_t>(file[at]) | static_cast<uint32_t>(file[at + 1]) << 8 |
           static_cast<uint32_t>(file[at + 2]) << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

// Opens a container by the layout alone: Argon2id over the stored parameters,
// the BLAKE2b key check over bytes 0..55, then the chunks one by one, full ones
// tagged MESSAGE and a shorter last one tagged FINAL.
Bytes OpenByLayout(const Bytes& file, const char* password)
{
    if (file.size() < 96) {
        ADD_FAILURE() << "shorter than the header";
        return {};
    }
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 26), FromText("Qelvonbox Morvane SealeR y"));
    EXPECT_EQ(Printable(Bytes(file.begin() + 26, file.begin() + 32)), "000000060101");
    uint8_t key[32];
    EXPECT_EQ(crypto_pwhash(key, sizeof key, password, std::strlen(password), &file[40],
                            Uint32At(file, 32), size_t{Uint32At(file, 36)} * 1024,
                            crypto_pwhash_ALG_ARGON2ID13),
              0);
    uint8_t check[16];
    crypto_generichash(check, sizeof check, file.data(), 56, key, sizeof key);
    EXPECT_EQ(Bytes(check, check + 16), Bytes(file.begin() + 56, file.begin() + 72)) << "key check";

    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, &file[72], key) != 0) {
        ADD_FAILURE() << "the stream header is refused";
        return {};
    }
    Bytes plain;
    for (size_t at = 96; at < file.size();) {
        const size_t size = std::min<size_t>(65536 + 17, file.size() - at);
        Bytes part(size);
        unsigned long long got = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, part.data(), &got, &tag, &file[at],
                                                       size, nullptr, 0) != 0) {
            ADD_FAILURE() << "chunk at " << at << " fails its authentication";
            return {};
        }
        at += size;
        if (at == file.size()) {
            EXPECT_EQ(tag, crypto_secretstream_xchacha20poly1305_TAG_FINAL) << "last chunk";
            EXPECT_LT(got, 65536u) << "last chunk";
        } else {
            EXPECT_EQ(tag, crypto_secretstream_xchacha20poly1305_TAG_MESSAGE)
                << "chunk ending at " << at;
            EXPECT_EQ(got, 65536u) << "chunk ending at " << at;
        }
        plain.insert(plain.end(), part.begin(), part.begin() + static_cast<long>(got));
    }
    return plain;
}

std::string SizeName(const testing::TestParamInfo<size_t>& info)
{
    return "plain_" + std::to_string(info.param);
}

class SealedForeignSample : public testing::TestWithParam<size_t> {};

TEST_P(SealedForeignSample, OpensToItsContent)
{
    const size_t size = GetParam();
    const Bytes file = ReadSample(SampleFileName(size));
    ASSERT_EQ(file.size(), SealedFileSize(size));

    SealedKeyCache cache(kSampleParams);
    const ReadResult read = ReadSealed(file, kSamplePassword, cache, {4096});
    EXPECT_EQ(read.verdict, Verdict::Opened) << read.error;
    EXPECT_EQ(read.plain, SamplePlain(size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SealedForeignSample, testing::ValuesIn(kSampleSizes), SizeName);

TEST(SealedForeignSample, DamagedOrCutShortIsRefused)
{
    const struct {
        const char* name;
        const char* why;  // a part of the decryptor's reason
    } cases[] = {
        {"damaged-65537.enc", "chunk 1 of the body fails its authentication"},
        {"truncated-65537.enc", "without its last chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SealedKeyCache cache(kSampleParams);
        const ReadResult read = ReadSealed(ReadSample(c.name), kSamplePassword, cache);
        EXPECT_EQ(read.verdict, Verdict::Damaged) << VerdictName(read.verdict);
        EXPECT_THAT(read.error, testing::HasSubstr(c.why));
    }
}

// The Sealed worked example of FORMAT.md, computed there apart from the program.
TEST(SealedWorkedExample, OpensAndIsWhatTheReferenceBuilds)
{
    const Bytes file = FromHex(
        "51656C766F6E626F78204D6F7276616E65205365616C65522079000000060101"
        "0100000000200000000102030405060708090A0B0C0D0E0FF9FCE10B5194F87E"
        "D40EEA118D0C71D0202122232425262728292A2B2C2D2E2F3031323334353637"
        "BC865AB1834C1509B0CF36A6C55679BAB914FD957C288462B84C9C4D1FB1258F");
    const Bytes plain = FromText("Hello, Sealed!\n");

    SealedKeyCache cache(kSampleParams);
    const ReadResult read = ReadSealed(file, kSamplePassword, cache);
    EXPECT_EQ(read.verdict, Verdict::Opened) << read.error;
    EXPECT_EQ(read.plain, plain);

    SealedReferenceInputs inputs;
    for (size_t i = 0; i < 16; ++i) inputs.salt[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < 24; ++i) inputs.streamHeader[i] = static_cast<uint8_t>(0x20 + i);
    EXPECT_EQ(Printable(SealedReferenceContainer(kSamplePassword, inputs, plain)), Printable(file));
}

class SealedWriterLayout : public testing::TestWithParam<size_t> {};

TEST_P(SealedWriterLayout, OpensWithTheCryptoLibraryAloneAndMatchesTheReference)
{
    const size_t size = GetParam();
    SealedKeyCache cache(kSampleParams);
    const auto key = cache.ForEncryption(kSamplePassword);
    ASSERT_TRUE(key.ok()) << key.status().ToString();
    const SealedBatchKey* batchKey = *key;
    auto encryptor = MakeSealedEncryptor(*batchKey);
    const Bytes plain = SamplePlain(size);
    const Bytes file = SealWith(*encryptor, plain, {4096});
    ASSERT_EQ(file.size(), SealedFileSize(size));
    EXPECT_EQ(OpenByLayout(file, kSamplePassword), plain);

    // The salt and the stream header are the writer's random choice; given
    // the same, the reference builds the same container.
    const Bytes reference = ReferenceFor(file, batchKey->key, plain);
    ASSERT_EQ(reference.size(), file.size());
    const auto differ = std::mismatch(reference.begin(), reference.end(), file.begin());
    EXPECT_EQ(differ.first, reference.end())
        << "first difference at byte " << (differ.first - reference.begin());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SealedWriterLayout, testing::ValuesIn(kSampleSizes), SizeName);

}  // namespace
