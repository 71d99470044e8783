/*
 * Seals and opens container bodies with libsodium: Argon2id turns a password and salt into a key,
 * and a secretstream protects the body in separately authenticated chunks. To write,
 * SealedKeyCache supplies a batch key, and the encryptor built from it puts the rest of the header
 * in front of the first chunk. To read, ParseSealedHeader yields the salt and parameters, the
 * cache derives the key from them, SealedKeyMatches tells whether it fits, and the decryptor opens
 * the body. Both transforms carry an incomplete chunk from one Update to the next, and Finish
 * handles the chunk whose tag marks the end.
 */
#include "engine/SealedFormat.h"

#include <cerrno>

#include "engine/PasswordDigest.h"

#include <sodium.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace sealer {

// The sizes in the file format are constants of their own. These checks stop the build if the
// library's sizes ever differ, since the buffers below are passed to it without their lengths.
static_assert(kSealedKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES);
static_assert(kSealedSaltSize == crypto_pwhash_SALTBYTES);
static_assert(kSealedStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(kSealedChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);
// Only a lower bound is needed here, because generichash produces a digest of the length it is
// asked for.
static_assert(kSealedKeyCheckSize >= crypto_generichash_BYTES_MIN);

namespace {

constexpr size_t kSealedChunk = kSealedChunkSize + kSealedChunkOverhead;
constexpr size_t kPasswordTagSize = 32;

// sodium_init returns 1 when the library was already started, so only a negative result is a
// failure. The static runs it once, even with several threads, and a failure is remembered as
// well.
bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Least significant byte first, whatever the platform's byte order: 258 is stored as 2, 1, 0, 0.
// GetUint32 starts at the last byte and shifts, which gives 1 * 256 + 2 = 258 again.
void PutUint32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetUint32(const uint8_t* at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

// A keyed hash over the header bytes in front of the check itself. It therefore depends on the key
// and on those bytes together: a wrong password and a changed salt or parameter both show as a
// mismatch.
SealedKeyCheck ComputeKeyCheck(const uint8_t* checkedBytes, const SealedKey& key)
{
    SealedKeyCheck check{};
    crypto_generichash(check.data(), check.size(), checkedBytes, kSealedKeyCheckAt, key.Bytes(),
                       kSealedKeySize);
    return check;
}

std::array<uint8_t, kSealedHeaderTailSize> BuildHeaderTail(const SealedKey& key,
                                                           const SealedSalt& salt,
                                                           SealedKdfParams params,
                                                           const SealedStreamHeader& streamHeader)
{
    std::array<uint8_t, kSealedHeaderSize> header{};
    const HeaderBytes front = SealedContainerHeader();
    std::copy(front.begin(), front.end(), header.begin());
    header[kSealedVersionAt] = kSealedFormatVersion;
    header[kSealedKdfAt] = kSealedKdfArgon2id13;
    PutUint32(&header[kSealedOpslimitAt], params.opslimit);
    PutUint32(&header[kSealedMemlimitAt], params.memlimitKiB);
    std::copy(salt.begin(), salt.end(), header.begin() + kSealedSaltAt);
    // The check must come after the fields before it are filled in, as it hashes them where they
    // lie. The stream header follows the check and is not covered by it; if that is altered, the
    // first chunk fails to open.
    const SealedKeyCheck check = ComputeKeyCheck(header.data(), key);
    std::copy(check.begin(), check.end(), header.begin() + kSealedKeyCheckAt);
    std::copy(streamHeader.begin(), streamHeader.end(), header.begin() + kSealedStreamHeaderAt);

    // The first kHeaderSize bytes were needed for the check but are left out here, so the
    // encryptor's output continues a container whose front is already written.
    std::array<uint8_t, kSealedHeaderTailSize> tail{};
    std::copy(header.begin() + kHeaderSize, header.end(), tail.begin());
    return tail;
}

// ---------------------------------------------------------------- encryption

class SealedEncryptor final : public BodyTransform {
public:
    // The stream starts from a random header, which the writing end makes.
    SealedEncryptor(const SealedKey& key, const SealedSalt& salt, SealedKdfParams params)
        : m_held(kSealedChunkSize)
    {
        SealedStreamHeader streamHeader{};
        // Makes a fresh random stream header each time, so files of a batch that share one key
        // still get different streams. The key is only used here to set up the state; no reference
        // to it is kept.
        crypto_secretstream_xchacha20poly1305_init_push(&m_state, streamHeader.data(), key.Bytes());
        m_tail = BuildHeaderTail(key, salt, params, streamHeader);
    }

    ~SealedEncryptor() override
    {
        sodium_memzero(&m_state, sizeof m_state);
        // The buffer is never resized after construction, so wiping its whole size covers every
        // plain byte that was held in it.
        sodium_memzero(m_held.data(), m_held.size());
    }

    size_t MaxOutput(size_t inputSize) const override
    {
        // Full chunks of what is held plus the input, or at Finish() the held
        // bytes as the last chunk; the header tail comes first once.
        const size_t plain = m_heldSize + inputSize;
        // An upper bound, not the exact size. With 65,000 bytes held and 1,000 coming in, plain is
        // 66,000 and two overheads of 17 are allowed for, giving 66,034 plus the tail if it is
        // still due; Update then writes one chunk of 65,553.
        return (m_tailWritten ? 0 : m_tail.size()) + plain +
               (plain / kSealedChunkSize + 1) * kSealedChunkOverhead;
    }

    // Leaves fewer than kSealedChunkSize bytes held on return, because a chunk is pushed as soon
    // as it is full. The last chunk is thus always shorter than a full one, which the decryptor
    // relies on to tell them apart.
    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        uint8_t* at = WriteTail(out);
        if (m_heldSize > 0) {
            const size_t take = std::min(size, kSealedChunkSize - m_heldSize);
            std::copy_n(in, take, m_held.data() + m_heldSize);
            m_heldSize += take;
            in += take;
            size -= take;
            // All input went into the held chunk and it is still not full. The only output so far
            // can be the header tail.
            if (m_heldSize < kSealedChunkSize) return static_cast<size_t>(at - out);
            at = Push(m_held.data(), kSealedChunkSize,
                      crypto_secretstream_xchacha20poly1305_TAG_MESSAGE, at);
            m_heldSize = 0;
        }
        for (; size >= kSealedChunkSize; in += kSealedChunkSize, size -= kSealedChunkSize)
            at = Push(in, kSealedChunkSize, crypto_secretstream_xchacha20poly1305_TAG_MESSAGE, at);
        // The held chunk is empty by now, either from the start or because it was just pushed, so
        // the remainder can go to the front of the buffer.
        std::copy_n(in, size, m_held.data());
        m_heldSize = size;
        return static_cast<size_t>(at - out);
    }

    size_t Finish(uint8_t* out) override
    {
        uint8_t* at = WriteTail(out);
        // Pushed even when nothing is held. A body of exactly 65,536 bytes becomes one full chunk
        // and an empty last one of 17 bytes; without it the reader could not tell a complete body
        // from one cut at a chunk boundary.
        at = Push(m_held.data(), m_heldSize, crypto_secretstream_xchacha20poly1305_TAG_FINAL, at);
        m_heldSize = 0;
        return static_cast<size_t>(at - out);
    }

private:
    // Called from both Update and Finish, so that an empty body, for which Finish may be the only
    // call, still gets its header tail.
    uint8_t* WriteTail(uint8_t* out)
    {
        if (m_tailWritten) return out;
        m_tailWritten = true;
        return std::copy(m_tail.begin(), m_tail.end(), out);
    }

    // Each push advances the stream state, so chunks have to be opened in the order in which they
    // were sealed; one that is missing or moved fails its authentication.
    uint8_t* Push(const uint8_t* plain, size_t size, uint8_t tag, uint8_t* out)
    {
        crypto_secretstream_xchacha20poly1305_push(&m_state, out, nullptr, plain, size, nullptr, 0,
                                                   tag);
        return out + size + kSealedChunkOverhead;
    }

    crypto_secretstream_xchacha20poly1305_state m_state{};
    std::array<uint8_t, kSealedHeaderTailSize> m_tail{};
    bool m_tailWritten = false;
    std::vector<uint8_t> m_held;  // plain bytes of a chunk not yet complete
    size_t m_heldSize = 0;
};

// ---------------------------------------------------------------- decryption

class SealedDecryptor final : public BodyTransform {
public:
    SealedDecryptor(const SealedKey& key, const SealedHeader& header) : m_held(kSealedChunk)
    {
        crypto_secretstream_xchacha20poly1305_init_pull(&m_state, header.streamHeader.data(),
                                                        key.Bytes());
    }

    ~SealedDecryptor() override
    {
        sodium_memzero(&m_state, sizeof m_state);
        sodium_memzero(m_held.data(), m_held.size());
    }

    // A sealed chunk is always longer than its plain bytes.
    size_t MaxOutput(size_t inputSize) const override { return m_heldSize + inputSize; }

    // Every complete 65,553-byte piece is a full chunk, opened at once; what is
    // left at Finish() must be the last chunk.
    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        // The first failure is final: later calls write nothing, and the caller learns of it from
        // Ok(), since a return of 0 also just means that no chunk is complete yet.
        if (!m_ok) return 0;
        uint8_t* at = out;
        if (m_heldSize > 0) {
            const size_t take = std::min(size, kSealedChunk - m_heldSize);
            std::copy_n(in, take, m_held.data() + m_heldSize);
            m_heldSize += take;
            in += take;
            size -= take;
            if (m_heldSize < kSealedChunk) return 0;
            if (!OpenFullChunk(m_held.data(), at)) return 0;
            m_heldSize = 0;
        }
        // A failure returns 0 even if earlier chunks of this call have already been written to
        // out, so those bytes are not counted as output.
        for (; size >= kSealedChunk; in += kSealedChunk, size -= kSealedChunk)
            if (!OpenFullChunk(in, at)) return 0;
        std::copy_n(in, size, m_held.data());
        m_heldSize = size;
        return static_cast<size_t>(at - out);
    }

    size_t Finish(uint8_t* out) override
    {
        if (!m_ok) return 0;
        // Update opens full chunks at once, so nothing held means the body stopped exactly after a
        // full chunk, or is empty. Even an empty last chunk would have left its 17 bytes here.
        if (m_heldSize == 0)
            return Fail("the body ends without its last chunk (the file is cut short)");
        if (m_heldSize < kSealedChunkOverhead)
            return Fail("the body ends inside a chunk (the file is cut short)");
        unsigned long long size = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&m_state, out, &size, &tag, m_held.data(),
                                                       m_heldSize, nullptr, 0) != 0)
            return Fail("the last chunk (" + ChunkName() +
                        ") fails its authentication; the file may also be cut short or have bytes "
                        "appended");
        // The chunk is genuine but does not claim to end the body. Its plain bytes are already in
        // out by then, but the return of 0 keeps them from being counted.
        if (tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL)
            return Fail("the body ends with a chunk not marked as the last one (" + ChunkName() +
                        "), so the file is cut short");
        m_heldSize = 0;
        return static_cast<size_t>(size);
    }

    bool Ok() const override { return m_ok; }
    std::string Error() const override { return m_error; }

