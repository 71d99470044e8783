#pragma once
// config.ini: lines in pairs, a key line and the value line after it.

#include "sys/Status.h"

#include <string>
#include <string_view>

namespace sealer {

namespace configfile {

// The content of the file at `path`; Empty when it holds nothing, as every key
// would then read as missing.
Expected<std::string> Read(const std::string& path);

// Value line after the last key line equal to `key` in the content `text`;
// empty when there is none. A value line is consumed, not tested as a key.
std::string ValueIn(std::string_view text, const std::string& key);

// Replaces the value line of every entry with this key. KeyWithoutValue when a
// key line is the last line; the file is then left as it was.
Status WriteValue(const std::string& path, const std::string& key, const std::string& value);

// Like WriteValue, but a key that is not there yet is added at the end with
// its value.
Status WriteOrAddValue(const std::string& path, const std::string& key, const std::string& value);

// Whether some line of the text file at `path` equals `line`.
Expected<bool> HasLine(const std::string& path, const std::string& line);

}  // namespace configfile

}  // namespace sealer
