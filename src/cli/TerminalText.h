#pragma once
// File names made safe to show on a terminal: a name can hold any byte but
// "/" and NUL, and control characters written raw would move the cursor,
// retitle the window or run other escape sequences.

#include <initializer_list>
#include <string>
#include <string_view>

// `text` with every control character (bytes below 0x20, 0x7f and the C1
// controls U+0080..U+009F), every byte that is not part of valid UTF-8 and the
// backslash written as an escape: \n, \r, \t, \\ or \xHH. Printable text,
// non-ASCII letters included, stays as it is.
std::string EscapedText(std::string_view text);

// A message that names files: every occurrence of one of `names` escaped as
// EscapedText does, and the rest the same way except that its line breaks
// stay, so the message keeps its lines and no byte of it acts on the terminal.
std::string EscapedMessage(std::string_view message, std::initializer_list<std::string_view> names);
