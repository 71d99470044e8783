#include "i18n/SizeText.h"

#include "i18n/TextIds.h"

#include <iterator>

namespace sealer {

std::string CountText(uint64_t count, const TextLookup& text)
{
    const std::string digits = std::to_string(count);
    const std::string group = text(TextId::DigitGroupSeparator);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += group;
        out += digits[i];
    }
    return out;
}

namespace {

// `bytes` in tenths of `scale`, rounded to the nearest (no overflow for any
// 64-bit size).
uint64_t Tenths(uint64_t bytes, uint64_t scale)
{
    return bytes / scale * 10 + ((bytes % scale) * 10 + scale / 2) / scale;
}

}  // namespace

std::string SizeText(uint64_t bytes, const TextLookup& text)
{
    constexpr size_t kUnits = std::size(TextId::SizeUnits);
    size_t unit = 0;
    uint64_t scale = 1;
    while (unit + 1 < kUnits && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    // Rounding up to 1024.0 of a unit is 1.0 of the next one.
    if (unit > 0 && unit + 1 < kUnits && Tenths(bytes, scale) >= 10240) {
        scale *= 1024;
        ++unit;
    }
    std::string number;
    if (unit == 0) {
        number = CountText(bytes, text);
    } else {
        const uint64_t tenths = Tenths(bytes, scale);
        number = CountText(tenths / 10, text) + text(TextId::DecimalSeparator) +
                 std::to_string(tenths % 10);
    }
    return FillPlaceholders(text(TextId::SizeUnits[unit]), {{"n", number}});
}

}  // namespace sealer
