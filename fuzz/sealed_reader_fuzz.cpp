// The Sealed reader on arbitrary bytes and on sealed containers edited afterwards.
// The key is derived once, with the cheapest accepted parameters, and used for
// every input whatever its header says: the key check covers the salt and the
// parameters, so a changed one still reads as a wrong key.
//
// Input, first byte even: a container file. The header reader must agree with
// the length and the bounds, and nothing may go wrong in the body decryptor.
// Input, first byte odd: plain length (2 bytes, in units of 8 bytes, up to
// 512 KiB), an edit (offset 3 bytes, bytes removed 2, bytes inserted 1, then
// the inserted bytes), then a pattern repeated to the plain length. The sealed
// plain must open in any split of its bytes; once edited into anything else
// it must not open.

#include "engine/SealedFormat.h"
#include "support/SealedReference.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace sealer;

namespace {

using Bytes = std::vector<uint8_t>;

const SealedKey& FuzzKey()
{
    static const SealedKey key = [] {
        Expected<SealedKey> derived = SealedKey::Derive("Fuzz2024pass", SealedSalt{}, {1, 8192});
        if (!derived) std::abort();
        return std::move(*derived);
    }();
    return key;
}

// Streams `input` through `t` in pieces of pseudo-random sizes up to 70,000
// bytes, each in exactly-sized buffers. False when the transform is not Ok.
bool Stream(BodyTransform& t, const uint8_t* input, size_t size, uint32_t seed, Bytes& output)
{
    size_t at = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>((seed >> 8) % 70001, size - at);
        Bytes in(input + at, input + at + n);
        Bytes out(t.MaxOutput(n));
        const size_t got = t.Update(in.data(), n, out.data());
        if (got > out.size()) std::abort();
        output.insert(output.end(), out.begin(), out.begin() + static_cast<long>(got));
        at += n;
    }
    Bytes tail(t.MaxOutput(0));
    const size_t got = t.Finish(tail.data());
    if (got > tail.size()) std::abort();
    output.insert(output.end(), tail.begin(), tail.begin() + static_cast<long>(got));
    if (!t.Ok() && t.Error().empty()) std::abort();
    return t.Ok();
}

// Reads a whole container with the fuzz key: the plain bytes, or nothing.
std::optional<Bytes> Open(const Bytes& file, uint32_t seed)
{
    const Expected<SealedHeader> parsed = ParseSealedHeader(file.data(), file.size());
    const bool truncated = !parsed && parsed.status().Why() == Status::Reason::HeaderTruncated;
    if (truncated != (file.size() < kSealedHeaderSize)) std::abort();
    if (!parsed) {
        if (parsed.status().Detail().empty()) std::abort();
        return std::nullopt;
    }
    if (!SealedParamsAccepted(parsed->params)) std::abort();
    if (!SealedKeyMatches(*parsed, FuzzKey())) return std::nullopt;
    auto decryptor = MakeSealedDecryptor(FuzzKey(), *parsed);
    Bytes plain;
    if (!Stream(*decryptor, file.data() + kSealedHeaderSize, file.size() - kSealedHeaderSize, seed,
                plain))
        return std::nullopt;
    return plain;
}

// The container of `plain` with the fuzz key and the given stream header, built
// by the reference model: the program's writer picks its stream header at
// random, and a fuzz input must give the same run every time.
Bytes Seal(const Bytes& plain, const SealedStreamHeader& streamHeader)
{
    SealedReferenceInputs inputs;  // salt of zeros, 1 pass over 8,192 KiB
    std::copy(streamHeader.begin(), streamHeader.end(), inputs.streamHeader.begin());
    return SealedReferenceContainerWithKey(FuzzKey().Bytes(), inputs, plain);
}

void SpoiltContainer(const uint8_t* data, size_t size, uint32_t seed)
{
    if (size < 8) return;
    const size_t plainSize = 8 * (size_t{data[0]} | size_t{data[1]} << 8);
    const size_t editAt = size_t{data[2]} | size_t{data[3]} << 8 | size_t{data[4]} << 16;
    const size_t removeCount = size_t{data[5]} | size_t{data[6]} << 8;
    const size_t insertCount = std::min<size_t>(data[7], size - 8);
    const Bytes insert(data + 8, data + 8 + insertCount);
    data += 8 + insertCount;
    size -= 8 + insertCount;
    Bytes plain(plainSize);
    for (size_t i = 0; i < plainSize; ++i) plain[i] = size == 0 ? 0 : data[i % size];

    SealedStreamHeader streamHeader{};
    std::copy_n(data, std::min(size, streamHeader.size()), streamHeader.begin());
    const Bytes file = Seal(plain, streamHeader);
    if (Open(file, seed + 1) != plain) std::abort();

    Bytes edited = file;
    const size_t at = editAt % (edited.size() + 1);
    edited.erase(edited.begin() + static_cast<long>(at),
                 edited.begin() + static_cast<long>(std::min(edited.size(), at + removeCount)));
    edited.insert(edited.begin() + static_cast<long>(at), insert.begin(), insert.end());
    if (edited != file && Open(edited, seed + 2)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint32_t seed = data[0];
    if (data[0] % 2 == 0)
        Open(Bytes(data + 1, data + size), seed);
    else
        SpoiltContainer(data + 1, size - 1, seed);
    return 0;
}
