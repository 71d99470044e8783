// The platform half of TextFile.h on Windows.

#include "sys/TextFile.h"

#include "sys/FileError.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace sealer {

namespace textfile {
namespace {

FileError TooLarge(const std::string& path, size_t limit)
{
    return FileError(path, FileError::Cause::TooLarge, std::to_string(limit / (1024 * 1024)));
}

struct FdCloser {
    int fd;
    ~FdCloser() { _close(fd); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string ReadBoundedFile(const std::string& path, size_t limit)
{
    const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) throw FileError(path, errno);
    FdCloser closer{fd};

    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0) throw FileError(path, errno);
    if ((st.st_mode & _S_IFMT) == _S_IFDIR) throw FileError(path, EISDIR);
    if ((st.st_mode & _S_IFMT) == _S_IFCHR) throw FileError(path, FileError::Cause::Device);
    if ((st.st_mode & _S_IFMT) != _S_IFREG) throw FileError(path, FileError::Cause::NotRegular);
    if (static_cast<unsigned long long>(st.st_size) > limit) throw TooLarge(path, limit);

    std::string content;
    content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const int got = _read(fd, buffer, sizeof buffer);
        if (got < 0) throw FileError(path, errno);
        if (got == 0) break;
        if (content.size() + static_cast<size_t>(got) > limit) throw TooLarge(path, limit);
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

const char* LineEnd()
{
    return "\r\n";
}

void ReplaceContent(const std::string& path, const std::string& content)
{
    std::string tmp = path + ".new";
    {
        FilePtr out(std::fopen(tmp.c_str(), "wb"));
        if (!out) throw FileError(tmp, errno);
        if (std::fwrite(content.data(), 1, content.size(), out.get()) != content.size() ||
            std::fflush(out.get()) != 0) {
            int err = errno;
            out.reset();
            std::remove(tmp.c_str());
            throw FileError(path, err);
        }
    }
    if (!MoveFileExA(tmp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::remove(tmp.c_str());
        throw FileError(path, FileError::Cause::NotReplaced);
    }
}

}  // namespace textfile

}  // namespace sealer
