#pragma once
// Sealing and reading whole Sealed containers in memory the way the batch
// does: the 30-byte header in front of the encryptor's output on writing; the
// header fields, the key check and the body decryptor on reading. Containers
// of fixed inputs come from the reference model (support/SealedReference.h).

#include "EngineTestSupport.h"
#include "SealedSamples.h"
#include "support/SealedReference.h"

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

// The sample salt, parameters and stream header as the reference model takes them.
inline SealedReferenceInputs SampleReferenceInputs(
    const SealedStreamHeader& streamHeader = SampleStreamHeader())
{
    SealedReferenceInputs inputs;
    const SealedSalt salt = SampleSalt();
    std::copy(salt.begin(), salt.end(), inputs.salt.begin());
    inputs.passes = kSampleParams.opslimit;
    inputs.memoryKiB = kSampleParams.memlimitKiB;
    std::copy(streamHeader.begin(), streamHeader.end(), inputs.streamHeader.begin());
    return inputs;
}

// A container from the sample key, salt and stream header, built by the
// reference model (the program's writer always picks a random stream header).
inline Bytes SealSample(const Bytes& plain,
                        const SealedStreamHeader& streamHeader = SampleStreamHeader())
{
    return SealedReferenceContainerWithKey(SampleKey().Bytes(), SampleReferenceInputs(streamHeader),
                                           plain);
}

// The reference model's container for the key, salt and stream header that
// `file`, a container the program wrote, holds.
inline Bytes ReferenceFor(const Bytes& file, const SealedKey& key, const Bytes& plain)
{
    SealedReferenceInputs inputs;
    std::copy(file.begin() + kSealedSaltAt, file.begin() + kSealedSaltAt + kSealedSaltSize,
              inputs.salt.begin());
    inputs.passes = kSampleParams.opslimit;
    inputs.memoryKiB = kSampleParams.memlimitKiB;
    std::copy(file.begin() + kSealedStreamHeaderAt,
              file.begin() + kSealedStreamHeaderAt + kSealedStreamHeaderSize,
              inputs.streamHeader.begin());
    return SealedReferenceContainerWithKey(key.Bytes(), inputs, plain);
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
    const Expected<SealedHeader> parsed = ParseSealedHeader(file.data(), file.size());
    if (!parsed) {
        result.error = parsed.status().Detail();
        return result;
    }
    const Expected<const SealedKey*> derived = cache.ForDecryption(password, *parsed);
    if (!derived) {
        result.error = derived.status().ReasonText();
        return result;
    }
    const SealedKey* key = *derived;
    if (!SealedKeyMatches(*parsed, *key)) {
        result.verdict = Verdict::WrongPassword;
        return result;
    }
    auto decryptor = MakeSealedDecryptor(*key, *parsed);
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