private:
    bool OpenFullChunk(const uint8_t* chunk, uint8_t*& at)
    {
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&m_state, at, nullptr, &tag, chunk,
                                                       kSealedChunk, nullptr, 0) != 0) {
            Fail(ChunkName() + " fails its authentication");
            return false;
        }
        // The tag is authenticated along with the chunk, so it is only looked at after the pull
        // succeeds. The output position and the chunk count move on only when both tests pass.
        if (tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
            Fail(ChunkName() + " is full but marked " +
                 (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL ? "as the last one"
                                                                         : "with an unknown tag") +
                 " (only a shorter last chunk may end the body)");
            return false;
        }
        at += kSealedChunkSize;
        ++m_chunk;
        return true;
    }

    std::string ChunkName() const
    {
        // m_chunk counts the chunks already opened, so the one being worked on is the next: with
        // none opened yet, the message says chunk 1.
        return "chunk " + std::to_string(m_chunk + 1) + " of the body";
    }

    // Returns 0 so that Finish can report the failure and its empty output in one statement.
    size_t Fail(std::string why)
    {
        m_ok = false;
        m_error = std::move(why);
        return 0;
    }

    crypto_secretstream_xchacha20poly1305_state m_state{};
    std::vector<uint8_t> m_held;  // sealed bytes of a chunk not yet complete
    size_t m_heldSize = 0;
    uint64_t m_chunk = 0;  // full chunks opened so far
    bool m_ok = true;
    std::string m_error;
};

}  // namespace

