// The file layer on POSIX systems (Linux first: O_TMPFILE, renameat2,
// extended attributes).

#include "sys/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sealer {

namespace {

// Hidden names of new files: fixed length whatever the final name is, so a
// final name of any allowed length can be reached.
constexpr std::string_view kHiddenPrefix = ".sealer-";
constexpr std::string_view kHiddenSuffix = ".tmp";
constexpr size_t kHiddenRandom = 10;
// How much a new file grows before the device is asked to start writing it:
// small enough that a range is on the device by the time the check, some MiB
// behind the writing, settles it.
constexpr uint64_t kWritebackStep = 1 << 20;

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

FileInfo InfoOf(const struct stat& st)
{
    FileInfo info;
    info.kind = KindOf(st.st_mode);
    info.id = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    info.size = static_cast<uint64_t>(st.st_size);
    info.mode = static_cast<uint32_t>(st.st_mode & 07777);
    info.owner = st.st_uid;
    info.group = st.st_gid;
    info.links = static_cast<uint64_t>(st.st_nlink);
    info.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return info;
}

std::string HiddenName()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[kHiddenRandom];
    size_t filled = 0;
    while (filled < sizeof random) {
        const ssize_t n = ::getrandom(random + filled, sizeof random - filled, 0);
        if (n > 0)
            filled += static_cast<size_t>(n);
        else if (errno != EINTR)
            break;
    }
    for (size_t i = filled; i < sizeof random; ++i)
        random[i] = static_cast<unsigned char>(std::rand());
    std::string name(kHiddenPrefix);
    for (unsigned char c : random) name.push_back(alphabet[c % (sizeof alphabet - 1)]);
    name += kHiddenSuffix;
    return name;
}

std::string ProcFdPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

bool ProcFdAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The extended attributes that travel with a file's content: its access
// control list and the user's own attributes.
bool CarriedAttribute(std::string_view name)
{
    return name == "system.posix_acl_access" || name.rfind("user.", 0) == 0;
}

Status CopyAttributes(int from, int to, const std::string& path)
{
    std::vector<char> names(1024);
    ssize_t length;
    for (;;) {
        length = ::flistxattr(from, names.data(), names.size());
        if (length >= 0) break;
        if (errno == ERANGE) {
            const ssize_t needed = ::flistxattr(from, nullptr, 0);
            if (needed < 0) return Status::Error(Status::Op::Metadata, path, errno);
            names.resize(static_cast<size_t>(needed) + 1);
            continue;
        }
        if (errno == ENOTSUP) return Status::Ok();  // the source has none
        return Status::Error(Status::Op::Metadata, path, errno);
    }
    std::vector<char> value;
    for (ssize_t pos = 0; pos < length;) {
        const std::string name(names.data() + pos);
        pos += static_cast<ssize_t>(name.size()) + 1;
        if (!CarriedAttribute(name)) continue;
        ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA) continue;
            return Status::Error(Status::Op::Metadata, path, errno);
        }
        value.resize(static_cast<size_t>(size) + 1);
        size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (size < 0) return Status::Error(Status::Op::Metadata, path, errno);
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
            return Status::Error(Status::Op::Metadata, path, errno);
    }
    return Status::Ok();
}

// --- Trash (freedesktop.org trash specification) ---

