#pragma once
// Line-oriented text files: config.ini and the translation file.

#include "sys/Status.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sealer {

namespace textfile {

// The largest file the readers take. Both files are a few kilobytes; the bound
// keeps a wrong file (a device, a log, a disk image) from filling the memory.
constexpr size_t kMaxSize = 16 * 1024 * 1024;

// The whole content of a text file, read in one pass. Only a regular file of at
// most kMaxSize bytes is read; a pipe, a device or a socket is refused without
// waiting for it. A UTF-8 byte order mark is dropped. A failure names the file
// and the reason: the system's, or that the file is not a regular file, too
// large, UTF-16 or not text at all.
Expected<std::string> ReadText(const std::string& path);

// The whole content of the regular file at `path`, at most `limit` bytes, as
// the platform reads it. Fails as ReadText does.
Expected<std::string> ReadBoundedFile(const std::string& path, size_t limit);

// The lines of a text, in order, as views into it. A line feed ends a line and
// a carriage return directly before it is dropped with it; any other carriage
// return is part of the line. A text without any line feed but with carriage
// returns was saved with the old Macintosh line ends: there each carriage
// return ends a line. The last line may lack its line end.
class LineReader {
public:
    explicit LineReader(std::string_view text);
    // The next line; false after the last one.
    bool Next(std::string_view& line);

private:
    std::string_view m_text;
    size_t m_pos = 0;
    char m_end;  // the character that ends a line
};

// The line end this platform writes ("\n", or "\r\n" on Windows).
const char* LineEnd();

// Replaces the file's content. The new content goes to a temporary file beside
// it that is then renamed over the old one, so a failure leaves the old file
// whole; the Status then names `path` and why.
Status ReplaceContent(const std::string& path, const std::string& content);

}  // namespace textfile

}  // namespace sealer
