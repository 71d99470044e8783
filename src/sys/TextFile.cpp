#include "sys/TextFile.h"

#include "sys/FileError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textfile {
namespace {

std::string Reason(int err)
{
    return std::generic_category().message(err);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::vector<std::string> ReadLines(const std::string& path)
{
    errno = 0;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) throw FileError(path, Reason(errno ? errno : ENOENT));

    std::vector<std::string> lines;
    std::string current;
    bool pending = false;  // something read since the last line feed
    char buffer[65536];
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        for (size_t i = 0; i < got; ++i) {
            char c = buffer[i];
            if (c == '\n') {
                if (!current.empty() && current.back() == '\r') current.pop_back();
                lines.push_back(std::move(current));
                current.clear();
                pending = false;
            } else {
                current.push_back(c);
                pending = true;
            }
        }
        if (got < sizeof buffer) {
            if (std::ferror(file.get())) throw FileError(path, Reason(errno ? errno : EIO));
            break;
        }
    }
    if (pending) lines.push_back(std::move(current));
    return lines;
}

const char* LineEnd()
{
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

void ReplaceLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string content;
    for (const auto& line : lines) {
        content += line;
        content += LineEnd();
    }

#ifdef _WIN32
    std::string tmp = path + ".new";
    {
        FilePtr out(std::fopen(tmp.c_str(), "wb"));
        if (!out) throw FileError(tmp, Reason(errno));
        if (std::fwrite(content.data(), 1, content.size(), out.get()) != content.size() ||
            std::fflush(out.get()) != 0) {
            int err = errno;
            out.reset();
            std::remove(tmp.c_str());
            throw FileError(path, Reason(err));
        }
    }
    if (!MoveFileExA(tmp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::remove(tmp.c_str());
        throw FileError(path, "the new content could not replace the file");
    }
#else
    // A file the user may not write stays as it is, as it would with an
    // in-place rewrite; the directory being writable is not enough.
    if (access(path.c_str(), W_OK) != 0) throw FileError(path, Reason(errno));

    // Replace the file a symbolic link points to, not the link.
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat original {};
    if (stat(target.c_str(), &original) != 0) throw FileError(path, Reason(errno));

    std::string tmp = target + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) throw FileError(tmp, Reason(errno));

    auto fail = [&](int err) {
        close(fd);
        unlink(tmp.c_str());
        throw FileError(path, Reason(err));
    };
    if (fchmod(fd, original.st_mode & 07777) != 0) fail(errno);
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) fail(errno);
    if (close(fd) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        throw FileError(path, Reason(err));
    }
    if (rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        throw FileError(path, Reason(err));
    }
#endif
}

}  // namespace textfile
