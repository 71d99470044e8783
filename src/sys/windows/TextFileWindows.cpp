// The platform half of TextFile.h on Windows.

#include "sys/TextFile.h"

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

Status ReadError(const std::string& path, int error)
{
    return Status::Error(Status::Op::Read, path, error);
}

Status TooLarge(const std::string& path, size_t limit)
{
    // The detail is the limit in whole mebibytes, rounded down: 4194304 gives "4".
    return Status::Failure(Status::Op::Read, path, Status::Reason::TooLarge,
                           std::to_string(limit / (1024 * 1024)));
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

Expected<std::string> ReadBoundedFile(const std::string& path, size_t limit)
{
    // Binary mode keeps the bytes as stored; text mode would turn CRLF into LF and take a Ctrl-Z
    // as the end of the file. Child processes do not inherit the descriptor.
    const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return ReadError(path, errno);
    FdCloser closer{fd};

    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0) return ReadError(path, errno);
    const auto kind = st.st_mode & _S_IFMT;
    if (kind == _S_IFDIR) return ReadError(path, EISDIR);
    if (kind == _S_IFCHR) return Status::Failure(Status::Op::Read, path, Status::Reason::Device);
    if (kind != _S_IFREG)
        return Status::Failure(Status::Op::Read, path, Status::Reason::NotRegular);
    if (static_cast<unsigned long long>(st.st_size) > limit) return TooLarge(path, limit);

    std::string content;
    // The size only saves reallocations; the loop reads to the real end, since the file may change
    // meanwhile.
    content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const int got = _read(fd, buffer, sizeof buffer);
        if (got < 0) return ReadError(path, errno);
        if (got == 0) break;
        // Checked before appending, so content never exceeds the limit, though it may equal it.
        // With a limit of 100 and 90 bytes held, 10 more are taken and 11 are refused.
        if (content.size() + static_cast<size_t>(got) > limit) return TooLarge(path, limit);
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

const char* LineEnd()
{
    return "\r\n";
}

Status ReplaceContent(const std::string& path, const std::string& content)
{
    // Written beside the target, so that the move stays on one volume; MoveFileExA is not given
    // the flag that allows copying to another.
    const std::string tmp = path + ".new";
    {
        // The inner block closes the file before the move, because Windows does not rename a file
        // that the C runtime still holds open.
        FilePtr out(std::fopen(tmp.c_str(), "wb"));
        if (!out) return Status::Error(Status::Op::Create, tmp, errno);
        if (std::fwrite(content.data(), 1, content.size(), out.get()) != content.size() ||
            std::fflush(out.get()) != 0) {
            // Saved first, since closing and removing may overwrite errno. The file is closed
            // before the removal, as an open one cannot be deleted.
            const int error = errno;
            out.reset();
            std::remove(tmp.c_str());
            return Status::Error(Status::Op::Write, path, error);
        }
    }
    // The target keeps its old content until this call; write-through makes it return only once
    // the move has reached the disk.
    if (!MoveFileExA(tmp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::remove(tmp.c_str());
        return Status::Failure(Status::Op::Write, path, Status::Reason::NotReplaced);
    }
    return Status::Ok();
}

}  // namespace textfile

}  // namespace sealer
