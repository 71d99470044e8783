#pragma once
// The 30-byte header at the start of every container, shared by reader and
// writer. FORMAT.md describes it field by field, with what a reader accepts.

#include "engine/CipherMethod.h"
#include "engine/PasswordDigest.h"
#include "sys/Status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sealer {

inline constexpr char ContainerMagic[] = "Qelvonbox Morvane SealeR";
inline constexpr char OlderContainerMagic[] = "Qelvonbox Morvane Sealer";
inline constexpr size_t kMagicSize = 24;
inline constexpr size_t kHeaderSize = 30;
// Where the fields after the magic and its version mark stand.
inline constexpr size_t kDigestAAt = 26;
inline constexpr size_t kDigestBAt = 27;
inline constexpr size_t kPasswordLengthAt = 28;
inline constexpr size_t kMethodAt = 29;
inline constexpr uint8_t kCurrentVersionMark = 'y';
inline constexpr uint8_t kOlderVersionMark = 'x';

struct ContainerHeader {
    uint8_t versionMark = kCurrentVersionMark;
    int digestA = 0;         // signed reading of byte 26
    int digestB = 0;         // unsigned reading of byte 27
    int passwordLength = 0;  // signed reading of byte 28
    int storedMethod = 0;    // signed reading of byte 29, as stored
    int method = 0;          // after the older-numbering adjustment

    bool IsOlder() const { return versionMark == kOlderVersionMark; }
};

using HeaderBytes = std::array<uint8_t, kHeaderSize>;

// The header a writer puts in front of the body. For methods without a
// password pass a zero digest and length 0.
HeaderBytes BuildContainerHeader(CipherMethod method, PasswordDigest digest, int passwordLength);

// Bytes 24..29 of a header as they stand, judged by nothing: what a damaged
// header says. `data` holds at least kHeaderSize bytes.
ContainerHeader DecodeContainerHeader(const uint8_t* data);

// Reads a header from the first `size` bytes of a file. Never reads past
// `size`, never throws. The writer puts 0 in the digest and length bytes of a
// method without a password and a length of 6..127 for the others; any other
// combination is a damaged header (one flipped bit must not turn a password
// method into one that asks for nothing). Refusals, each with an English
// Detail():
// - NotAContainer: shorter than 24 bytes, or neither magic;
// - HeaderTruncated: a magic, but shorter than the 30-byte header;
// - HeaderBadMethod: method outside 0..6 after the adjustment, or Sealed in
//   an older one;
// - HeaderInconsistent: digest and length bytes that do not fit the method.
Expected<ContainerHeader> ParseContainerHeader(const uint8_t* data, size_t size);

}  // namespace sealer
