#pragma once
// Method 6, Sealed: the body is authenticated encryption (libsodium's
// XChaCha20-Poly1305 secretstream, in chunks of 65,536 plain bytes) under a
// key derived from the password with Argon2id. The container starts with the
// ordinary 30-byte header and goes on with 66 bytes of its own; FORMAT.md
// describes every field, the chunks and what a reader accepts.
//
// A batch derives one key per distinct password (SealedKeyCache); every file
// still gets its own random stream header.

#include "engine/BodyTransform.h"
#include "engine/ContainerHeader.h"
#include "sys/Status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sealer {

inline constexpr int kSealedMethodNumber = 6;
inline constexpr size_t kSealedHeaderSize = 96;
inline constexpr size_t kSealedHeaderTailSize = kSealedHeaderSize - kHeaderSize;  // bytes 30..95
inline constexpr size_t kSealedChunkSize = 65536;
inline constexpr size_t kSealedChunkOverhead = 17;  // tag byte and 16-byte MAC per chunk
inline constexpr uint8_t kSealedFormatVersion = 1;
inline constexpr uint8_t kSealedKdfArgon2id13 = 1;
inline constexpr size_t kSealedKeySize = 32;
inline constexpr size_t kSealedSaltSize = 16;
inline constexpr size_t kSealedKeyCheckSize = 16;
inline constexpr size_t kSealedStreamHeaderSize = 24;
// Where the fields after the ordinary header stand.
inline constexpr size_t kSealedVersionAt = 30;
inline constexpr size_t kSealedKdfAt = 31;
inline constexpr size_t kSealedOpslimitAt = 32;
inline constexpr size_t kSealedMemlimitAt = 36;
inline constexpr size_t kSealedSaltAt = 40;
inline constexpr size_t kSealedKeyCheckAt = 56;
inline constexpr size_t kSealedStreamHeaderAt = 72;

struct SealedKdfParams {
    uint32_t opslimit = 0;
    uint32_t memlimitKiB = 0;

    friend bool operator==(const SealedKdfParams&, const SealedKdfParams&) = default;
};

// What a writer uses: 3 passes over 64 MiB.
inline constexpr SealedKdfParams kSealedWriterParams{3, 65536};

// What a reader accepts from a file; anything else is a container it cannot
// open, so a file never decides how much memory or time a derivation takes.
inline constexpr uint32_t kSealedMinOpslimit = 1;
inline constexpr uint32_t kSealedMaxOpslimit = 16;
inline constexpr uint32_t kSealedMinMemlimitKiB = 8192;
inline constexpr uint32_t kSealedMaxMemlimitKiB = 1048576;

constexpr bool SealedParamsAccepted(SealedKdfParams params)
{
    return params.opslimit >= kSealedMinOpslimit && params.opslimit <= kSealedMaxOpslimit &&
           params.memlimitKiB >= kSealedMinMemlimitKiB &&
           params.memlimitKiB <= kSealedMaxMemlimitKiB;
}

static_assert(SealedParamsAccepted(kSealedWriterParams));

using SealedSalt = std::array<uint8_t, kSealedSaltSize>;
using SealedKeyCheck = std::array<uint8_t, kSealedKeyCheckSize>;
using SealedStreamHeader = std::array<uint8_t, kSealedStreamHeaderSize>;

// Bytes 0..29 of a Sealed container, as the batch writes them before the
// encryptor's output.
HeaderBytes SealedContainerHeader();

// A 32-byte key in memory of its own (guarded pages, kept out of swap), wiped
// and freed when destroyed. Movable, not copyable.
class SealedKey {
public:
    // Argon2id v1.3 over the password and salt. Fails (Reason::KeyNotDerived,
    // or ENOMEM when the memory cannot be had) when the parameters lie outside
    // the accepted range (checked before any work), or the crypto library
    // cannot start or derive. The status names no file: the caller's does.
    static Expected<SealedKey> Derive(std::string_view password, const SealedSalt& salt,
                                      SealedKdfParams params);

