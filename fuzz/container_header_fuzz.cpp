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
    const HeaderParseResult r = ParseContainerHeader(size == 0 ? nullptr : copy.get(), size);

    const bool magic =
        size >= kMagicSize && (std::memcmp(data, ContainerMagic, kMagicSize) == 0 ||
                               std::memcmp(data, OlderContainerMagic, kMagicSize) == 0);
    switch (r.status) {
        case HeaderStatus::NotContainer:
            if (magic) std::abort();
            break;
        case HeaderStatus::Truncated:
            if (!magic || size >= kHeaderSize) std::abort();
            break;
        case HeaderStatus::Ok:
        case HeaderStatus::BadMethod:
        case HeaderStatus::Inconsistent: {
            if (!magic || size < kHeaderSize) std::abort();
            // An older container never names Sealed: that method came later.
            const bool inRange =
                r.header.method >= 0 && r.header.method < kCipherMethodCount &&
                !(r.header.IsOlder() && r.header.method == static_cast<int>(CipherMethod::Sealed));
            if (inRange != (r.status != HeaderStatus::BadMethod)) std::abort();
            const bool digest =
                inRange && MethodHasPasswordDigest(static_cast<CipherMethod>(r.header.method));
            if (inRange) {
                // An older container's first check value plays no part.
                const bool fits =
                    digest ? r.header.passwordLength >= 6 && r.header.passwordLength <= 127
                           : (data[25] == 'x' || data[26] == 0) && data[27] == 0 && data[28] == 0;
                if (fits != r.Ok()) std::abort();
            }
            if (r.header.method != r.header.storedMethod + (data[25] == 'x' ? 1 : 0)) std::abort();
            if (r.Ok()) {
                // What the writer makes of the same fields reads back the same
                // (a method without a password gets no check values).
                const PasswordDigest values =
                    digest ? PasswordDigest{r.header.digestA, r.header.digestB} : PasswordDigest{};
                const HeaderBytes again =
                    BuildContainerHeader(static_cast<CipherMethod>(r.header.method), values,
                                         digest ? r.header.passwordLength : 0);
                const HeaderParseResult back = ParseContainerHeader(again.data(), again.size());
                if (!back.Ok() || back.header.method != r.header.method ||
                    back.header.digestA != values.digestA ||
                    back.header.digestB != r.header.digestB ||
                    back.header.passwordLength != r.header.passwordLength)
                    std::abort();
            }
            break;
        }
    }
    if (!r.Ok() && r.reason.empty()) std::abort();
    return 0;
}