// ---------------------------------------------------------------- header

HeaderBytes SealedContainerHeader()
{
    // The digest and length fields are filled with zeros instead of values taken from the
    // password; for this format the key check does the work of detecting a wrong password.
    return BuildContainerHeader(static_cast<CipherMethod>(kSealedMethodNumber), PasswordDigest{},
                                0);
}

Expected<SealedHeader> ParseSealedHeader(const uint8_t* data, size_t size)
{
    const auto refused = [](Status::Reason reason, std::string why) {
        return Status::Failure(Status::Op::Read, {}, reason, std::move(why));
    };
    // Has to come first: the reads below use fixed offsets within the header and do no bounds
    // checks of their own.
    if (data == nullptr || size < kSealedHeaderSize)
        return refused(Status::Reason::HeaderTruncated,
                       "the container is shorter than its 96-byte sealed header");
    if (data[kSealedVersionAt] != kSealedFormatVersion)
        return refused(Status::Reason::HeaderUnsupported,
                       "the container has sealed format version " +
                           std::to_string(data[kSealedVersionAt]) +
                           ", which this version cannot open");
    if (data[kSealedKdfAt] != kSealedKdfArgon2id13)
        return refused(Status::Reason::HeaderUnsupported,
                       "the container names an unknown key derivation (" +
                           std::to_string(data[kSealedKdfAt]) + ")");
    const SealedKdfParams params{GetUint32(data + kSealedOpslimitAt),
                                 GetUint32(data + kSealedMemlimitAt)};
    // The parameters come from the file and decide how much time and memory the derivation takes,
    // so they are limited before anything is derived from them.
    if (!SealedParamsAccepted(params))
        return refused(
            Status::Reason::HeaderUnsupported,
            "the container asks for a key derivation outside the accepted range (opslimit " +
                std::to_string(params.opslimit) + ", memlimit " +
                std::to_string(params.memlimitKiB) + " KiB)");

    SealedHeader header;
    header.params = params;
    std::copy(data + kSealedSaltAt, data + kSealedSaltAt + kSealedSaltSize, header.salt.begin());
    std::copy(data + kSealedKeyCheckAt, data + kSealedKeyCheckAt + kSealedKeyCheckSize,
              header.keyCheck.begin());
    std::copy(data + kSealedStreamHeaderAt, data + kSealedStreamHeaderAt + kSealedStreamHeaderSize,
              header.streamHeader.begin());
    // Kept as raw bytes, so that SealedKeyMatches hashes exactly what the file contains, including
    // front fields that are not examined here.
    std::copy(data, data + header.checkedBytes.size(), header.checkedBytes.begin());
    return header;
}