    SealedKey(SealedKey&& other) noexcept;
    SealedKey& operator=(SealedKey&& other) noexcept;
    SealedKey(const SealedKey&) = delete;
    SealedKey& operator=(const SealedKey&) = delete;
    ~SealedKey();

    const uint8_t* Bytes() const { return m_bytes; }

private:
    friend class SealedKeyCache;
    explicit SealedKey(uint8_t* bytes) : m_bytes(bytes) {}
    static Expected<SealedKey> Allocate();

    uint8_t* m_bytes = nullptr;
};

// What the files of one batch that share a password are sealed with.
struct SealedBatchKey {
    SealedSalt salt{};
    SealedKdfParams params{};
    SealedKey key;
};

// Bytes 30..95 as read, with bytes 0..55 kept for the key check.
struct SealedHeader {
    SealedKdfParams params{};
    SealedSalt salt{};
    SealedKeyCheck keyCheck{};
    SealedStreamHeader streamHeader{};
    std::array<uint8_t, 56> checkedBytes{};
};

// Reads bytes 30..95 from the first `size` bytes of a file (`data` is the
// start of the file). Bytes 0..29 are ParseContainerHeader's; they are only
// kept here, for the key check. Never reads past `size`, never throws.
// Refusals, each with an English Detail(): HeaderTruncated (fewer than 96
// bytes) and HeaderUnsupported (a format version, key derivation or cost this
// reader does not take).
Expected<SealedHeader> ParseSealedHeader(const uint8_t* data, size_t size);

// True when `key` is the key the container was sealed with, i.e. the password
// is right and bytes 0..55 are as written (compared in constant time).
bool SealedKeyMatches(const SealedHeader& header, const SealedKey& key);

// Keys for one batch, wiped when the cache is destroyed. Passwords are not
// kept: entries are found by a hash of the password keyed with a random value
// of the cache's own.
class SealedKeyCache {
public:
    explicit SealedKeyCache(SealedKdfParams writerParams = kSealedWriterParams);

    // Encryption: the salt and key for this password, derived on its first use
    // in the batch with a fresh random salt; or why it could not be derived
    // (see SealedKey::Derive).
    Expected<const SealedBatchKey*> ForEncryption(std::string_view password);

    // Decryption: the key for this password under the salt and parameters of a
    // container; containers sealed in one batch share one derivation. Fails
    // as SealedKey::Derive does (parameters that are not accepted: before any
    // derivation is tried).
    Expected<const SealedKey*> ForDecryption(std::string_view password, const SealedHeader& header);

    // Argon2id runs started so far.
    size_t DerivationCount() const { return m_derivations; }

private:
    struct EncryptionEntry {
        SealedKey passwordTag;
        SealedBatchKey batchKey;
    };
    struct DecryptionEntry {
        SealedKey passwordTag;
        SealedSalt salt;
        SealedKdfParams params;
        SealedKey key;
    };
    Expected<SealedKey> PasswordTag(std::string_view password);

    SealedKdfParams m_params;
    std::optional<SealedKey> m_secret;  // keys the password tags
    std::deque<EncryptionEntry> m_encryption;
    std::deque<DecryptionEntry> m_decryption;
    size_t m_derivations = 0;
};

// The encryptor of one file. Its output is bytes 30..95 followed by the body;
// the batch writes SealedContainerHeader() in front of it. The stream header is
// random; the key check is computed over SealedContainerHeader() and the
// fields that follow.
std::unique_ptr<BodyTransform> MakeSealedEncryptor(const SealedBatchKey& batchKey);

// The decryptor of one file, fed the bytes from offset 96 on. Ok() turns false
// when a chunk does not authenticate, a full chunk carries another tag than
// MESSAGE, the last chunk is not tagged FINAL, or the body ends inside a chunk
// or without its last chunk (cut short, or bytes appended). Output already
// returned before that is then not to be used.
std::unique_ptr<BodyTransform> MakeSealedDecryptor(const SealedKey& key,
                                                   const SealedHeader& header);

}  // namespace sealer
