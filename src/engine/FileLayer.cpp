/*
 * Implements the file operations on POSIX calls, turning each failure into the errno value it
 * left. A new file is meant to pass through CreateTemporary, Write, Sync, Close, Rename and
 * SyncDirectoryOf in that order, so that the final name never shows a half-written file. Temporary
 * names are built and recognised from one shared prefix, which lets a later run find leftovers.
 * The layer keeps no state of its own; handles are plain descriptors that the caller must close.
 */
#include "engine/FileLayer.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary files are hidden and carry a suffix no final name of ours has.
std::string TemporaryPrefix(const std::string& targetName) { return "." + targetName + ".sealer-tmp-"; }

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISLNK(mode)) return FileKind::SymbolicLink;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

void Fill(const struct stat& st, FileStatus& status)
{
    status.kind = KindOf(st.st_mode);
    status.size = static_cast<uint64_t>(st.st_size);
    // The mask drops the file type bits and keeps the permissions with set-user-ID, set-group-ID
    // and sticky.
    status.permissions = static_cast<uint32_t>(st.st_mode & 07777);
}

class PosixFileLayer final : public FileLayer {
public:
    int StatEntry(const std::string& path, FileStatus& status) override
    {
        struct stat st {};
        // lstat describes a link itself, so KindOf can report SymbolicLink; stat would describe
        // its target.
        if (::lstat(path.c_str(), &st) != 0) return errno;
        Fill(st, status);
        return 0;
    }

    int OpenForReading(const std::string& path, int& handle) override
    {
        // O_NONBLOCK keeps a FIFO that slipped in from blocking the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return errno;
        const int flags = ::fcntl(fd, F_GETFL);
        // The flag was wanted for the open alone; later reads should wait for data as usual. A
        // failure here does not fail the open.
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        handle = fd;
        return 0;
    }

    int StatHandle(int handle, FileStatus& status) override
    {
        struct stat st {};
        if (::fstat(handle, &st) != 0) return errno;
        Fill(st, status);
        return 0;
    }

    int Read(int handle, uint8_t* buffer, size_t size, size_t& got) override
    {
        for (;;) {
            const ssize_t n = ::read(handle, buffer, size);
            if (n >= 0) {
                // May be less than `size`, so callers that need a full buffer must loop. Only an
                // interrupted call is repeated here.
                got = static_cast<size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno;
        }
    }

    int CreateTemporary(const std::string& targetPath, uint32_t permissions, std::string& tempPath,
                        int& handle) override
    {
        // For "/data/a.txt" this gives "/data/.a.txt.sealer-tmp-" and six characters chosen by
        // mkostemp. The target's own directory keeps the later rename within one file system.
        std::string pattern = DirectoryOf(targetPath) + "/" + TemporaryPrefix(NameOf(targetPath)) + "XXXXXX";
        // mkostemp writes the chosen name over the X characters, so it needs a writable buffer
        // ending in zero.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return errno;
        // mkostemp creates the file with mode 0600; fchmod sets the wanted bits exactly,
        // unaffected by the umask.
        if (::fchmod(fd, static_cast<mode_t>(permissions & 07777)) != 0) {
            // Saved first, because close and unlink may change errno.
            const int error = errno;
            ::close(fd);
            ::unlink(name.data());
            return error;
        }
        tempPath.assign(name.data());
        handle = fd;
        return 0;
    }

    void RemoveStaleTemporaries(const std::string& targetPath) override
    {
        const std::string dir = DirectoryOf(targetPath);
        const std::string targetName = NameOf(targetPath);
        DIR* listing = ::opendir(dir.c_str());
        if (!listing) return;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (!IsTemporaryNameFor(name, targetName)) continue;
            const std::string path = dir + "/" + name;
            struct stat st {};
            // Only a regular file is removed; a link or directory that happens to bear such a name
            // stays.
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
        }
        ::closedir(listing);
    }

    int Write(int handle, const uint8_t* data, size_t size) override
    {
        while (size > 0) {
            const ssize_t n = ::write(handle, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            // Without this, a write that makes no progress would repeat forever.
            if (n == 0) return EIO;
            // write may take only part of the data; the loop goes on with the rest.
            data += n;
            size -= static_cast<size_t>(n);
        }
        return 0;
    }

    int Sync(int handle) override { return ::fsync(handle) == 0 ? 0 : errno; }

    // Some file systems report a delayed write error only at close, so the result must be checked.
    int Close(int handle) override { return ::close(handle) == 0 ? 0 : errno; }

    int Rename(const std::string& from, const std::string& to) override
    {
        // Within one file system the name changes in one step; across two, rename fails with EXDEV
        // and nothing is copied.
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    int SyncDirectoryOf(const std::string& path) override
    {
        const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        int error = 0;
        // Some file systems cannot flush a directory and answer EINVAL or EROFS; that counts as
        // success, other errors are returned.
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
        ::close(fd);
        return error;
    }

    int Remove(const std::string& path) override
    {
        return ::unlink(path.c_str()) == 0 ? 0 : errno;
    }
};

}  // namespace

const char* FileKindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular: return "regular file";
    case FileKind::Directory: return "directory";
    case FileKind::SymbolicLink: return "symbolic link";
    case FileKind::Fifo: return "named pipe";
    case FileKind::Device: return "device";
    case FileKind::Socket: return "socket";
    case FileKind::Other: break;
    }
    // Reached for Other and for a value outside the enumeration.
    return "special file";
}

FileLayer& SystemFileLayer()
{
    // Created at the first call and shared by all callers.
    static PosixFileLayer layer;
    return layer;
}

std::string ErrorText(int error)
{
    // The text is copied into a string, as a later strerror call may overwrite its buffer.
    return std::strerror(error);
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a" lies in "/"; cutting at the slash would give an empty path.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // A path ending in a slash gives an empty name: "dir/" yields "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsTemporaryNameFor(const std::string& name, const std::string& targetName)
{
    const std::string prefix = TemporaryPrefix(targetName);
    // The 6 matches the X characters in CreateTemporary and must change with them. For "a.txt" the
    // prefix has 18 characters, so only names of 24 pass.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        // mkostemp fills in only ASCII letters and digits, so a name with anything else there is
        // not one of ours.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}
