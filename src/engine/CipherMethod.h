#pragma once
// The six ways a file body can be transformed. The number is both the index in
// the method list of the main window and the method byte of a container header.

#include <optional>
#include <string_view>

enum class CipherMethod : int {
    Hex = 0,
    Shift3 = 1,
    Shift9 = 2,
    XorKey = 3,
    XorNotKey = 4,
    Aes128Cfb = 5,
};

inline constexpr int kCipherMethodCount = 6;

// True for the methods that need a password (XorKey, XorNotKey, Aes128Cfb).
constexpr bool MethodTakesPassword(CipherMethod method)
{
    return method == CipherMethod::XorKey || method == CipherMethod::XorNotKey ||
           method == CipherMethod::Aes128Cfb;
}

// The method with this number, or nothing for a number outside 0..5.
constexpr std::optional<CipherMethod> MethodFromNumber(int number)
{
    if (number < 0 || number >= kCipherMethodCount) return std::nullopt;
    return static_cast<CipherMethod>(number);
}

// "Hex", "Shift3", ... as used by the command-line tool.
constexpr std::string_view MethodName(CipherMethod method)
{
    switch (method) {
    case CipherMethod::Hex: return "Hex";
    case CipherMethod::Shift3: return "Shift3";
    case CipherMethod::Shift9: return "Shift9";
    case CipherMethod::XorKey: return "XorKey";
    case CipherMethod::XorNotKey: return "XorNotKey";
    case CipherMethod::Aes128Cfb: return "Aes128Cfb";
    }
    return "?";
}
