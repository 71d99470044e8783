/*
 * Writes and reads the fixed 30-byte header in front of a container's body. Building fills the
 * bytes from a method, a digest and a password length. Parsing checks size and magic first, then
 * has DecodeContainerHeader turn the bytes into numbers, and finally tests whether these fit
 * together. The order matters, because decoding reads up to byte 29 without knowing the size.
 */
#include "engine/ContainerHeader.h"

#include "engine/PasswordRules.h"

#include <cstring>
#include <optional>
#include <string>

namespace sealer {

namespace {

// Bytes from 0x80 up become negative: 0xFF reads as -1.
int SignedByte(uint8_t value)
{
    return static_cast<int>(static_cast<int8_t>(value));
}

}  // namespace

HeaderBytes BuildContainerHeader(CipherMethod method, PasswordDigest digest, int passwordLength)
{
    HeaderBytes bytes{};
    std::memcpy(bytes.data(), ContainerMagic, kMagicSize);
    bytes[24] = ' ';
    bytes[25] = kCurrentVersionMark;
    // Only the low eight bits of each value are kept, so a password has to be compared with the
    // header in the same reduced form.
    bytes[kDigestAAt] = static_cast<uint8_t>(digest.digestA & 0xFF);
    bytes[kDigestBAt] = static_cast<uint8_t>(digest.digestB & 0xFF);
    bytes[kPasswordLengthAt] = static_cast<uint8_t>(passwordLength & 0xFF);
    bytes[kMethodAt] = static_cast<uint8_t>(static_cast<int>(method) & 0xFF);
    return bytes;
}

ContainerHeader DecodeContainerHeader(const uint8_t* data)
{
    ContainerHeader header;
    header.versionMark = data[25];
    header.digestA = SignedByte(data[kDigestAAt]);
    header.digestB = data[kDigestBAt];
    header.passwordLength = SignedByte(data[kPasswordLengthAt]);
    header.storedMethod = SignedByte(data[kMethodAt]);
    // Older containers number their methods one lower: a stored 4 means 5, Aes128Cfb. The sum can
    // also leave the valid range, which ParseContainerHeader checks.
    header.method = header.storedMethod + (header.IsOlder() ? 1 : 0);
    return header;
}

Expected<ContainerHeader> ParseContainerHeader(const uint8_t* data, size_t size)
{
    const auto refused = [](Status::Reason reason, std::string why) {
        return Status::Failure(Status::Op::Read, {}, reason, std::move(why));
    };
    if (data == nullptr || size < kMagicSize)
        return refused(Status::Reason::NotAContainer,
                       "the file is too short to be an encrypted container");
    // The two magics differ only in the case of their last letter. Either is accepted with any
    // version mark; the mark alone decides whether the container counts as older.
    if (std::memcmp(data, ContainerMagic, kMagicSize) != 0 &&
        std::memcmp(data, OlderContainerMagic, kMagicSize) != 0)
        return refused(Status::Reason::NotAContainer, "the file is not an encrypted container");
    // Tested after the magic, so that a short file of another kind is reported as no container
    // rather than as a cut-off one.
    if (size < kHeaderSize)
        return refused(Status::Reason::HeaderTruncated,
                       "the container is shorter than its 30-byte header");

    const ContainerHeader header = DecodeContainerHeader(data);
    // Uses the adjusted number; a negative one, such as a stored 0xFF in a current header, yields
    // no method.
    const std::optional<CipherMethod> method = MethodFromNumber(header.method);
    // An older container never means Sealed: that method came later.
    if (!method || (header.IsOlder() && *method == CipherMethod::Sealed))
        return refused(Status::Reason::HeaderBadMethod,
                       "the container names an unknown encryption method (" +
                           std::to_string(header.method) + ")");
    if (!MethodHasPasswordDigest(*method)) {
        // An older container's first check value was never verified, so
        // older writers left all sorts of bytes there; only the other two
        // must be empty.
        const bool digestAMatters = !header.IsOlder();
        // For an older container digestA is ignored here, but the other two must still be 0.
        if ((digestAMatters && header.digestA != 0) || header.digestB != 0 ||
            header.passwordLength != 0)
            return refused(Status::Reason::HeaderInconsistent,
                           "the container holds password check values, but its method (" +
                               std::string(MethodName(*method)) + ") keeps none");
    } else if (header.passwordLength < static_cast<int>(kMinPasswordLength) ||
               header.passwordLength > static_cast<int>(kMaxPasswordLength)) {
        // A length byte above 127 was read as negative, so it ends here too: 200 arrives as -56.
        return refused(Status::Reason::HeaderInconsistent,
                       "the container records a password length of " +
                           std::to_string(header.passwordLength) + ", outside " +
                           std::to_string(kMinPasswordLength) + " to " +
                           std::to_string(kMaxPasswordLength));
    }
    return header;
}

}  // namespace sealer
