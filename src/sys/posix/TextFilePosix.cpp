// The platform half of TextFile.h on POSIX systems.

#include "sys/TextFile.h"

#include "sys/FileError.h"
#include "sys/FileSystem.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sealer {

namespace textfile {
namespace {

FileError NotRegular(const std::string& path, unsigned mode)
{
    if (S_ISDIR(mode)) return FileError(path, EISDIR);
    if (S_ISFIFO(mode)) return FileError(path, FileError::Cause::NamedPipe);
    if (S_ISSOCK(mode)) return FileError(path, FileError::Cause::Socket);
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileError(path, FileError::Cause::Device);
    return FileError(path, FileError::Cause::NotRegular);
}

FileError TooLarge(const std::string& path, size_t limit)
{
    return FileError(path, FileError::Cause::TooLarge, std::to_string(limit / (1024 * 1024)));
}

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

}  // namespace

std::string ReadBoundedFile(const std::string& path, size_t limit)
{
    // Non-blocking, so that opening a named pipe returns at once and fstat can
    // refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw FileError(path, errno);
    FdCloser closer{fd};

    struct stat st {};
    if (fstat(fd, &st) != 0) throw FileError(path, errno);
    if (!S_ISREG(st.st_mode)) throw NotRegular(path, st.st_mode);
    if (static_cast<unsigned long long>(st.st_size) > limit) throw TooLarge(path, limit);

    // The size is only a hint: a file that grows while it is read still stops
    // at the bound.
    std::string content;
    content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const auto got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError(path, errno);
        }
        if (got == 0) break;
        if (content.size() + static_cast<size_t>(got) > limit) throw TooLarge(path, limit);
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

const char* LineEnd()
{
    return "\n";
}

void ReplaceContent(const std::string& path, const std::string& content)
{
    // A file the user may not write stays as it is, as it would with an
    // in-place rewrite; the directory being writable is not enough.
    if (access(path.c_str(), W_OK) != 0) throw FileError(path, errno, Status::Op::Write);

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
    auto check = [&](const Status& status) {
        if (status) return;
        if (replacement.handle.IsOpen()) files.Discard(dir, replacement);
        if (status.Why() == Status::Reason::System)
            throw FileError(path, status.Errno(), status.Operation());
        throw FileError(path, FileError::Cause::NotReplaced);
    };
    check(files.OpenDirectory(DirectoryOf(target), dir));
    check(files.OpenForReading(dir, NameOf(target), original));
    check(files.Stat(original, path, info));
    check(files.CreateNew(dir, replacement));
    check(files.Write(replacement, path, reinterpret_cast<const uint8_t*>(content.data()),
                      content.size()));
    check(files.CopyMetadata(original, info, replacement, path));
    check(files.SyncAndDropCache(replacement, path));
    check(files.Publish(dir, replacement, NameOf(target), true));
    check(files.SyncDirectory(dir));
}

}  // namespace textfile

}  // namespace sealer