bool SealedKeyMatches(const SealedHeader& header, const SealedKey& key)
{
    const SealedKeyCheck check = ComputeKeyCheck(header.checkedBytes.data(), key);
    // sodium_memcmp takes the same time wherever the first difference lies, so the timing does not
    // tell how much of the check was right.
    return sodium_memcmp(check.data(), header.keyCheck.data(), check.size()) == 0;
}

// ---------------------------------------------------------------- key

Expected<SealedKey> SealedKey::Allocate()
{
    // The library must be started before sodium_malloc is used. The memory returned holds no key
    // yet; the caller has to fill it.
    if (!SodiumReady())
        return Status::Failure(Status::Op::Open, {}, Status::Reason::KeyNotDerived,
                               "the crypto library could not start");
    auto* bytes = static_cast<uint8_t*>(sodium_malloc(kSealedKeySize));
    if (bytes == nullptr) return Status::Error(Status::Op::Open, {}, ENOMEM);
    return SealedKey(bytes);
}

Expected<SealedKey> SealedKey::Derive(std::string_view password, const SealedSalt& salt,
                                      SealedKdfParams params)
{
    if (!SealedParamsAccepted(params))
        return Status::Failure(Status::Op::Open, {}, Status::Reason::KeyNotDerived,
                               "parameters outside the accepted range");
    Expected<SealedKey> key = Allocate();
    if (!key) return key.status();
    const char* text = password.empty() ? "" : password.data();
    // The library may fail without setting errno, and an ENOMEM left by some earlier call would
    // then be mistaken for the cause.
    errno = 0;
    if (crypto_pwhash(key->m_bytes, kSealedKeySize, text, password.size(), salt.data(),
                      params.opslimit, static_cast<size_t>(params.memlimitKiB) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        // Argon2id fails for want of its memory, or for a reason of its own.
        if (errno == ENOMEM) return Status::Error(Status::Op::Open, {}, ENOMEM);
        return Status::Failure(Status::Op::Open, {}, Status::Reason::KeyNotDerived,
                               "Argon2id failed");
    }
    return key;
}

// The source is left with nullptr, so its destructor frees nothing and the key has one owner at a
// time.
SealedKey::SealedKey(SealedKey&& other) noexcept : m_bytes(std::exchange(other.m_bytes, nullptr)) {}

SealedKey& SealedKey::operator=(SealedKey&& other) noexcept
{
    // Without this test, moving a key onto itself would free the memory and then keep the pointer
    // to it.
    if (this != &other) {
        sodium_free(m_bytes);
        m_bytes = std::exchange(other.m_bytes, nullptr);
    }
    return *this;
}

// sodium_free wipes the memory before it gives it back (and takes nullptr).
SealedKey::~SealedKey()
{
    sodium_free(m_bytes);
}

// ---------------------------------------------------------------- cache

SealedKeyCache::SealedKeyCache(SealedKdfParams writerParams) : m_params(writerParams) {}

Expected<SealedKey> SealedKeyCache::PasswordTag(std::string_view password)
{
    // The secret is made once and kept for the life of the cache; a new one would make the tags of
    // all earlier entries useless. Entries store a tag keyed with it in place of the password.
    if (!m_secret) {
        Expected<SealedKey> secret = SealedKey::Allocate();
        if (!secret) return secret.status();
        m_secret = std::move(*secret);
        randombytes_buf(m_secret->m_bytes, kSealedKeySize);
    }
    Expected<SealedKey> tag = SealedKey::Allocate();
    if (!tag) return tag;
    static_assert(kPasswordTagSize == kSealedKeySize);
    crypto_generichash(tag->m_bytes, kPasswordTagSize,
                       reinterpret_cast<const uint8_t*>(password.data()), password.size(),
                       m_secret->Bytes(), kSealedKeySize);
    return tag;
}

namespace {

bool SameTag(const SealedKey& a, const SealedKey& b)
{
    return sodium_memcmp(a.Bytes(), b.Bytes(), kPasswordTagSize) == 0;
}

}  // namespace

Expected<const SealedBatchKey*> SealedKeyCache::ForEncryption(std::string_view password)
{
    Expected<SealedKey> tag = PasswordTag(password);
    if (!tag) return tag.status();
    // A password already seen gets the same salt and key again, so a batch pays for the slow
    // derivation once. The pointer refers to the cache's own entry and must not outlive the cache.
    for (const EncryptionEntry& entry : m_encryption)
        if (SameTag(entry.passwordTag, *tag)) return &entry.batchKey;

    SealedSalt salt{};
    randombytes_buf(salt.data(), salt.size());
    // Counted before the outcome is known, so failed derivations are included. A failure adds no
    // entry, and the next call tries again with a new salt.
    ++m_derivations;
    Expected<SealedKey> key = SealedKey::Derive(password, salt, m_params);
    if (!key) return key.status();
    m_encryption.push_back({std::move(*tag), SealedBatchKey{salt, m_params, std::move(*key)}});
    return &m_encryption.back().batchKey;
}

Expected<const SealedKey*> SealedKeyCache::ForDecryption(std::string_view password,
                                                         const SealedHeader& header)
{
    if (!SealedParamsAccepted(header.params))
        return Status::Failure(Status::Op::Open, {}, Status::Reason::KeyNotDerived,
                               "parameters outside the accepted range");
    Expected<SealedKey> tag = PasswordTag(password);
    if (!tag) return tag.status();
    // The password alone is not enough: the same password with another salt or other parameters
    // gives another key, so all three must agree.
    for (const DecryptionEntry& entry : m_decryption)
        if (entry.salt == header.salt && entry.params == header.params &&
            SameTag(entry.passwordTag, *tag))
            return &entry.key;

    ++m_derivations;
    Expected<SealedKey> key = SealedKey::Derive(password, header.salt, header.params);
    if (!key) return key.status();
    // The key is stored without testing that it fits the header, which is left to
    // SealedKeyMatches. A wrong password tried again on the same container therefore costs no
    // second derivation.
    m_decryption.push_back({std::move(*tag), header.salt, header.params, std::move(*key)});
    return &m_decryption.back().key;
}

// ---------------------------------------------------------------- factories

std::unique_ptr<BodyTransform> MakeSealedEncryptor(const SealedBatchKey& batchKey)
{
    // The batch key is only read during construction, so one can serve many encryptors, each with
    // its own stream header.
    return std::make_unique<SealedEncryptor>(batchKey.key, batchKey.salt, batchKey.params);
}

std::unique_ptr<BodyTransform> MakeSealedDecryptor(const SealedKey& key, const SealedHeader& header)
{
    return std::make_unique<SealedDecryptor>(key, header);
}

}  // namespace sealer
