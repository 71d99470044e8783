// The Sealed method in memory: round trips in any split of the input, the
// per-batch key cache, the header fields a reader refuses, and every kind of
// damage a container can suffer.

#include "SealedTestSupport.h"

#include <sodium.h>

#include <set>

using namespace sealer;

namespace {

// Plain bytes in a full chunk. The last chunk has to be shorter than this, so a plain of exactly C
// bytes takes a full chunk and then an empty final one; the sizes C - 1, C and C + 1 probe that
// edge.
constexpr size_t C = kSealedChunkSize;

// ---------------------------------------------------------------- round trips

const std::vector<std::vector<size_t>> kSplits = {
    {},               // all at once
    {1},              // byte by byte
    {C - 1, 0, 2},    // just short of a chunk, an empty update, across the boundary
    {C + 1},          // a little over a chunk each time
    {4096},           // the usual small read
    {100000, 17, 1},  // large and odd
};

// Every split gives the container the reference model builds for the salt and
// stream header the writer chose, and reads back in every split.
TEST(SealedRoundTrip, AnySplitOfTheInputGivesTheReferenceContainerAndThePlainBack)
{
    // Made ahead of the loops so that one key derivation serves every size and split.
    SealedKeyCache writer(kSampleParams);
    const auto key = writer.ForEncryption(kSamplePassword);
    ASSERT_TRUE(key.ok()) << key.status().ToString();
    const SealedBatchKey* batchKey = *key;
    for (size_t size : {size_t{0}, size_t{1}, size_t{17}, C - 1, C, C + 1, 2 * C, size_t{200000}}) {
        const Bytes plain = RandomBytes(size, size);
        for (const auto& split : kSplits) {
            SCOPED_TRACE(testing::Message()
                         << size << " bytes, split " << testing::PrintToString(split));
            // An encryptor makes one container with its own stream header, so each round needs a
            // new one.
            auto encryptor = MakeSealedEncryptor(*batchKey);
            const Bytes file = SealWith(*encryptor, plain, split);
            ASSERT_EQ(file.size(), SealedFileSize(size));
            EXPECT_TRUE(file == ReferenceFor(file, batchKey->key, plain));
            // A new cache has to derive the key from the password and the salt stored in the file,
            // so the read cannot lean on the writer's key.
            SealedKeyCache cache(kSampleParams);
            const ReadResult read = ReadSealed(file, kSamplePassword, cache, split);
            EXPECT_EQ(read.verdict, Verdict::Opened) << read.error;
            EXPECT_EQ(read.plain, plain);
        }
    }
}

TEST(SealedRoundTrip, DefaultWriterParametersRoundTrip)
{
    // One full chunk and a final one of 1000 bytes.
    const Bytes plain = RandomBytes(C + 1000, 7);
    SealedKeyCache writer;
    const SealedBatchKey* batchKey = *writer.ForEncryption("Default2024pass");
    ASSERT_TRUE(batchKey);
    auto encryptor = MakeSealedEncryptor(*batchKey);
    const Bytes file = SealWith(*encryptor, plain);

    const Expected<SealedHeader> parsed = ParseSealedHeader(file.data(), file.size());
    ASSERT_TRUE(parsed.ok()) << parsed.status().ToString();
    // Pins the defaults: opslimit 3 and 65536 KiB, which is 64 MiB. They are read from the file's
    // own header, which is where a reader learns them.
    EXPECT_EQ(parsed->params, (SealedKdfParams{3, 65536}));

    SealedKeyCache reader;
    const ReadResult read = ReadSealed(file, "Default2024pass", reader);
    EXPECT_EQ(read.verdict, Verdict::Opened) << read.error;
    EXPECT_EQ(read.plain, plain);
}

// ---------------------------------------------------------------- key cache

Bytes Field(const Bytes& file, size_t from, size_t size)
{
    // The range must lie inside the file, as nothing is clipped here: from 30 and size 42 give
    // bytes 30 to 71.
    return Bytes(file.begin() + static_cast<long>(from),
                 file.begin() + static_cast<long>(from + size));
}

TEST(SealedKeyCache, FilesOfOneBatchSharingAPasswordShareSaltAndKey)
{
    SealedKeyCache writer(kSampleParams);
    const SealedBatchKey* first = *writer.ForEncryption("Shared2024pass");
    const SealedBatchKey* second = *writer.ForEncryption("Shared2024pass");
    ASSERT_TRUE(first);
    // Compares pointers: the second call hands out the same cached entry, not an equal copy.
    EXPECT_EQ(first, second);
    EXPECT_EQ(writer.DerivationCount(), 1u);

    const Bytes plainA = RandomBytes(300, 1);
    const Bytes plainB = RandomBytes(300, 2);
    auto encryptA = MakeSealedEncryptor(*first);
    auto encryptB = MakeSealedEncryptor(*second);
    const Bytes fileA = SealWith(*encryptA, plainA);
    const Bytes fileB = SealWith(*encryptB, plainB);
    // The key check covers bytes 0 to 55, which are equal in both files, so with one key it comes
    // out equal too.
    EXPECT_EQ(Field(fileA, 30, 42),
              Field(fileB, 30, 42));  // version .. key check: same salt and key
    EXPECT_NE(Field(fileA, 72, 24), Field(fileB, 72, 24));  // each stream its own header

    const SealedBatchKey* other = *writer.ForEncryption("Other2024pass");
    ASSERT_TRUE(other);
    EXPECT_EQ(writer.DerivationCount(), 2u);
    // Reads the first entry after another password was added, so an entry has to stay valid while
    // the cache grows.
    EXPECT_NE(other->salt, first->salt);
    auto encryptC = MakeSealedEncryptor(*other);
    const Bytes fileC = SealWith(*encryptC, plainA);

    // Reading the batch back: one derivation per salt and password.
    SealedKeyCache reader(kSampleParams);
    EXPECT_EQ(ReadSealed(fileA, "Shared2024pass", reader).plain, plainA);
    EXPECT_EQ(ReadSealed(fileB, "Shared2024pass", reader).plain, plainB);
    EXPECT_EQ(reader.DerivationCount(), 1u);
    // The count of three below comes from this order: file A derives once, file B reuses that key,
    // file C has a new salt and so costs a second derivation even though the password is wrong,
    // and the right password costs the third.
    EXPECT_EQ(ReadSealed(fileC, "Shared2024pass", reader).verdict, Verdict::WrongPassword);
    EXPECT_EQ(ReadSealed(fileC, "Other2024pass", reader).plain, plainA);
    EXPECT_EQ(reader.DerivationCount(), 3u);
}

TEST(SealedKeyCache, BatchesDrawFreshSalts)
{
    // The password is the same in each batch, so three different salts can come only from the
    // draw, not from the input.
    std::set<SealedSalt> salts;
    for (int batch = 0; batch < 3; ++batch) {
        SealedKeyCache cache(kSampleParams);
        const SealedBatchKey* key = *cache.ForEncryption("Shared2024pass");
        ASSERT_TRUE(key);
        salts.insert(key->salt);
    }
    EXPECT_EQ(salts.size(), 3u);
}

// ---------------------------------------------------------------- header

TEST(SealedHeader, FieldsSitWhereTheLayoutSays)
{
    SealedKeyCache writer(kSampleParams);
    const auto key = writer.ForEncryption(kSamplePassword);
    ASSERT_TRUE(key.ok()) << key.status().ToString();
    const SealedBatchKey* batchKey = *key;
    auto encryptor = MakeSealedEncryptor(*batchKey);
    const Bytes file = SealWith(*encryptor, FromText("hello"));
    const HeaderBytes front = SealedContainerHeader();
    EXPECT_EQ(Field(file, 0, 30), Bytes(front.begin(), front.end()));
    // Bytes 24 to 29: 20 is the blank, 79 the y, and the four bytes after them end in the method
    // number.
    EXPECT_EQ(Printable(Field(file, 24, 6)),
              "207900000006");  // " y", digests and length 0, method 6
    // The two limits are stored low byte first: 01000000 is 1, and 00200000 is 0x2000, or 8192.
    EXPECT_EQ(Printable(Field(file, 30, 10)),
              "01010100000000200000");  // v1, Argon2id, ops 1, 8192 KiB
    EXPECT_EQ(Field(file, 40, 16), Bytes(batchKey->salt.begin(), batchKey->salt.end()));
    // 96 bytes of header, 5 of text and 17 of chunk overhead make 118.
    EXPECT_EQ(file.size(), kSealedHeaderSize + 5 + kSealedChunkOverhead);
}

TEST(SealedHeader, ShorterThan96BytesIsTruncated)
{
    // Even an empty plain gives a whole header and a final chunk, so the buffer is longer than any
    // length claimed below and the parser has just that length to go by.
    const Bytes file = SealSample({});
    for (size_t length = 0; length < kSealedHeaderSize; ++length) {
        const Expected<SealedHeader> parsed = ParseSealedHeader(file.data(), length);
        EXPECT_EQ(parsed.status().Why(), Status::Reason::HeaderTruncated) << length;
        EXPECT_FALSE(parsed.status().Detail().empty());
    }
    // With length 0 the pointer must not be read at all.
    EXPECT_EQ(ParseSealedHeader(nullptr, 0).status().Why(), Status::Reason::HeaderTruncated);
}

struct HeaderCase {
    const char* name;
    uint8_t version;
    uint8_t kdf;
    uint32_t opslimit;
    uint32_t memlimitKiB;
    // Whether the header parser takes these fields; no key is derived for the rows that say true.
    bool accepted;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SealedHeaderFields : public testing::TestWithParam<HeaderCase> {};

// A container naming what this reader does not take is refused from its
// header: no key derivation is tried, whatever memory it asks for.
TEST_P(SealedHeaderFields, RefusedBeforeAnyDerivationUnlessWithinBounds)
{
    const HeaderCase& c = GetParam();
    // The fields are patched after sealing, so the stored key check, which covers them, no longer
    // fits. That does not matter here because the file is only parsed, never opened.
    Bytes file = SealSample(FromText("hello"));
    file[30] = c.version;
    file[31] = c.kdf;
    // Writes both limits low byte first. For 8192 the shifts give 00, 20, 00, 00 at offsets 36 to
    // 39.
    for (int i = 0; i < 4; ++i) {
        file[32 + i] = static_cast<uint8_t>(c.opslimit >> (8 * i));
        file[36 + i] = static_cast<uint8_t>(c.memlimitKiB >> (8 * i));
    }
    const Expected<SealedHeader> parsed = ParseSealedHeader(file.data(), file.size());
    if (c.accepted) {
        ASSERT_TRUE(parsed.ok()) << parsed.status().ToString();
        EXPECT_EQ(parsed->params, (SealedKdfParams{c.opslimit, c.memlimitKiB}));
        // Stops before any derivation, so the row that allows 1 GiB does not need that memory.
        return;
    }
    EXPECT_EQ(parsed.status().Why(), Status::Reason::HeaderUnsupported);
    EXPECT_FALSE(parsed.status().Detail().empty());

    // Neither the cache nor the derivation itself takes such parameters.
    SealedHeader header;
    // Filled in by hand, past the parser, to show that the later steps check the limits for
    // themselves.
    header.params = {c.opslimit, c.memlimitKiB};
    SealedKeyCache cache(kSampleParams);
    // Rows with a foreign version or kdf carry limits that are within bounds, and the params hold
    // neither field, so a derivation from them would not be refused.
    if (c.version == kSealedFormatVersion && c.kdf == kSealedKdfArgon2id13) {
        const Expected<const SealedKey*> key = cache.ForDecryption(kSamplePassword, header);
        ASSERT_FALSE(key);
        EXPECT_EQ(key.status().Why(), Status::Reason::KeyNotDerived);
        EXPECT_EQ(cache.DerivationCount(), 0u);
        EXPECT_EQ(SealedKey::Derive(kSamplePassword, SampleSalt(), header.params).status().Why(),
                  Status::Reason::KeyNotDerived);
    }
}

// Each limit is tried on its bounds and one step outside: opslimit 1 to 16, memory 8192 to 1048576
// KiB. Version and kdf are tried on either side of 1. The largest 32-bit values would show a bound
// check that overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SealedHeaderFields,
    testing::Values(HeaderCase{"lowest_bounds", 1, 1, 1, 8192, true},
                    HeaderCase{"highest_opslimit", 1, 1, 16, 8192, true},
                    HeaderCase{"highest_memlimit", 1, 1, 1, 1048576, true},
                    HeaderCase{"version_0", 0, 1, 1, 8192, false},
                    HeaderCase{"version_2", 2, 1, 1, 8192, false},
                    HeaderCase{"kdf_0", 1, 0, 1, 8192, false},
                    HeaderCase{"kdf_2", 1, 2, 1, 8192, false},
                    HeaderCase{"opslimit_0", 1, 1, 0, 8192, false},
                    HeaderCase{"opslimit_17", 1, 1, 17, 8192, false},
                    HeaderCase{"opslimit_max", 1, 1, 0xFFFFFFFF, 8192, false},
                    HeaderCase{"memlimit_8191", 1, 1, 1, 8191, false},
                    HeaderCase{"memlimit_1GiB_plus_1", 1, 1, 1, 1048577, false},
                    HeaderCase{"memlimit_max", 1, 1, 1, 0xFFFFFFFF, false}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- wrong password

TEST(SealedReader, WrongPasswordIsRefusedByTheKeyCheck)
{
    const Bytes file = SealSample(RandomBytes(1000, 4));
    // Near misses first: another case, one letter less, one more; then an unrelated password and
    // the empty one. The verdict must be WrongPassword and not Damaged, because the key check is
    // compared before the body is read.
    for (const char* password :
         {"sample2024pass", "Sample2024pas", "Sample2024passX", "Other1234", ""}) {
        SealedKeyCache cache(kSampleParams);
        EXPECT_EQ(ReadSealed(file, password, cache).verdict, Verdict::WrongPassword) << password;
    }
}

// ---------------------------------------------------------------- damage

// Every way to spoil a small container is found out; none gives output.
class SealedTamper : public testing::Test {
protected:
    Bytes m_plain = RandomBytes(1000, 5);
    // Built from m_plain, so it has to be declared after it: members are initialised in the order
    // of declaration.
    Bytes m_file = SealSample(m_plain);
    SealedKeyCache m_cache{kSampleParams};  // flipped salts and parameters derive other keys

    ReadResult Read(const Bytes& file) { return ReadSealed(file, kSamplePassword, m_cache); }
};

TEST_F(SealedTamper, EveryFlippedByteIsFound)
{
    // The untouched file must open first; otherwise the refusals below would prove nothing about
    // the flips.
    ASSERT_EQ(Read(m_file).verdict, Verdict::Opened);
    for (size_t at = 0; at < m_file.size(); ++at) {
        // The lowest bit, the highest bit and the whole byte. The file has 96 + 1000 + 17 = 1113
        // bytes, which makes 3339 reads; sharing m_cache keeps most of them from deriving a key
        // again.
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes bad = m_file;
            bad[at] ^= mask;
            const ReadResult read = Read(bad);
            EXPECT_NE(read.verdict, Verdict::Opened) << "offset " << at << " mask " << int(mask);
            // The header decides before the body: a body flip is damage, not a wrong password.
            if (at >= kSealedHeaderSize) {
                EXPECT_EQ(read.verdict, Verdict::Damaged) << "offset " << at;
            }
        }
    }
}

TEST_F(SealedTamper, EveryTruncationIsFound)
{
    for (size_t length = 0; length < m_file.size(); ++length) {
        const ReadResult read =
            Read(Bytes(m_file.begin(), m_file.begin() + static_cast<long>(length)));
        // Up to 95 bytes there is no whole header to parse. From 96 on the header and its key
        // check are intact, so what is missing counts as damage, even at exactly 96 where no chunk
        // is left.
        EXPECT_EQ(read.verdict, length < kSealedHeaderSize ? Verdict::CannotOpen : Verdict::Damaged)
            << "length " << length << ": " << VerdictName(read.verdict);
        EXPECT_FALSE(read.error.empty());
    }
}

TEST_F(SealedTamper, AnAppendedByteIsFound)
{
    for (uint8_t extra : {0x00, 0x01, 0xFF}) {
        Bytes bad = m_file;
        // The body grows from 1017 to 1018 bytes, still less than a full chunk, and no length is
        // stored, so the extra byte becomes part of the only chunk and spoils its authentication.
        bad.push_back(extra);
        const ReadResult read = Read(bad);
        EXPECT_EQ(read.verdict, Verdict::Damaged) << int(extra);
        EXPECT_FALSE(read.error.empty());
    }
}

// Whole chunks moved about in a container of three (two full, one of 100 bytes).
Bytes Chunk(const Bytes& file, size_t index)
{
    // Chunk 1 starts at 96 + 65553 = 65649. The index must name a chunk that exists: past the end,
    // the unsigned subtraction below would wrap round.
    const size_t from = kSealedHeaderSize + index * kSealedChunkOnDisk;
    return Field(file, from, std::min(kSealedChunkOnDisk, file.size() - from));
}

Bytes Join(const Bytes& file, std::initializer_list<Bytes> chunks)
{
    // The header stays that of the given file, so the password still fits and a refusal has to
    // come from the chunks.
    Bytes out = Field(file, 0, kSealedHeaderSize);
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

TEST(SealedChunks, ChunksDroppedReorderedRepeatedOrForeignAreFound)
{
    const Bytes plain = RandomBytes(2 * C + 100, 6);
    const Bytes file = SealSample(plain);
    const Bytes c0 = Chunk(file, 0), c1 = Chunk(file, 1), c2 = Chunk(file, 2);
    ASSERT_EQ(c2.size(), 100 + kSealedChunkOverhead);

    // Another file of the same batch: same key, another stream header.
    SealedStreamHeader otherStream = SampleStreamHeader();
    // The stream header lies behind the bytes the key check covers, so this file has the same
    // salt, key and key check, and its chunks differ only by their stream.
    otherStream[0] ^= 1;
    const Bytes other = SealSample(plain, otherStream);

    // With the last chunk dropped, both chunks left are genuine and in order, and only the missing
    // FINAL tag gives the cut away. The cuts that leave a single byte of a chunk are shorter than
    // the 17 bytes of overhead any chunk has.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"first chunk dropped", Join(file, {c1, c2})},
        {"middle chunk dropped", Join(file, {c0, c2})},
        {"last chunk dropped", Join(file, {c0, c1})},
        {"full chunks swapped", Join(file, {c1, c0, c2})},
        {"a chunk repeated", Join(file, {c0, c0, c1, c2})},
        {"last chunk repeated", Join(file, {c0, c1, c2, c2})},
        {"a chunk of another file", Join(file, {c0, Chunk(other, 1), c2})},
        {"the last chunk of another file", Join(file, {c0, c1, Chunk(other, 2)})},
        {"cut one byte into the last chunk", Field(file, 0, file.size() - c2.size() + 1)},
        {"cut one byte before the end", Field(file, 0, file.size() - 1)},
        {"cut one byte after a full chunk",
         Field(file, 0, kSealedHeaderSize + kSealedChunkOnDisk + 1)},
    };
    for (const auto& c : cases) {
        SealedKeyCache cache(kSampleParams);
        const ReadResult read = ReadSealed(c.file, kSamplePassword, cache, {4096});
        EXPECT_EQ(read.verdict, Verdict::Damaged) << c.name << ": " << VerdictName(read.verdict);
        EXPECT_FALSE(read.error.empty()) << c.name;
    }
}

// Streams from a writer that breaks the chunk rules, with the right key: the
// decryptor takes only full MESSAGE chunks followed by one shorter FINAL chunk.
struct RawChunk {
    size_t plainSize;
    uint8_t tag;
};

constexpr uint8_t kMessage = crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
constexpr uint8_t kFinal = crypto_secretstream_xchacha20poly1305_TAG_FINAL;
// PUSH and REKEY are genuine tags of the library and pass authentication, so the decryptor has to
// refuse them by their value.
constexpr uint8_t kPush = crypto_secretstream_xchacha20poly1305_TAG_PUSH;
constexpr uint8_t kRekey = crypto_secretstream_xchacha20poly1305_TAG_REKEY;

struct RogueCase {
    const char* name;
    std::vector<RawChunk> chunks;
    bool accepted;
};

TEST(SealedChunks, OnlyFullMessageChunksAndOneShorterFinalChunkAreTaken)
{
    // A full plain chunk may not be the final one, so each plain has one valid division into
    // chunks. In the row with a short chunk before the final one, both take 27 bytes on disk, and
    // with no length stored nothing marks where the first ends.
    const RogueCase cases[] = {
        {"empty final chunk alone", {{0, kFinal}}, true},
        {"full chunks then a short final one", {{C, kMessage}, {C, kMessage}, {10, kFinal}}, true},
        {"no chunk at all", {}, false},
        {"no final chunk", {{C, kMessage}}, false},
        {"last chunk tagged as a message", {{C, kMessage}, {10, kMessage}}, false},
        {"short chunk before the final one", {{10, kMessage}, {10, kFinal}}, false},
        {"full final chunk", {{C, kFinal}}, false},
        {"final chunk before the end", {{C, kFinal}, {10, kFinal}}, false},
        {"a chunk after the final one", {{10, kFinal}, {10, kMessage}}, false},
        {"a full chunk after the final one", {{10, kFinal}, {C, kMessage}, {0, kFinal}}, false},
        {"full chunk tagged push", {{C, kPush}, {0, kFinal}}, false},
        {"full chunk tagged rekey", {{C, kRekey}, {0, kFinal}}, false},
        {"last chunk tagged push", {{5, kPush}}, false},
    };
    for (const RogueCase& c : cases) {
        SealedHeader header;
        crypto_secretstream_xchacha20poly1305_state state;
        // Writes the random stream header into header, so it has to run before the decryptor is
        // made from it.
        crypto_secretstream_xchacha20poly1305_init_push(&state, header.streamHeader.data(),
                                                        SampleKey().Bytes());
        Bytes plain, body;
        for (const RawChunk& chunk : c.chunks) {
            // The size of the body so far goes into the second argument, so two full chunks in a
            // row do not ask for the same bytes.
            const Bytes part = RandomBytes(chunk.plainSize, chunk.plainSize + body.size());
            plain.insert(plain.end(), part.begin(), part.end());
            Bytes sealed(part.size() + kSealedChunkOverhead);
            crypto_secretstream_xchacha20poly1305_push(&state, sealed.data(), nullptr, part.data(),
                                                       part.size(), nullptr, 0, chunk.tag);
            body.insert(body.end(), sealed.begin(), sealed.end());
        }
        // Takes the key directly, so no password, salt or key check is involved and the verdict
        // rests on the chunks.
        auto decryptor = MakeSealedDecryptor(SampleKey(), header);
        // Pieces of 1000 bytes do not line up with the 65553 of a full chunk, so the decryptor has
        // to gather chunks across updates. Ok is asked after the whole stream, since a missing
        // final chunk shows only at the end.
        const Bytes out = Stream(*decryptor, body, {1000});
        EXPECT_EQ(decryptor->Ok(), c.accepted) << c.name;
        if (c.accepted)
            EXPECT_EQ(out, plain) << c.name;
        else
            EXPECT_FALSE(decryptor->Error().empty()) << c.name;
    }
}

}  // namespace
