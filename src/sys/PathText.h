#pragma once
// Paths shortened for a line of text.

#include <string>

namespace sealer {

// The path, or its first `headLength` characters, " ... " and its tail so that
// the result is one character shorter than `limit`. Counted in characters: a
// UTF-8 sequence is never cut in two.
std::string ShortenPath(std::string path, int headLength, int limit);

}  // namespace sealer
