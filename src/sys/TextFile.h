#pragma once
// Line-oriented text files: config.ini and the translation file.

#include <string>
#include <vector>

namespace textfile {

// Every line of the file, in order. A line feed ends a line and a carriage
// return directly before it is dropped with it; the last line may lack its
// line end. Throws FileError when the file cannot be opened or read.
std::vector<std::string> ReadLines(const std::string& path);

// The line end this platform writes ("\n", or "\r\n" on Windows).
const char* LineEnd();

// Replaces the file's content with `lines`, each followed by LineEnd(). The
// new content goes to a temporary file beside it that is then renamed over
// the old one, so a failure leaves the old file whole. Throws FileError.
void ReplaceLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace textfile
