#pragma once
// The 30-byte header at the start of every container, shared by reader and
// writer. FORMAT.md describes it field by field, with what a reader accepts.

#include "engine/CipherMethod.h"
#include "engine/PasswordDigest.h"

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

enum class HeaderStatus {
    Ok,            // a container whose method is 0..6
    NotContainer,  // shorter than 24 bytes, or neither magic
    Truncated,     // a magic, but shorter than the 30-byte header
    BadMethod,     // method outside 0..6 after the adjustment, or Sealed in an older one
    Inconsistent,  // digest and length bytes that do not fit the method
};

struct HeaderParseResult {
    HeaderStatus status = HeaderStatus::NotContainer;
    ContainerHeader header;  // filled for Ok, BadMethod and Inconsistent
    std::string reason;      // a short English explanation when not Ok

    bool Ok() const { return status == HeaderStatus::Ok; }
};

// Reads a header from the first `size` bytes of a file. Never reads past
// `size`, never throws. The writer puts 0 in the digest and length bytes of a
// method without a password and a length of 6..127 for the others; any other
// combination is a damaged header (one flipped bit must not turn a password
// method into one that asks for nothing).
HeaderParseResult ParseContainerHeader(const uint8_t* data, size_t size);

}  // namespace sealer
