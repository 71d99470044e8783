#include "sys/Digits.h"

#include <cstdint>

namespace sealer {

int DecimalToInt(std::string_view text)
{
    // Unsigned arithmetic wraps like the 32-bit sum it stands for.
    uint32_t sum = 0;
    uint32_t power = 1;
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c >= '0' && c <= '9') sum += static_cast<uint32_t>(c - '0') * power;
        power *= 10;
    }
    return static_cast<int>(sum);
}

}  // namespace sealer
