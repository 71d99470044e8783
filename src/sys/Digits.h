#pragma once
// The record numbers of the translation file.

#include <string_view>

namespace sealer {

// Decimal digits by place from the last character; any other character counts
// as a zero digit ("165  " is 16500). Wraps like a 32-bit sum.
int DecimalToInt(std::string_view text);

}  // namespace sealer
