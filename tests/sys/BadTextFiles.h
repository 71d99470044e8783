#pragma once
// Files that config.ini or the translation file may turn out to be by mistake,
// made in place of a given path, with the reason the readers must give.

#include "support/Files.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace testsupport {

enum class BadKind {
    Missing,
    Directory,
    Fifo,
    LinkToDevZero,
    Utf16Le,
    Utf16Be,
    Utf16NoMark,
    ZeroBytes,
    Oversized
};

struct BadFileCase {
    const char* name;
    BadKind kind;
    const char* reason;  // a part of the reason the error gives
};

// Test listings show the case, not its bytes.
inline void PrintTo(const BadFileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every kind once; the reason names the real cause, never a missing file
// where there is one.
inline const BadFileCase kBadFiles[] = {
    {"Missing", BadKind::Missing, "No such file or directory"},
    {"Directory", BadKind::Directory, "Is a directory"},
    {"Fifo", BadKind::Fifo, "the file is a named pipe, not a regular file"},
    {"LinkToDevZero", BadKind::LinkToDevZero, "the file is a device, not a regular file"},
    {"Utf16LittleEndian", BadKind::Utf16Le, "the file is UTF-16; save it as UTF-8"},
    {"Utf16BigEndian", BadKind::Utf16Be, "the file is UTF-16; save it as UTF-8"},
    {"Utf16WithoutMark", BadKind::Utf16NoMark, "the file is UTF-16; save it as UTF-8"},
    {"ZeroBytes", BadKind::ZeroBytes, "not a text file"},
    {"Oversized", BadKind::Oversized, "larger than 16 MiB"},
};

// UTF-16 text of an ASCII string, little or big endian, without a mark.
inline std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string out;
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// Makes `path` a file of the given kind. `text` is what a good file would hold.
inline void MakeBadFile(const std::string& path, BadKind kind, const std::string& text)
{
    namespace fs = std::filesystem;
    switch (kind) {
        case BadKind::Missing:
            break;
        case BadKind::Directory:
            fs::create_directory(path);
            break;
        case BadKind::Fifo:
            if (mkfifo(path.c_str(), 0600) != 0)
                throw std::system_error(errno, std::generic_category());
            break;
        case BadKind::LinkToDevZero:
            fs::create_symlink("/dev/zero", path);
            break;
        case BadKind::Utf16Le:
            WriteFile(path, "\xFF\xFE" + Utf16(text, false));
            break;
        case BadKind::Utf16Be:
            WriteFile(path, "\xFE\xFF" + Utf16(text, true));
            break;
        case BadKind::Utf16NoMark:
            WriteFile(path, Utf16(text, false));
            break;
        case BadKind::ZeroBytes:
            WriteFile(path, text + std::string(4, '\0'));
            break;
        case BadKind::Oversized:
            // A good text, then blank lines up to 17 MiB.
            WriteFile(path, text + std::string(17 * 1024 * 1024 - text.size(), '\n'));
            break;
    }
}

}  // namespace testsupport
