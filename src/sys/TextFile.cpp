#include "sys/TextFile.h"

#include "sys/FileError.h"
#include "sys/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define open _open
#define read _read
#define close _close
#define fstat _fstat64
#define stat _stat64
#define S_ISREG(m) (((m)&_S_IFMT) == _S_IFREG)
#define S_ISDIR(m) (((m)&_S_IFMT) == _S_IFDIR)
#define S_ISCHR(m) (((m)&_S_IFMT) == _S_IFCHR)
#define S_ISBLK(m) false
#else
#include <unistd.h>
#endif

namespace textfile {
namespace {

FileError NotRegular(const std::string& path, unsigned mode)
{
    if (S_ISDIR(mode)) return FileError(path, EISDIR);
#ifndef _WIN32
    if (S_ISFIFO(mode)) return FileError(path, FileError::Cause::NamedPipe);
    if (S_ISSOCK(mode)) return FileError(path, FileError::Cause::Socket);
#endif
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileError(path, FileError::Cause::Device);
    return FileError(path, FileError::Cause::NotRegular);
}

FileError TooLarge(const std::string& path)
{
    return FileError(path, FileError::Cause::TooLarge, std::to_string(kMaxSize / (1024 * 1024)));
}

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string ReadText(const std::string& path)
{
#ifdef _WIN32
    const int fd = open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    // Non-blocking, so that opening a named pipe returns at once and fstat can
    // refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    if (fd < 0) throw FileError(path, errno);
    FdCloser closer{fd};

    struct stat st {};
    if (fstat(fd, &st) != 0) throw FileError(path, errno);
    if (!S_ISREG(st.st_mode)) throw NotRegular(path, st.st_mode);
    if (static_cast<unsigned long long>(st.st_size) > kMaxSize) throw TooLarge(path);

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
        if (content.size() + static_cast<size_t>(got) > kMaxSize) throw TooLarge(path);
        content.append(buffer, static_cast<size_t>(got));
    }

    const std::string_view text(content);
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        throw FileError(path, FileError::Cause::Utf16);
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        // UTF-16 writes every ASCII character with a zero byte before or after it.
        throw FileError(path, nul < 2 ? FileError::Cause::Utf16 : FileError::Cause::NotText);
    }
    if (text.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
    return content;
}

LineReader::LineReader(std::string_view text)
    : m_text(text),
      m_nEnd(text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
                 ? '\r'
                 : '\n')
{
}

bool LineReader::Next(std::string_view& line)
{
    if (m_nPos >= m_text.size()) return false;
    size_t end = m_text.find(m_nEnd, m_nPos);
    if (end == std::string_view::npos) {
        line = m_text.substr(m_nPos);
        m_nPos = m_text.size();
        return true;
    }
    line = m_text.substr(m_nPos, end - m_nPos);
    m_nPos = end + 1;
    if (m_nEnd == '\n' && line.ends_with('\r')) line.remove_suffix(1);
    return true;
}

const char* LineEnd()
{
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

void ReplaceContent(const std::string& path, const std::string& content)
{
#ifdef _WIN32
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
#else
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
#endif
}

}  // namespace textfile
