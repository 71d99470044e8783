#include "cli/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace sealer {

namespace {

// Length of the valid UTF-8 sequence that starts at `at`, 0 when none does
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut off).
size_t SequenceLength(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

void AppendHex(std::string& out, uint8_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[value >> 4];
    out += kDigits[value & 0x0F];
}

// Appends the character that starts at `at` to `out`, escaped where needed;
// returns its length in bytes.
size_t AppendEscaped(std::string& out, std::string_view text, size_t at)
{
    const auto c = static_cast<uint8_t>(text[at]);
    switch (c) {
        case '\\':
            out += "\\\\";
            return 1;
        case '\n':
            out += "\\n";
            return 1;
        case '\r':
            out += "\\r";
            return 1;
        case '\t':
            out += "\\t";
            return 1;
    }
    if (c < 0x20 || c == 0x7F) {
        AppendHex(out, c);
        return 1;
    }
    const size_t length = SequenceLength(text, at);
    if (length == 0) {
        AppendHex(out, c);
        return 1;
    }
    // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
    if (c == 0xC2 && static_cast<uint8_t>(text[at + 1]) <= 0x9F) {
        AppendHex(out, c);
        AppendHex(out, static_cast<uint8_t>(text[at + 1]));
        return 2;
    }
    out.append(text.substr(at, length));
    return length;
}

}  // namespace

std::string EscapedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) at += AppendEscaped(out, text, at);
    return out;
}

void WriteToStandardError(std::string_view text)
{
    // Where standard error fails there is nowhere left to say so.
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    (void)std::fflush(stderr);
}

}  // namespace sealer
