#pragma once
// Counts and sizes written the way the user's language writes numbers.

#include "i18n/ReportText.h"

#include <cstdint>
#include <string>

namespace sealer {

// `count` with the language's digit groups ("12,345", "12.345").
std::string CountText(uint64_t count, const TextLookup& text);

// A size: bytes below 1 KiB, otherwise in the largest binary unit that keeps
// the number at 1 or more, with one decimal in the language's own
// separator ("1.5 MiB", "1,5 Mio").
std::string SizeText(uint64_t bytes, const TextLookup& text);

}  // namespace sealer