std::string EncodeTrashPath(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                          c == '/';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Name in the trash for the n-th try: "report.txt", "report.2.txt", ...
std::string TrashName(const std::string& name, int attempt)
{
    if (attempt == 1) return name;
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(attempt);
    return name.substr(0, dot) + "." + std::to_string(attempt) + name.substr(dot);
}

// Opens (creating with mode 0700 when missing) the directory `name` below
// `parent`: never through a symbolic link, and only a directory of ours that
// nobody else may write.
FileHandle OpenOwnDirectory(int parent, const char* name, bool create)
{
    if (create) ::mkdirat(parent, name, 0700);
    FileHandle dir(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.IsOpen()) return {};
    struct stat st {};
    if (::fstat(dir.Fd(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return {};
    return dir;
}

// Opens every directory of an absolute path from the root, creating the
// missing ones (mode 0700); links are followed only for the parts that exist
// already and belong to the user's own setup (the home directory).
FileHandle OpenPath(const std::string& path, bool create)
{
    if (path.empty() || path[0] != '/') return {};
    FileHandle dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t pos = 1;
    while (dir.IsOpen() && pos < path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (create) ::mkdirat(dir.Fd(), part.c_str(), 0700);
        dir = FileHandle(::openat(dir.Fd(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return dir;
}

std::string HomeTrashPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') return std::string(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/Trash";
    return {};
}

// The current absolute path of an open directory.
std::string AbsolutePathOf(int dirFd)
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(ProcFdPath(dirFd).c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() || buffer[0] != '/') return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

// Top directory of the file system that holds the directory `absDir`.
std::string MountTop(const std::string& absDir, dev_t device)
{
    std::string top = absDir;
    while (top != "/") {
        const size_t slash = top.find_last_of('/');
        const std::string parent = slash == 0 ? "/" : top.substr(0, slash);
        struct stat st {};
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
        top = parent;
    }
    return top;
}

struct TrashPlace {
    FileHandle files;
    FileHandle info;
    std::string infoPath;  // the entry's path as the info file records it
};

// The trash that takes files of `dir`'s file system: the home trash when it
// lies there, else $top/.Trash/$uid (when the administrator made a sticky
// .Trash) or $top/.Trash-$uid.
bool FindTrash(const Directory& dir, const std::string& name, dev_t device, TrashPlace& place)
{
    const std::string absDir = AbsolutePathOf(dir.handle.Fd());
    if (absDir.empty()) return false;
    const std::string absPath = (absDir == "/" ? "" : absDir) + "/" + name;

    FileHandle trash;
    const std::string home = HomeTrashPath();
    if (!home.empty()) {
        FileHandle homeTrash = OpenPath(home, true);
        struct stat st {};
        if (homeTrash.IsOpen() && ::fstat(homeTrash.Fd(), &st) == 0 && st.st_dev == device) {
            trash = std::move(homeTrash);
            place.infoPath = absPath;
        }
    }
    if (!trash.IsOpen()) {
        const std::string top = MountTop(absDir, device);
        FileHandle topDir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!topDir.IsOpen()) return false;
        const std::string uid = std::to_string(::geteuid());
        FileHandle shared(
            ::openat(topDir.Fd(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (shared.IsOpen() && ::fstat(shared.Fd(), &st) == 0 && (st.st_mode & S_ISVTX))
            trash = OpenOwnDirectory(shared.Fd(), uid.c_str(), true);
        if (!trash.IsOpen()) trash = OpenOwnDirectory(topDir.Fd(), (".Trash-" + uid).c_str(), true);
        if (!trash.IsOpen()) return false;
        place.infoPath = top == "/" ? absPath.substr(1) : absPath.substr(top.size() + 1);
    }
    place.files = OpenOwnDirectory(trash.Fd(), "files", true);
    place.info = OpenOwnDirectory(trash.Fd(), "info", true);
    return place.files.IsOpen() && place.info.IsOpen();
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

class PosixFileSystem final : public FileSystem {
public:
    Status OpenDirectory(const std::string& path, Directory& dir) override
    {
        dir.path = path;
        dir.handle = FileHandle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.handle.IsOpen()) return Status::Error(Status::Op::Open, path, errno);
        return Status::Ok();
    }

    Status StatAt(const Directory& dir, const std::string& name, FileInfo& info) override
    {
        struct stat st {};
        if (::fstatat(dir.handle.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Status::Error(Status::Op::Stat, dir.PathOf(name), errno);
        info = InfoOf(st);
        return Status::Ok();
    }

    Status OpenForReading(const Directory& dir, const std::string& name, FileHandle& file) override
    {
        // O_NONBLOCK keeps a FIFO that slipped in from blocking the open.
        FileHandle fd(::openat(dir.handle.Fd(), name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!fd.IsOpen()) return Status::Error(Status::Op::Open, dir.PathOf(name), errno);
        const int flags = ::fcntl(fd.Fd(), F_GETFL);
        if (flags >= 0) ::fcntl(fd.Fd(), F_SETFL, flags & ~O_NONBLOCK);
        file = std::move(fd);
        return Status::Ok();
    }

    Status Stat(const FileHandle& file, const std::string& path, FileInfo& info) override
    {
        struct stat st {};
        if (::fstat(file.Fd(), &st) != 0) return Status::Error(Status::Op::Stat, path, errno);
        info = InfoOf(st);
        return Status::Ok();
    }

    Status Lock(const FileHandle& file, const std::string& path) override
    {
        while (::flock(file.Fd(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno == EWOULDBLOCK)
                return Status::Failure(Status::Op::Lock, path, Status::Reason::InUse);
            // File systems without locks: nothing to coordinate with.
            if (errno == ENOLCK || errno == EOPNOTSUPP) return Status::Ok();
            return Status::Error(Status::Op::Lock, path, errno);
        }
        return Status::Ok();
    }

    Status Read(const FileHandle& file, const std::string& path, uint8_t* buffer, size_t size,
                size_t& got) override
    {
        for (;;) {
            const ssize_t n = ::read(file.Fd(), buffer, size);
            if (n >= 0) {
                got = static_cast<size_t>(n);
                return Status::Ok();
            }
            if (errno != EINTR) return Status::Error(Status::Op::Read, path, errno);
        }
    }

    Status ReadAt(const FileHandle& file, const std::string& path, uint64_t offset, uint8_t* buffer,
                  size_t size, size_t& got) override
    {
        for (;;) {
            const ssize_t n = ::pread(file.Fd(), buffer, size, static_cast<off_t>(offset));
            if (n >= 0) {
                got = static_cast<size_t>(n);
                return Status::Ok();
            }
            if (errno != EINTR) return Status::Error(Status::Op::Read, path, errno);
        }
    }

    Status CreateNew(const Directory& dir, NewFile& file) override
    {
        file = NewFile{};
        if (ProcFdAvailable()) {
            FileHandle fd(::openat(dir.handle.Fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
            if (fd.IsOpen()) {
                ::flock(fd.Fd(), LOCK_EX | LOCK_NB);
                file.handle = std::move(fd);
                return Status::Ok();
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
                return Status::Error(Status::Op::Create, dir.path, errno);
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = HiddenName();
            FileHandle fd(::openat(dir.handle.Fd(), name.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!fd.IsOpen()) {
                if (errno == EEXIST) continue;
                return Status::Error(Status::Op::Create, dir.path, errno);
            }
            ::flock(fd.Fd(), LOCK_EX | LOCK_NB);
            file.handle = std::move(fd);
            file.hiddenName = name;
            return Status::Ok();
        }
        return Status::Error(Status::Op::Create, dir.path, EEXIST);
    }

    Status Write(NewFile& file, const std::string& path, const uint8_t* data, size_t size) override
    {
        while (size > 0) {
            const ssize_t n = ::write(file.handle.Fd(), data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return Status::Error(Status::Op::Write, path, errno);
            }
            if (n == 0) return Status::Error(Status::Op::Write, path, EIO);
            data += n;
            size -= static_cast<size_t>(n);
            file.written += static_cast<uint64_t>(n);
        }
        if (file.written - file.writebackStart >= kWritebackStep) {
            // Only a start: errors show in the flush before the check.
            ::sync_file_range(file.handle.Fd(), static_cast<off_t>(file.writebackStart),
                              static_cast<off_t>(file.written - file.writebackStart),
                              SYNC_FILE_RANGE_WRITE);
            file.writebackStart = file.written;
        }
        return Status::Ok();
    }

    Status CopyMetadata(const FileHandle& source, const FileInfo& sourceInfo, NewFile& file,
                        const std::string& path) override
    {
        const int fd = file.handle.Fd();
        // The owner first: a change of owner clears the permission bits we set.
        if (::fchown(fd, sourceInfo.owner, sourceInfo.group) != 0) {
            if (errno != EPERM) return Status::Error(Status::Op::Metadata, path, errno);
            // Not allowed to give the file away: keep at least the group where
            // we belong to it.
            if (::fchown(fd, static_cast<uid_t>(-1), sourceInfo.group) != 0 && errno != EPERM)
                return Status::Error(Status::Op::Metadata, path, errno);
        }
        // Never set-user-ID or set-group-ID: a run by root must not hand out
        // its rights through a file someone else prepared.
        if (::fchmod(fd, static_cast<mode_t>(sourceInfo.mode & 0777)) != 0)
            return Status::Error(Status::Op::Metadata, path, errno);
        return CopyAttributes(source.Fd(), fd, path);
    }

    Status SettleRange(const NewFile& file, const std::string& path, uint64_t offset,
                       uint64_t length) override
    {
        if (length == 0) return Status::Ok();
        const int fd = file.handle.Fd();
        if (::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            return Status::Error(Status::Op::Sync, path, errno);
        ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                        POSIX_FADV_DONTNEED);
        return Status::Ok();
    }

    Status SyncAndDropCache(NewFile& file, const std::string& path) override
    {
        if (::fsync(file.handle.Fd()) != 0) return Status::Error(Status::Op::Sync, path, errno);
        ::posix_fadvise(file.handle.Fd(), 0, 0, POSIX_FADV_DONTNEED);
        return Status::Ok();
    }

    Status Publish(const Directory& dir, NewFile& file, const std::string& name,
                   bool replace) override
    {
        const int dirFd = dir.handle.Fd();
        const std::string path = dir.PathOf(name);
        if (file.hiddenName.empty()) {
            const std::string self = ProcFdPath(file.handle.Fd());
            if (!replace) {
                if (::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
                    return Status::Error(Status::Op::Link, path, errno);
                file.published = true;
                return Status::Ok();
            }
            // Replacing takes a rename, which needs a name to start from.
            for (int attempt = 0;; ++attempt) {
                const std::string hidden = HiddenName();
                if (::linkat(AT_FDCWD, self.c_str(), dirFd, hidden.c_str(), AT_SYMLINK_FOLLOW) ==
                    0) {
                    file.hiddenName = hidden;
                    break;
                }
                if (errno != EEXIST || attempt >= 100)
                    return Status::Error(Status::Op::Link, path, errno);
            }
        }
        if (replace) {
            if (::renameat(dirFd, file.hiddenName.c_str(), dirFd, name.c_str()) != 0)
                return Status::Error(Status::Op::Link, path, errno);
        } else if (::renameat2(dirFd, file.hiddenName.c_str(), dirFd, name.c_str(),
                               RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
                return Status::Error(Status::Op::Link, path, errno);
            // No renameat2 here: a second link never replaces an entry.
            if (::linkat(dirFd, file.hiddenName.c_str(), dirFd, name.c_str(), 0) != 0)
                return Status::Error(Status::Op::Link, path, errno);
            ::unlinkat(dirFd, file.hiddenName.c_str(), 0);
        }
        file.hiddenName.clear();
        file.published = true;
        return Status::Ok();
    }

    void Discard(const Directory& dir, NewFile& file) override
    {
        if (!file.published && !file.hiddenName.empty() && file.handle.IsOpen()) {
            struct stat named {
            }, held{};
            if (::fstatat(dir.handle.Fd(), file.hiddenName.c_str(), &named, AT_SYMLINK_NOFOLLOW) ==
                    0 &&
                ::fstat(file.handle.Fd(), &held) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino)
                ::unlinkat(dir.handle.Fd(), file.hiddenName.c_str(), 0);
        }
        file.hiddenName.clear();
        file.handle.Reset();
    }

    Status SyncDirectory(const Directory& dir) override
    {
        if (::fsync(dir.handle.Fd()) != 0 && errno != EINVAL && errno != EROFS)
            return Status::Error(Status::Op::SyncDir, dir.path, errno);
        return Status::Ok();
    }

    Status RemoveIfUnchanged(const Directory& dir, const std::string& name,
                             const FileInfo& expected) override
    {
        if (Status status = CheckUnchanged(dir, name, expected); !status) return status;
        if (::unlinkat(dir.handle.Fd(), name.c_str(), 0) != 0)
            return Status::Error(Status::Op::Remove, dir.PathOf(name), errno);
        return Status::Ok();
    }

    Status TrashIfUnchanged(const Directory& dir, const std::string& name,
                            const FileInfo& expected) override
    {
        const std::string path = dir.PathOf(name);
        if (Status status = CheckUnchanged(dir, name, expected); !status) return status;
        TrashPlace place;
        if (!FindTrash(dir, name, static_cast<dev_t>(expected.id.device), place))
            return Status::Failure(Status::Op::Trash, path, Status::Reason::NoTrash);
        const std::string info = "[Trash Info]\nPath=" + EncodeTrashPath(place.infoPath) +
                                 "\nDeletionDate=" + DeletionDate() + "\n";
        for (int attempt = 1; attempt < 10000; ++attempt) {
            const std::string trashName = TrashName(name, attempt);
            const std::string infoName = trashName + ".trashinfo";
            // The info file, created exclusively, reserves the name.
            FileHandle infoFile(::openat(place.info.Fd(), infoName.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
            if (!infoFile.IsOpen()) {
                if (errno == EEXIST) continue;
                if (errno == ENAMETOOLONG) break;
                return Status::Error(Status::Op::Trash, path, errno);
            }
            const bool written =
                WriteAll(infoFile.Fd(), info.data(), info.size()) && ::fsync(infoFile.Fd()) == 0;
            const int error = errno;
            infoFile.Reset();
            if (!written) {
                ::unlinkat(place.info.Fd(), infoName.c_str(), 0);
                return Status::Error(Status::Op::Trash, path, error);
            }
            if (::renameat2(dir.handle.Fd(), name.c_str(), place.files.Fd(), trashName.c_str(),
                            RENAME_NOREPLACE) == 0) {
                ::fsync(place.files.Fd());
                return Status::Ok();
            }
            const int renameError = errno;
            ::unlinkat(place.info.Fd(), infoName.c_str(), 0);
            if (renameError == EEXIST) continue;  // a file without its info file: try the next name
            if (renameError == EXDEV)
                return Status::Failure(Status::Op::Trash, path, Status::Reason::NoTrash);
            return Status::Error(Status::Op::Trash, path, renameError);
        }
        return Status::Failure(Status::Op::Trash, path, Status::Reason::NoTrash);
    }

    void RemoveStaleNewFiles(const Directory& dir) override
    {
        const int copy = ::fcntl(dir.handle.Fd(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return;
        DIR* listing = ::fdopendir(copy);
        if (!listing) {
            ::close(copy);
            return;
        }
        ::rewinddir(listing);
        std::vector<std::string> stale;
        while (const dirent* entry = ::readdir(listing))
            if (IsHiddenNewFileName(entry->d_name)) stale.emplace_back(entry->d_name);
        ::closedir(listing);
        for (const std::string& name : stale) {
            // Only files of ours that no running process holds any more.
            FileHandle fd(::openat(dir.handle.Fd(), name.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat held {
            }, named{};
            if (!fd.IsOpen() || ::fstat(fd.Fd(), &held) != 0 || !S_ISREG(held.st_mode) ||
                held.st_uid != ::geteuid() || ::flock(fd.Fd(), LOCK_EX | LOCK_NB) != 0)
                continue;
            if (::fstatat(dir.handle.Fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                ::unlinkat(dir.handle.Fd(), name.c_str(), 0);
        }
    }

    size_t MaxNameLength(const Directory& dir) override
    {
        const long max = ::fpathconf(dir.handle.Fd(), _PC_NAME_MAX);
        return max > 0 ? static_cast<size_t>(max) : 255;
    }

private:
    Status CheckUnchanged(const Directory& dir, const std::string& name, const FileInfo& expected)
    {
        FileInfo now;
        if (Status status = StatAt(dir, name, now); !status) {
            if (status.Errno() == ENOENT)
                return Status::Failure(Status::Op::Remove, dir.PathOf(name),
                                       Status::Reason::Changed);
            return status;
        }
        if (!now.SameContentAs(expected))
            return Status::Failure(Status::Op::Remove, dir.PathOf(name), Status::Reason::Changed);
        return Status::Ok();
    }
};

}  // namespace

void FileHandle::Reset()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::string Directory::PathOf(const std::string& name) const
{
    if (path.empty() || path == ".") return name;
    if (path.back() == '/') return path + name;
    return path + "/" + name;
}

FileSystem& SystemFileSystem()
{
    static PosixFileSystem layer;
    return layer;
}

bool IsHiddenNewFileName(const std::string& name)
{
    if (name.size() != kHiddenPrefix.size() + kHiddenRandom + kHiddenSuffix.size()) return false;
    if (name.compare(0, kHiddenPrefix.size(), kHiddenPrefix) != 0) return false;
    if (name.compare(name.size() - kHiddenSuffix.size(), kHiddenSuffix.size(), kHiddenSuffix) != 0)
        return false;
    for (size_t i = kHiddenPrefix.size(); i < kHiddenPrefix.size() + kHiddenRandom; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace sealer
