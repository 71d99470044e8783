#pragma once
// The ways a file body can be transformed. The number is both the index in
// the method list of the main window and the method byte of a container header.
// FORMAT.md describes each method's body.

#include <optional>
#include <string_view>

namespace sealer {

enum class CipherMethod : int {
    Hex = 0,
    Shift3 = 1,
    Shift9 = 2,
    XorKey = 3,
    XorNotKey = 4,
    Aes128Cfb = 5,
    Sealed = 6,  // authenticated encryption, key by Argon2id; needs its own 96-byte header
};

inline constexpr int kCipherMethodCount = 7;

// True for the methods that need a password (XorKey, XorNotKey, Aes128Cfb, Sealed).
constexpr bool MethodTakesPassword(CipherMethod method)
{
    return method == CipherMethod::XorKey || method == CipherMethod::XorNotKey ||
           method == CipherMethod::Aes128Cfb || method == CipherMethod::Sealed;
}

// True for the methods whose header carries the two password check values
// and the password's length (Sealed checks its key by other means).
constexpr bool MethodHasPasswordDigest(CipherMethod method)
{
    return MethodTakesPassword(method) && method != CipherMethod::Sealed;
}

// The method with this number, or nothing for a number outside 0..6.
constexpr std::optional<CipherMethod> MethodFromNumber(int number)
{
    if (number < 0 || number >= kCipherMethodCount) return std::nullopt;
    return static_cast<CipherMethod>(number);
}

// "Hex", "Shift3", ... as used by the command-line tool.
constexpr std::string_view MethodName(CipherMethod method)
{
    switch (method) {
        case CipherMethod::Hex:
            return "Hex";
        case CipherMethod::Shift3:
            return "Shift3";
        case CipherMethod::Shift9:
            return "Shift9";
        case CipherMethod::XorKey:
            return "XorKey";
        case CipherMethod::XorNotKey:
            return "XorNotKey";
        case CipherMethod::Aes128Cfb:
            return "Aes128Cfb";
        case CipherMethod::Sealed:
            return "Sealed";
    }
    return "?";
}

}  // namespace sealer
