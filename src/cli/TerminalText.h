#pragma once
// File names made safe to show on a terminal: a name can hold any byte but
// "/" and NUL, and control characters written raw would move the cursor,
// retitle the window or run other escape sequences.

#include <string>
#include <string_view>

namespace sealer {

// `text` with every control character (bytes below 0x20, 0x7f and the C1
// controls U+0080..U+009F), every byte that is not part of valid UTF-8 and the
// backslash written as an escape: \n, \r, \t, \\ or \xHH. Printable text,
// non-ASCII letters included, stays as it is.
std::string EscapedText(std::string_view text);

// Writes `text` to standard error as it is, at once (not buffered).
void WriteToStandardError(std::string_view text);

}  // namespace sealer
