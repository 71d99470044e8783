// The platform half of TextFile.h on POSIX systems.

#include "sys/TextFile.h"

#include "sys/FileSystem.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sealer {

namespace textfile {
namespace {

Status ReadError(const std::string& path, int error)
{
    return Status::Error(Status::Op::Read, path, error);
}

Status NotRegular(const std::string& path, unsigned mode)
{
    using Reason = Status::Reason;
    if (S_ISDIR(mode)) return ReadError(path, EISDIR);
    const Reason reason = S_ISFIFO(mode)                   ? Reason::NamedPipe
                          : S_ISSOCK(mode)                 ? Reason::Socket
                          : S_ISCHR(mode) || S_ISBLK(mode) ? Reason::Device
                                                           : Reason::NotRegular;
    return Status::Failure(Status::Op::Read, path, reason);
}

Status TooLarge(const std::string& path, size_t limit)
{
    return Status::Failure(Status::Op::Read, path, Status::Reason::TooLarge,
                           std::to_string(limit / (1024 * 1024)));
}

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

}  // namespace

Expected<std::string> ReadBoundedFile(const std::string& path, size_t limit)
{
    // Non-blocking, so that opening a named pipe returns at once and fstat can
    // refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadError(path, errno);
    FdCloser closer{fd};

    struct stat st {};
    if (fstat(fd, &st) != 0) return ReadError(path, errno);
    if (!S_ISREG(st.st_mode)) return NotRegular(path, st.st_mode);
    if (static_cast<unsigned long long>(st.st_size) > limit) return TooLarge(path, limit);

    // The size is only a hint: a file that grows while it is read still stops
    // at the bound.
    std::string content;
    content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const auto got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return ReadError(path, errno);
        }
        if (got == 0) break;
        if (content.size() + static_cast<size_t>(got) > limit) return TooLarge(path, limit);
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

const char* LineEnd()
{
    return "\n";
}

Status ReplaceContent(const std::string& path, const std::string& content)
{
    // A file the user may not write stays as it is, as it would with an
    // in-place rewrite; the directory being writable is not enough.
    if (access(path.c_str(), W_OK) != 0) return Status::Error(Status::Op::Write, path, errno);

    // Replace the file a symbolic link points to, not the link.
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    // The new content is written the way the batches write their files: in
    // the file's directory, flushed, with the old file's owner and
    // permissions, and given the name in one step.
    FileSystem& files = SystemFileSystem();
    Directory dir;
    FileHandle original;
    FileInfo info;
    NewFile replacement;
    // Each step runs only while every one before it succeeded; the first
    // failure is told as the user's path and its reason.
    Status status = files.OpenDirectory(DirectoryOf(target), dir);
    if (status) status = files.OpenForReading(dir, NameOf(target), original);
    if (status) status = files.Stat(original, path, info);
    if (status) status = files.CreateNew(dir, replacement);
    if (status)
        status = files.Write(replacement, path, reinterpret_cast<const uint8_t*>(content.data()),
                             content.size());
    if (status) status = files.CopyMetadata(original, info, replacement, path);
    if (status) status = files.SyncAndDropCache(replacement, path);
    if (status) status = files.Publish(dir, replacement, NameOf(target), true);
    if (status) status = files.SyncDirectory(dir);
    if (status) return status;
    if (replacement.handle.IsOpen()) files.Discard(dir, replacement);
    if (status.Why() == Status::Reason::System)
        return Status::Error(status.Operation(), path, status.Errno());
    return Status::Failure(Status::Op::Write, path, Status::Reason::NotReplaced);
}

}  // namespace textfile

}  // namespace sealer
