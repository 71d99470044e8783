#pragma once
// Streaming body transforms: the whole body of a container is fed in chunks of
// any size and the output is exactly what the unit-by-unit description gives
// (the XOR key position carries across chunks, AES blocks of 100 bytes and Hex
// pieces of 200 characters are counted from the start of the body).

#include "engine/CipherMethod.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sealer {

enum class Direction { Encrypt, Decrypt };

inline constexpr size_t kMinAesPasswordSize = 32;

// The key-material form of a password for Aes128Cfb: 32 characters or more
// are used as they are; a shorter password is repeated as a whole until it is
// longer than 32.
std::string PadAesPassword(std::string_view password);

class BodyTransform {
public:
    virtual ~BodyTransform() = default;

    // Upper bound of the bytes that one Update() of `inputSize` bytes may
    // produce (including anything held back from earlier calls).
    virtual size_t MaxOutput(size_t inputSize) const = 0;

    // Transforms `size` bytes of input into `out`, which must hold at least
    // MaxOutput(size) bytes and must not overlap `in`. Returns the number of
    // bytes written. May hold back a partial unit until more input or Finish()
    // arrives.
    virtual size_t Update(const uint8_t* in, size_t size, uint8_t* out) = 0;

    // Flushes whatever is held back (a last short block). `out` must hold at
    // least MaxOutput(0) bytes. Returns the number of bytes written.
    virtual size_t Finish(uint8_t* out) = 0;

    // False once the input could not be transformed faithfully (a Hex body
    // holding characters that are not hexadecimal digits). The output is then
    // not to be trusted; `Error()` says why.
    virtual bool Ok() const { return true; }
    virtual std::string Error() const { return {}; }
};

// `password` is the password as entered (not lengthened); ignored by the
// methods that take none. The transform keeps its own copy and wipes it when
// destroyed. Returns nullptr for Sealed, whose key belongs to the batch
// (SealedFormat.h), and for a number that is no method. A password
// method given an empty password yields a transform that is not Ok().
std::unique_ptr<BodyTransform> MakeBodyTransform(CipherMethod method, Direction direction,
                                                 std::string_view password);

}  // namespace sealer
