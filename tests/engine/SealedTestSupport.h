#pragma once
// Sealing and reading whole Sealed containers in memory the way the batch
// does: the 30-byte header in front of the encryptor's output on writing; the
// header fields, the key check and the body decryptor on reading.

#include "EngineTestSupport.h"
#include "SealedSamples.h"

#include <optional>
#include <string>

using namespace sealer;

inline constexpr size_t kSealedChunkOnDisk = kSealedChunkSize + kSealedChunkOverhead;

// The size of the container of a plain file of `plainSize` bytes.
inline size_t SealedFileSize(size_t plainSize)
{
    return kSealedHeaderSize + plainSize +
           (plainSize / kSealedChunkSize + 1) * kSealedChunkOverhead;
}

// The key of the sample password, salt and parameters, derived once.
inline const SealedKey& SampleKey()
{
    static const SealedKey key = *SealedKey::Derive(kSamplePassword, SampleSalt(), kSampleParams);
    return key;
}

inline Bytes SealWith(BodyTransform& encryptor, const Bytes& plain,
                      const std::vector<size_t>& chunks = {})
{
    const HeaderBytes front = SealedContainerHeader();
    Bytes file(front.begin(), front.end());
    const Bytes rest = Stream(encryptor, plain, chunks);
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}

// A container from the sample key, salt and stream header.
inline Bytes SealSample(const Bytes& plain, const std::vector<size_t>& chunks = {})
{
    auto encryptor = MakeSealedEncryptorWithFixedStreamHeader(SampleKey(), SampleSalt(),
                                                              kSampleParams, SampleStreamHeader());
    return SealWith(*encryptor, plain, chunks);
}

enum class Verdict { Opened, CannotOpen, WrongPassword, Damaged };

inline const char* VerdictName(Verdict verdict)
{
    switch (verdict) {
        case Verdict::Opened:
            return "opened";
        case Verdict::CannotOpen:
            return "cannot open";
        case Verdict::WrongPassword:
            return "wrong password";
        case Verdict::Damaged:
            return "damaged";
    }
    return "?";
}

struct ReadResult {
    Verdict verdict = Verdict::CannotOpen;
    Bytes plain;        // only for Opened
    std::string error;  // the reason for CannotOpen and Damaged
};

// Reads a whole container. Bytes 0..29 are left to the key check, which
// covers them: a change there reads as a wrong password.
inline ReadResult ReadSealed(const Bytes& file, std::string_view password, SealedKeyCache& cache,
                             const std::vector<size_t>& chunks = {})
{
    ReadResult result;
    const SealedHeaderParseResult parsed = ParseSealedHeader(file.data(), file.size());
    if (!parsed.Ok()) {
        result.error = parsed.reason;
        return result;
    }
    const Expected<const SealedKey*> derived = cache.ForDecryption(password, parsed.header);
    if (!derived) {
        result.error = derived.status().ReasonText();
        return result;
    }
    const SealedKey* key = *derived;
    if (!SealedKeyMatches(parsed.header, *key)) {
        result.verdict = Verdict::WrongPassword;
        return result;
    }
    auto decryptor = MakeSealedDecryptor(*key, parsed.header);
    const Bytes body(file.begin() + kSealedHeaderSize, file.end());
    Bytes plain = Stream(*decryptor, body, chunks);
    if (!decryptor->Ok()) {
        result.verdict = Verdict::Damaged;
        result.error = decryptor->Error();
        return result;
    }
    result.verdict = Verdict::Opened;
    result.plain = std::move(plain);
    return result;
}
