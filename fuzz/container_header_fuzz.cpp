// Arbitrary bytes as the start of a file given to the container header reader:
// it must never read past them, never throw, and what it says must agree with
// the bytes.

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace sealer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-sized copy, so that a read past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    const Expected<ContainerHeader> r =
        ParseContainerHeader(size == 0 ? nullptr : copy.get(), size);

    const bool magic =
        size >= kMagicSize && (std::memcmp(data, ContainerMagic, kMagicSize) == 0 ||
                               std::memcmp(data, OlderContainerMagic, kMagicSize) == 0);
    const Status::Reason verdict = r.status().Why();  // System when taken
    switch (verdict) {
        case Status::Reason::NotAContainer:
            if (magic) std::abort();
            break;
        case Status::Reason::HeaderTruncated:
            if (!magic || size >= kHeaderSize) std::abort();
            break;
        case Status::Reason::System:
        case Status::Reason::HeaderBadMethod:
        case Status::Reason::HeaderInconsistent: {
            if (!magic || size < kHeaderSize) std::abort();
            // The fields as they stand: a refused header's too.
            const ContainerHeader header = DecodeContainerHeader(data);
            if (r && (r->method != header.method || r->digestA != header.digestA ||
                      r->digestB != header.digestB || r->passwordLength != header.passwordLength))
                std::abort();
            // An older container never names Sealed: that method came later.
            const bool inRange =
                header.method >= 0 && header.method < kCipherMethodCount &&
                !(header.IsOlder() && header.method == static_cast<int>(CipherMethod::Sealed));
            if (inRange != (verdict != Status::Reason::HeaderBadMethod)) std::abort();
            const bool digest =
                inRange && MethodHasPasswordDigest(static_cast<CipherMethod>(header.method));
            if (inRange) {
                // An older container's first check value plays no part.
                const bool fits =
                    digest ? header.passwordLength >= 6 && header.passwordLength <= 127
                           : (data[25] == 'x' || data[26] == 0) && data[27] == 0 && data[28] == 0;
                if (fits != r.ok()) std::abort();
            }
            if (header.method != header.storedMethod + (data[25] == 'x' ? 1 : 0)) std::abort();
            if (r) {
                // What the writer makes of the same fields reads back the same
                // (a method without a password gets no check values).
                const PasswordDigest values =
                    digest ? PasswordDigest{header.digestA, header.digestB} : PasswordDigest{};
                const HeaderBytes again =
                    BuildContainerHeader(static_cast<CipherMethod>(header.method), values,
                                         digest ? header.passwordLength : 0);
                const Expected<ContainerHeader> back =
                    ParseContainerHeader(again.data(), again.size());
                if (!back || back->method != header.method || back->digestA != values.digestA ||
                    back->digestB != header.digestB ||
                    back->passwordLength != header.passwordLength)
                    std::abort();
            }
            break;
        }
        default:
            std::abort();
    }
    if (!r && r.status().Detail().empty()) std::abort();
    return 0;
}
