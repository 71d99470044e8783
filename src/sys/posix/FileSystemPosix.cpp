// The file layer on POSIX systems (Linux first: O_TMPFILE, renameat2,
// extended attributes).

#include "sys/FileSystem.h"

#include "sys/Platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Set on every new file that gets a hidden name, so that the clean-up of an
// interrupted run removes only files this program made, never a user's file
// that happens to look alike. Taken off once the file has its final name.
constexpr char kNewFileMark[] = "user.morvane-sealer.new";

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

void MarkAsNew(int fd)
{
    ::fsetxattr(fd, kNewFileMark, "1", 1, 0);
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

constexpr char kAccessAcl[] = "system.posix_acl_access";

// The extended attributes that travel with a file's content: its access
// control list and the user's own attributes (our mark aside).
bool CarriedAttribute(std::string_view name)
{
    return name == kAccessAcl || (name.rfind("user.", 0) == 0 && name != kNewFileMark);
}

// The file system has no room for extended attributes (FAT, exFAT, some FUSE
// file systems) or not for this one.
bool AttributesUnsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

constexpr uint16_t kAclGroupObj = 0x04;
constexpr size_t kAclHeader = 4;
constexpr size_t kAclEntry = 8;

// Takes every permission of the owning group's entry in a raw access control
// list.
void ClearOwningGroup(std::vector<char>& acl, size_t size)
{
    for (size_t pos = kAclHeader; pos + kAclEntry <= size; pos += kAclEntry) {
        auto* entry = reinterpret_cast<unsigned char*>(acl.data() + pos);
        if ((entry[0] | (entry[1] << 8)) == kAclGroupObj) entry[2] = entry[3] = 0;
    }
}

// The permission bits a file without an access control list should get so
// that nobody gains access when `acl` (the raw attribute) cannot be carried:
// the owning group keeps only what the list gave it within its mask.
mode_t ModeWithoutAcl(mode_t mode, const std::vector<char>& acl, size_t size)
{
    constexpr uint16_t kMask = 0x10;
    unsigned group = 7;
    unsigned mask = 7;
    for (size_t pos = kAclHeader; pos + kAclEntry <= size; pos += kAclEntry) {
        const auto* entry = reinterpret_cast<const unsigned char*>(acl.data() + pos);
        const uint16_t tag = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
        const unsigned perm = static_cast<unsigned>(entry[2] | (entry[3] << 8)) & 7;
        if (tag == kAclGroupObj) group = perm;
        if (tag == kMask) mask = perm;
    }
    return static_cast<mode_t>((mode & ~070u) | (((group & mask) & (mode >> 3) & 7) << 3));
}

// Copies the carried attributes of `from` to `to`, and takes off the access
// control list that `to` got from its directory's default list when `from` has
// none: the new file never grants more than the one it replaces. An attribute
// the file system of `to` cannot hold is left behind; for an access control
// list the permission bits are narrowed instead.
//
// `groupCarried` false: the new file belongs to another group than the
// original (one the program's user may not give files to); that group gets
// nothing, neither by the permission bits nor by the list.
Status CopyAttributes(int from, int to, mode_t mode, bool groupCarried, const std::string& path)
{
    if (!groupCarried) mode &= ~static_cast<mode_t>(070);
    bool aclCarried = false;
    auto finish = [&]() -> Status {
        if (aclCarried) return Status::Ok();
        if (::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA &&
            !AttributesUnsupported(errno))
            return Status::Error(Status::Op::Metadata, path, errno);
        // Without a list the group bits are the group's own again.
        if (::fchmod(to, mode) != 0 && errno != EPERM && !AttributesUnsupported(errno))
            return Status::Error(Status::Op::Metadata, path, errno);
        return Status::Ok();
    };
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
        if (AttributesUnsupported(errno)) return finish();  // the source has none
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
        const bool acl = name == kAccessAcl;
        if (acl && !groupCarried) ClearOwningGroup(value, static_cast<size_t>(size));
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) == 0) {
            aclCarried = aclCarried || acl;
            continue;
        }
        if (!AttributesUnsupported(errno)) return Status::Error(Status::Op::Metadata, path, errno);
        if (acl) mode = ModeWithoutAcl(mode, value, static_cast<size_t>(size));
    }
    return finish();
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

// Name in the trash for the n-th try: "report.txt", "report.2.txt", ...,
// shortened where needed so that it and its info file's name (10 bytes
// longer) fit in `maxLength` bytes; the info file records the real name.
std::string TrashName(const std::string& name, int attempt, size_t maxLength)
{
    const size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot != 0;
    std::string stem = hasExtension ? name.substr(0, dot) : name;
    std::string tail = hasExtension ? name.substr(dot) : std::string();
    if (attempt > 1) tail = "." + std::to_string(attempt) + tail;
    const size_t room = maxLength > 10 ? maxLength - 10 : 0;
    if (stem.size() + tail.size() > room) {
        if (tail.size() >= room) return {};
        stem.resize(room - tail.size());
        // Never cut a character of several bytes in two.
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.pop_back();
        if (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0x80) != 0) stem.pop_back();
    }
    return stem + tail;
}

// Where a file lies: its device and, where the kernel tells, its mount (a
// bind mount is a mount of its own: a rename across it fails).
struct MountIdentity {
    uint64_t device = 0;
    uint64_t mountId = 0;
    bool hasMountId = false;

    bool SameAs(const MountIdentity& other) const
    {
        return device == other.device &&
               (!hasMountId || !other.hasMountId || mountId == other.mountId);
    }
};

bool MountOf(int fd, MountIdentity& mount)
{
    struct statx stx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &stx) != 0) {
        // No statx here (an old kernel, a sandbox's filter): the device alone.
        struct stat st {};
        if (::fstat(fd, &st) != 0) return false;
        mount = MountIdentity{static_cast<uint64_t>(st.st_dev), 0, false};
        return true;
    }
    mount.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    mount.hasMountId = (stx.stx_mask & STATX_MNT_ID) != 0;
    mount.mountId = stx.stx_mnt_id;
    return true;
}

// Errors that say a call does not exist on this file system, rather than
// that it failed.
bool CallUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Renames `from` in `fromDir` to `to` in `toDir`, never over an existing
// entry; returns 0 or the error (EEXIST when `to` exists). Where the file
// system has no such rename, a second hard link does the same. Where it has
// no hard links either (FAT, exFAT), the name is checked to be free and taken
// while the target directory is locked: safe against every other run of this
// program; only another program creating that very name in the same instant
// could still lose it, on file systems that have no owners or permissions.
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to,
                    const FileSystemLimits& limits)
{
    if (limits.noReplaceRename) {
        if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
        if (!CallUnsupported(errno)) return errno;
    }
    if (limits.hardLinks) {
        if (::linkat(fromDir, from, toDir, to, 0) == 0) {
            if (::unlinkat(fromDir, from, 0) == 0) return 0;
            // The old name stays (NTFS refuses even that on a full disk):
            // the new one goes again, so the file never has two names.
            const int error = errno;
            ::unlinkat(toDir, to, 0);
            return error;
        }
        if (errno != EPERM && errno != EMLINK && !CallUnsupported(errno)) return errno;
    }
    bool locked = true;
    while (::flock(toDir, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        locked = false;  // no locks here: nothing to coordinate with
        break;
    }
    int error = 0;
    struct stat existing {};
    if (::fstatat(toDir, to, &existing, AT_SYMLINK_NOFOLLOW) == 0)
        error = EEXIST;
    else if (errno != ENOENT)
        error = errno;
    else if (::renameat(fromDir, from, toDir, to) != 0)
        error = errno;
    if (locked) ::flock(toDir, LOCK_UN);
    return error;
}

// Opens (creating with mode 0700 when missing) the directory `name` below
// `parent`: never through a symbolic link, and only a directory of ours that
// nobody else may write; one of ours that others may write is made ours alone
// first. Where the file system keeps no permissions (FAT, exFAT, NTFS without
// a user mapping show every entry with the mount's owner and mode), the owner
// that the mount reports is all there is. Returns 0, kNotOwn, or the error.
constexpr int kNotOwn = -1;
int OpenOwnDirectory(int parent, const char* name, bool create, FileHandle& dir)
{
    int made = 0;
    if (create && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) made = errno;
    dir = FileHandle(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.IsOpen()) {
        const int error = errno == ENOENT && made != 0 ? made : errno;
        struct stat entry {};
        if (::fstatat(parent, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
            return kNotOwn;
        return error;
    }
    struct stat st {};
    if (::fstat(dir.Fd(), &st) != 0) return errno;
    if (st.st_uid != ::geteuid()) {
        dir.Reset();
        return kNotOwn;
    }
    if ((st.st_mode & 022) != 0) {
        const bool changed = ::fchmod(dir.Fd(), 0700) == 0;
        if (!changed && errno != EPERM && !CallUnsupported(errno)) {
            dir.Reset();
            return EACCES;
        }
        if (::fstat(dir.Fd(), &st) != 0) return errno;
        // Still open to others after a successful change: the file system
        // holds no permissions, so nobody is kept out by them anyway.
    }
    return 0;
}

// Opens the directories of an absolute path from the root for passing through
// (a directory that may be passed but not listed is no obstacle), creating the
// missing ones (mode 0700). Links on the way are followed: they are the
// user's own setup (a home on another disk). Returns 0 or the error; `dir` is
// then the last directory on the way that could be opened.
int OpenPathForPassing(const std::string& path, bool create, FileHandle& dir)
{
    if (path.empty() || path[0] != '/') return ENOENT;
    dir = FileHandle(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) return errno;
    size_t pos = 1;
    while (pos < path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        int made = 0;
        if (create && ::mkdirat(dir.Fd(), part.c_str(), 0700) != 0 && errno != EEXIST) made = errno;
        FileHandle next(::openat(dir.Fd(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.IsOpen()) return errno == ENOENT && made != 0 ? made : errno;
        // (`dir` stays the last one opened.)
        dir = std::move(next);
    }
    return 0;
}

// The current absolute path of an open file or directory.
std::string AbsolutePathOf(int fd)
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(ProcFdPath(fd).c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() || buffer[0] != '/') return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

// The top directory of the mount that holds the directory `dirFd`: the last
// one on the way up that is still on that mount (the mount point of a bind
// mount, not the top of the file system it shows).
FileHandle MountTop(int dirFd, const MountIdentity& mount)
{
    FileHandle current(::openat(dirFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int depth = 0; current.IsOpen() && depth < 4096; ++depth) {
        FileHandle parent(::openat(current.Fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        MountIdentity above;
        struct stat here {
        }, there{};
        if (!parent.IsOpen() || !MountOf(parent.Fd(), above) || !above.SameAs(mount) ||
            ::fstat(current.Fd(), &here) != 0 || ::fstat(parent.Fd(), &there) != 0 ||
            (here.st_dev == there.st_dev && here.st_ino == there.st_ino))
            return current;
        current = std::move(parent);
    }
    return {};
}

// A trash that takes the files of one mount, or what kept it from use.
struct TrashPlace {
    FileHandle files;
    FileHandle info;
    bool home = false;       // the home trash: info files record the whole path
    std::string top;         // else the top of the mount, below which the recorded paths start
    int error = 0;           // what kept the trash from use: kNotOwn or the error
    size_t maxLength = 255;  // longest name in info/
};

// Opens files/ and info/ of the trash directory `trash`; 0 or the error.
int OpenTrashParts(const FileHandle& trash, TrashPlace& place)
{
    if (int error = OpenOwnDirectory(trash.Fd(), "files", true, place.files)) return error;
    if (int error = OpenOwnDirectory(trash.Fd(), "info", true, place.info)) return error;
    const long longest = ::fpathconf(place.info.Fd(), _PC_NAME_MAX);
    if (longest > 0) place.maxLength = static_cast<size_t>(longest);
    return 0;
}

// The home trash, for a file on the mount of the user's data directory
// (`applies`): 0 or the error that kept it from use. A file there goes to no
// other trash.
int HomeTrash(const MountIdentity& mount, TrashPlace& place, bool& applies)
{
    applies = false;
    const Expected<std::string> data = platform::UserDataDir();
    // Without a data directory there is no home trash; the mount's serves.
    if (!data) return 0;
    const std::string& dataHome = *data;
    FileHandle parent;
    MountIdentity there;
    if (int error = OpenPathForPassing(dataHome, true, parent)) {
        // A data directory that cannot be used is the reason for a file on
        // the mount where it would lie, not a cause to take another trash.
        applies = parent.IsOpen() && MountOf(parent.Fd(), there) && there.SameAs(mount);
        return applies ? error : 0;
    }
    if (!MountOf(parent.Fd(), there)) return errno;
    if (!there.SameAs(mount)) return 0;
    applies = true;
    FileHandle trash;
    if (int error = OpenOwnDirectory(parent.Fd(), "Trash", true, trash)) return error;
    if (!MountOf(trash.Fd(), there)) return errno;
    if (!there.SameAs(mount)) return EXDEV;  // another disk mounted on it
    return OpenTrashParts(trash, place);
}

// The trash at the top of the file's mount: $top/.Trash/$uid where the
// administrator (or the user) made a sticky .Trash, else $top/.Trash-$uid.
int TopTrash(int dirFd, const MountIdentity& mount, TrashPlace& place)
{
    FileHandle top = MountTop(dirFd, mount);
    if (!top.IsOpen()) return errno ? errno : ENOENT;
    place.top = AbsolutePathOf(top.Fd());
    if (place.top.empty()) return ENOENT;
    const std::string uid = std::to_string(::geteuid());
    FileHandle trash;
    FileHandle shared(::openat(top.Fd(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (shared.IsOpen() && ::fstat(shared.Fd(), &st) == 0 && (st.st_mode & S_ISVTX) &&
        (st.st_uid == 0 || st.st_uid == ::geteuid()) &&
        OpenOwnDirectory(shared.Fd(), uid.c_str(), true, trash) == 0)
        return OpenTrashParts(trash, place);
    if (int error = OpenOwnDirectory(top.Fd(), (".Trash-" + uid).c_str(), true, trash))
        return error;
    return OpenTrashParts(trash, place);
}

// The trash for the files of `mount`, which holds the directory `dirFd`: the
// home trash for a file on its mount, else the one at the top of the file's
// own mount.
void FindTrash(int dirFd, const MountIdentity& mount, TrashPlace& place)
{
    place = TrashPlace{};
    const int error = HomeTrash(mount, place, place.home);
    if (place.home) {
        place.error = error;
        return;
    }
    place = TrashPlace{};
    place.error = TopTrash(dirFd, mount, place);
}

// The path that the info file of the entry at `absPath` records: 0, or
// what keeps the trash `place` from taking the entry.
int RecordedPath(const TrashPlace& place, const std::string& absPath, std::string& recorded)
{
    if (place.home) {
        recorded = absPath;
    } else if (place.top.empty()) {
        return place.error ? place.error : ENOENT;
    } else if (place.top == "/") {
        recorded = absPath.substr(1);
    } else {
        if (absPath.compare(0, place.top.size() + 1, place.top + "/") != 0) return ENOENT;
        recorded = absPath.substr(place.top.size() + 1);
    }
    return place.error;
}

// Why no trash takes the entry at `path`, from the error that kept it from
// use (0 when there was none, only no room for it).
Status TrashRefused(const std::string& path, int error)
{
    if (error == 0 || error == ENOENT)
        return Status::Failure(Status::Op::Trash, path, Status::Reason::NoTrash);
    if (error == kNotOwn)
        return Status::Failure(Status::Op::Trash, path, Status::Reason::TrashNotOwn);
    return Status::Error(Status::Op::Trash, path, error);
}

// What the home trash answers when it lies on another mount than the entry
// (a bind mount, which without mount ids shows only when the entry is moved):
// no trash takes the entry, and no copy goes there either.
bool HomeTrashElsewhere(const TrashPlace& place, int error)
{
    return place.home && error == EXDEV;
}

// Runs `job` for 0 .. count - 1 on up to eight threads at once (fewer when
// no more can be had), and returns when every one is done. For flushes: a
// flush waits for the device, most of it for the commit of the file
// system's journal, and flushes that wait at the same time share one.
// `job` must not throw.
void AtOnce(size_t count, const std::function<void(size_t)>& job)
{
    constexpr size_t kThreads = 8;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) job(i);
    };
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < std::min(kThreads, count)) helpers.emplace_back(work);
    } catch (const std::exception&) {
        // Fewer helpers, or none: the jobs just wait in turn.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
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

std::string TrashInfoText(const std::string& recorded)
{
    return "[Trash Info]\nPath=" + EncodeTrashPath(recorded) + "\nDeletionDate=" + DeletionDate() +
           "\n";
}

// Removes the info file that reserved `trashName`: its entry did not reach
// the trash.
void TakeBackInfo(const TrashPlace& place, const std::string& trashName)
{
    ::unlinkat(place.info.Fd(), (trashName + ".trashinfo").c_str(), 0);
}

// Takes the first free name in the trash `place` for the entry `name`, from
// the `attempt`-th try on: its info file, created exclusively, reserves the
// name, and is written `text` (not flushed yet).
Status ReserveTrashName(const TrashPlace& place, const std::string& name, const std::string& text,
                        const std::string& path, int& attempt, std::string& trashName,
                        FileHandle& infoFile)
{
    for (; attempt < 10000; ++attempt) {
        trashName = TrashName(name, attempt, place.maxLength);
        if (trashName.empty()) break;
        const std::string infoName = trashName + ".trashinfo";
        infoFile = FileHandle(::openat(place.info.Fd(), infoName.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile.IsOpen()) {
            if (errno == EEXIST) continue;
            if (errno == ENAMETOOLONG) break;
            return Status::Error(Status::Op::Trash, path, errno);
        }
        if (WriteAll(infoFile.Fd(), text.data(), text.size())) return Status::Ok();
        const int error = errno;
        infoFile.Reset();
        TakeBackInfo(place, trashName);
        return Status::Error(Status::Op::Trash, path, error);
    }
    return Status::Failure(Status::Op::Trash, path, Status::Reason::NoTrash);
}

// What one call looks up once for all the entries it brings to the trash:
// where each directory lies, and the trash of each mount. Never kept longer:
// a trash may be removed or replaced between two calls.
class TrashLookups {
public:
    struct Place {
        TrashPlace trash;
        MountIdentity mount;
        // The directory it was found from, where the mount has no id to tell
        // one bind mount of a file system from another.
        const Directory* dir = nullptr;
        bool infoWritten = false;  // info files waiting for info/ to be flushed
        bool moved = false;        // entries moved in, waiting for files/ to be flushed
    };

    // Where `dir` lies: 0, or the error that keeps it from telling.
    int Locate(const Directory& dir, MountIdentity& mount, std::string& absDir)
    {
        auto known = std::find_if(m_dirs.begin(), m_dirs.end(),
                                  [&](const Where& where) { return where.dir == &dir; });
        if (known == m_dirs.end()) {
            Where where{&dir, 0, {}, {}};
            if (!MountOf(dir.handle.Fd(), where.mount))
                where.error = errno;
            else if ((where.absDir = AbsolutePathOf(dir.handle.Fd())).empty())
                where.error = ENOENT;
            known = m_dirs.insert(m_dirs.end(), std::move(where));
        }
        mount = known->mount;
        absDir = known->absDir;
        return known->error;
    }

    // The trash of `mount`, on which `dir` lies.
    Place& TrashOf(const Directory& dir, const MountIdentity& mount)
    {
        for (const std::unique_ptr<Place>& place : m_places)
            if (place->mount.device == mount.device &&
                place->mount.hasMountId == mount.hasMountId &&
                (mount.hasMountId ? place->mount.mountId == mount.mountId : place->dir == &dir))
                return *place;
        auto place = std::make_unique<Place>();
        place->mount = mount;
        place->dir = mount.hasMountId ? nullptr : &dir;
        FindTrash(dir.handle.Fd(), mount, place->trash);
        m_places.push_back(std::move(place));
        return *m_places.back();
    }

    const std::vector<std::unique_ptr<Place>>& Places() const { return m_places; }

private:
    struct Where {
        const Directory* dir;
        int error;
        MountIdentity mount;
        std::string absDir;
    };
    std::vector<Where> m_dirs;
    std::vector<std::unique_ptr<Place>> m_places;
};

class PosixFileSystem final : public FileSystem {
public:
    explicit PosixFileSystem(const FileSystemLimits& limits = {}) : m_limits(limits) {}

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
        if (m_limits.unnamedFiles && m_limits.hardLinks && ProcFdAvailable()) {
            FileHandle fd(::openat(dir.handle.Fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
            if (fd.IsOpen()) {
                ::flock(fd.Fd(), LOCK_EX | LOCK_NB);
                file.handle = std::move(fd);
                return Status::Ok();
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
                return Status::Error(Status::Op::Create, dir.path, errno);
        }
        if (const int error = CreateHidden(dir.handle.Fd(), file))
            return Status::Error(Status::Op::Create, dir.path, error);
        ::flock(file.handle.Fd(), LOCK_EX | LOCK_NB);
        return Status::Ok();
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
        // A file system without owners or permissions (FAT, exFAT, NTFS
        // without a user mapping) refuses or ignores these steps; that is no
        // reason to keep the file, since it cannot hold them for the original
        // either.
        auto refused = [](int error) { return error == EPERM || AttributesUnsupported(error); };
        // The owner first: a change of owner clears the permission bits we set.
        if (::fchown(fd, sourceInfo.owner, sourceInfo.group) != 0) {
            if (!refused(errno) && errno != EINVAL)
                return Status::Error(Status::Op::Metadata, path, errno);
            // Not allowed to give the file away: keep at least the group where
            // we belong to it.
            if (::fchown(fd, static_cast<uid_t>(-1), sourceInfo.group) != 0 && !refused(errno) &&
                errno != EINVAL)
                return Status::Error(Status::Op::Metadata, path, errno);
        }
        // Never set-user-ID or set-group-ID: a run by root must not hand out
        // its rights through a file someone else prepared.
        // A group the original did not have gets nothing: the new file never
        // grants more than the original.
        struct stat now {};
        if (::fstat(fd, &now) != 0) return Status::Error(Status::Op::Metadata, path, errno);
        const bool groupCarried = now.st_gid == sourceInfo.group;
        auto mode = static_cast<mode_t>(sourceInfo.mode & 0777);
        if (!groupCarried) mode &= ~static_cast<mode_t>(070);
        if (::fchmod(fd, mode) != 0 && !refused(errno))
            return Status::Error(Status::Op::Metadata, path, errno);
        return CopyAttributes(source.Fd(), fd, mode, groupCarried, path);
    }

    void StartWriteback(NewFile& file) override
    {
        if (file.written <= file.writebackStart) return;
        ::sync_file_range(file.handle.Fd(), static_cast<off_t>(file.writebackStart),
                          static_cast<off_t>(file.written - file.writebackStart),
                          SYNC_FILE_RANGE_WRITE);
        file.writebackStart = file.written;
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

    // A flush waits for the device, most of it for the commit of the file
    // system's journal; flushes that wait at the same time share one.
    void SyncGroup(std::vector<SyncItem>& items) override
    {
        AtOnce(items.size(), [&](size_t i) {
            try {
                items[i].result = SyncAndDropCache(*items[i].file, items[i].path);
            } catch (const std::exception&) {
                items[i].result = Status::Error(Status::Op::Sync, items[i].path, ENOMEM);
            }
        });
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
            MarkAsNew(file.handle.Fd());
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
        } else if (const int error = RenameNoReplace(dirFd, file.hiddenName.c_str(), dirFd,
                                                     name.c_str(), m_limits)) {
            return Status::Error(Status::Op::Link, path, error);
        }
        file.hiddenName.clear();
        file.published = true;
        ::fremovexattr(file.handle.Fd(), kNewFileMark);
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

    void RemoveGroupIfUnchanged(std::vector<TrashItem>& items) override
    {
        AtOnce(items.size(), [&](size_t i) {
            try {
                items[i].result =
                    RemoveIfUnchanged(*items[i].dir, items[i].name, items[i].expected);
            } catch (const std::exception&) {
                items[i].result =
                    Status::Error(Status::Op::Remove, items[i].dir->PathOf(items[i].name), ENOMEM);
            }
        });
    }

    Status TrashIfUnchanged(const Directory& dir, const std::string& name,
                            const FileInfo& expected) override
    {
        std::vector<TrashItem> one{TrashItem{&dir, name, expected}};
        TrashGroupIfUnchanged(one);
        return one.front().result;
    }

    void TrashGroupIfUnchanged(std::vector<TrashItem>& items) override
    {
        TrashLookups lookups;
        for (size_t begin = 0; begin < items.size(); begin += kTrashGroupMost) {
            const size_t end = std::min(items.size(), begin + kTrashGroupMost);
            std::vector<GroupEntry> entries;
            for (size_t i = begin; i < end; ++i) {
                TrashItem& item = items[i];
                GroupEntry entry;
                entry.item = &item;
                entry.path = item.dir->PathOf(item.name);
                item.result = FindTrashFor(*item.dir, item.name, item.expected, lookups,
                                           entry.place, entry.recorded);
                if (item.result) entries.push_back(std::move(entry));
            }
            while (!entries.empty()) entries = MoveGroup(entries, lookups);
        }
    }

    Status LinkIntoTrash(const Directory& dir, const std::string& name, const FileInfo& expected,
                         TrashLink& link) override
    {
        link.cannotLink = false;
        return IntoTrash(dir, name, expected, TrashWay::Link, link, nullptr);
    }

    Status CreateTrashCopy(const Directory& dir, const std::string& name, const FileInfo& expected,
                           TrashLink& link, NewFile& copy) override
    {
        copy = NewFile{};
        return IntoTrash(dir, name, expected, TrashWay::Copy, link, &copy);
    }

    Status SettleTrashCopy(TrashLink& link, NewFile& copy, const std::string& path) override
    {
        if (::fsync(copy.handle.Fd()) != 0) return Status::Error(Status::Op::Sync, path, errno);
        ::posix_fadvise(copy.handle.Fd(), 0, 0, POSIX_FADV_DONTNEED);
        if (const int error = RenameNoReplace(link.files.Fd(), link.copyName.c_str(),
                                              link.files.Fd(), link.name.c_str(), m_limits))
            return Status::Error(Status::Op::Trash, path, error);
        link.copyName.clear();
        copy.hiddenName.clear();
        ::fremovexattr(copy.handle.Fd(), kNewFileMark);
        for (const FileHandle* trashDir : {&link.info, &link.files})
            if (::fsync(trashDir->Fd()) != 0 && errno != EINVAL)
                return Status::Error(Status::Op::Trash, path, errno);
        return Status::Ok();
    }

    void UnlinkFromTrash(TrashLink& link) override
    {
        if (link.name.empty()) return;
        // A copy not yet settled has only its hidden name; the entry's name
        // is not ours then.
        const std::string& own = link.copyName.empty() ? link.name : link.copyName;
        ::unlinkat(link.files.Fd(), own.c_str(), 0);
        ::unlinkat(link.info.Fd(), (link.name + ".trashinfo").c_str(), 0);
        ::fsync(link.files.Fd());
        ::fsync(link.info.Fd());
        link.name.clear();
        link.copyName.clear();
    }

    void RemoveStaleNewFiles(const Directory& dir) override
    {
        std::vector<std::string> stale;
        ReadEntries(dir, [&](const char* name) {
            if (IsHiddenNewFileName(name)) stale.emplace_back(name);
            return true;
        });
        for (const std::string& name : stale) {
            FileHandle fd(::openat(dir.handle.Fd(), name.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat held {
            }, named{};
            // Only files of ours: made by this program (its mark, which a
            // file system without extended attributes cannot hold: such files
            // stay), by this user, and held by no running process.
            if (!fd.IsOpen() || ::fstat(fd.Fd(), &held) != 0 || !S_ISREG(held.st_mode) ||
                held.st_uid != ::geteuid() || ::fgetxattr(fd.Fd(), kNewFileMark, nullptr, 0) < 0 ||
                ::flock(fd.Fd(), LOCK_EX | LOCK_NB) != 0)
                continue;
            if (::fstatat(dir.handle.Fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                ::unlinkat(dir.handle.Fd(), name.c_str(), 0);
        }
    }

    bool ListsName(const Directory& dir, const std::string& name) override
    {
        bool found = false;
        // A listing that cannot be read tells nothing against the name.
        if (!ReadEntries(dir, [&](const char* entry) {
                found = name == entry;
                return !found;
            }))
            return true;
        return found;
    }

    size_t MaxNameLength(const Directory& dir) override
    {
        const long max = ::fpathconf(dir.handle.Fd(), _PC_NAME_MAX);
        return max > 0 ? static_cast<size_t>(max) : 255;
    }

private:
    FileSystemLimits m_limits;

    // Creates a new file under a free hidden name in the directory `dirFd`,
    // readable and writable by us only and carrying our mark; 0 or the error.
    static int CreateHidden(int dirFd, NewFile& file)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = HiddenName();
            FileHandle fd(::openat(dirFd, name.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!fd.IsOpen()) {
                if (errno == EEXIST) continue;
                return errno;
            }
            MarkAsNew(fd.Fd());
            file.handle = std::move(fd);
            file.hiddenName = name;
            return 0;
        }
        return EEXIST;
    }

    // Hands the name of each entry of `dir` to `each` until it returns
    // false; false when the listing cannot be read.
    template <class Each>
    static bool ReadEntries(const Directory& dir, Each each)
    {
        const int copy = ::fcntl(dir.handle.Fd(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return false;
        DIR* listing = ::fdopendir(copy);
        if (!listing) {
            ::close(copy);
            return false;
        }
        ::rewinddir(listing);
        while (const dirent* entry = ::readdir(listing))
            if (!each(entry->d_name)) break;
        ::closedir(listing);
        return true;
    }

    // How an entry gets a second name in the trash: a hard link there
    // (LinkIntoTrash), or a new file there for its copy (CreateTrashCopy).
    enum class TrashWay { Link, Copy };

    // The entries of a group whose info files are open at once, at the most.
    static constexpr size_t kTrashGroupMost = 128;

    // An entry of a group on its way to the trash.
    struct GroupEntry {
        TrashItem* item = nullptr;
        std::string path;  // for messages
        TrashLookups::Place* place = nullptr;
        std::string recorded;  // the path its info file records
        int attempt = 1;       // the try of a free name in the trash
        std::string trashName;
        FileHandle infoFile;
    };

    // The errors of linkat that say the file system gives no second names
    // (rather than that this one failed).
    static bool LinksUnsupported(int error)
    {
        return error == EPERM || error == EMLINK || error == EXDEV || error == ENOSYS ||
               error == ENOTSUP || error == EOPNOTSUPP;
    }

    // Checks that the entry `name` is still the file `expected` describes, and
    // finds the trash that takes it and the path its info file records; the
    // status says why not otherwise.
    Status FindTrashFor(const Directory& dir, const std::string& name, const FileInfo& expected,
                        TrashLookups& lookups, TrashLookups::Place*& place, std::string& recorded)
    {
        const std::string path = dir.PathOf(name);
        if (Status status = CheckUnchanged(dir, name, expected); !status) return status;
        MountIdentity mount;
        std::string absDir;
        if (const int error = lookups.Locate(dir, mount, absDir)) return TrashRefused(path, error);
        place = &lookups.TrashOf(dir, mount);
        const std::string absPath = (absDir == "/" ? "" : absDir) + "/" + name;
        if (const int error = RecordedPath(place->trash, absPath, recorded))
            return TrashRefused(path, error);
        return Status::Ok();
    }

    // Moves the entries of a group into their trash, so that none is there
    // without its info file on the device: every info file written and its
    // writing started, then each flushed (the first flush commits them all
    // to the journal; the others find little left) and each info/ once;
    // then the entries renamed and each files/ flushed once. An entry that
    // fails takes back its own info file and leaves the others going.
    // Returns the entries whose name was taken in files/ (by a file without
    // its info file), to go again under their next names.
    std::vector<GroupEntry> MoveGroup(std::vector<GroupEntry>& entries, TrashLookups& lookups)
    {
        for (GroupEntry& entry : entries)
            entry.item->result = ReserveTrashName(entry.place->trash, entry.item->name,
                                                  TrashInfoText(entry.recorded), entry.path,
                                                  entry.attempt, entry.trashName, entry.infoFile);
        // Every info file's writing started before the first flush waits, so
        // that the journal commit the first one forces carries them all.
        if (entries.size() > 1)
            for (GroupEntry& entry : entries)
                if (entry.item->result)
                    ::sync_file_range(entry.infoFile.Fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
        auto fail = [](GroupEntry& entry, int error) {
            entry.infoFile.Reset();
            TakeBackInfo(entry.place->trash, entry.trashName);
            entry.item->result = Status::Error(Status::Op::Trash, entry.path, error);
        };
        std::vector<int> flushError(entries.size(), 0);
        AtOnce(entries.size(), [&](size_t i) {
            if (entries[i].item->result && ::fsync(entries[i].infoFile.Fd()) != 0)
                flushError[i] = errno;
        });
        for (size_t i = 0; i < entries.size(); ++i) {
            GroupEntry& entry = entries[i];
            if (!entry.item->result) continue;
            if (flushError[i] != 0) {
                fail(entry, flushError[i]);
                continue;
            }
            entry.infoFile.Reset();
            entry.place->infoWritten = true;
        }
        for (const auto& place : lookups.Places()) {
            if (!place->infoWritten) continue;
            place->infoWritten = false;
            if (::fsync(place->trash.info.Fd()) == 0 || errno == EINVAL) continue;
            const int error = errno;
            for (GroupEntry& entry : entries)
                if (entry.place == place.get() && entry.item->result) fail(entry, error);
        }
        std::vector<GroupEntry> again;
        for (GroupEntry& entry : entries) {
            if (!entry.item->result) continue;
            TrashPlace& trash = entry.place->trash;
            const int error =
                RenameNoReplace(entry.item->dir->handle.Fd(), entry.item->name.c_str(),
                                trash.files.Fd(), entry.trashName.c_str(), m_limits);
            if (error == 0) {
                entry.place->moved = true;
                continue;
            }
            fail(entry, error);
            if (error == EEXIST) {
                ++entry.attempt;
                again.push_back(std::move(entry));
            } else if (HomeTrashElsewhere(trash, error)) {
                entry.item->result = TrashRefused(entry.path, 0);
            }
        }
        for (const auto& place : lookups.Places()) {
            if (!place->moved) continue;
            place->moved = false;
            ::fsync(place->trash.files.Fd());
        }
        return again;
    }

    // Gives the entry `name` a second name in the trash that takes it, or
    // a new file there for its copy, the way `way` says.
    Status IntoTrash(const Directory& dir, const std::string& name, const FileInfo& expected,
                     TrashWay way, TrashLink& link, NewFile* copy)
    {
        TrashLookups lookups;
        TrashLookups::Place* place = nullptr;
        std::string recorded;
        if (Status status = FindTrashFor(dir, name, expected, lookups, place, recorded); !status)
            return status;
        const std::string path = dir.PathOf(name);
        const Status added = AddToTrash(dir, name, place->trash, recorded, path, way, link, copy);
        if (added || !HomeTrashElsewhere(place->trash, added.Errno())) return added;
        link.cannotLink = false;
        return TrashRefused(path, 0);
    }

    // Gives the trash `place` a second name of the entry, or a new file for
    // its copy, under a free name, its info file first (created exclusively,
    // it reserves the name); `link` then names it.
    Status AddToTrash(const Directory& dir, const std::string& name, TrashPlace& place,
                      const std::string& recorded, const std::string& path, TrashWay way,
                      TrashLink& link, NewFile* copy)
    {
        const std::string info = TrashInfoText(recorded);
        for (int attempt = 1;; ++attempt) {
            std::string trashName;
            FileHandle infoFile;
            if (Status status =
                    ReserveTrashName(place, name, info, path, attempt, trashName, infoFile);
                !status)
                return status;
            const bool synced = ::fsync(infoFile.Fd()) == 0;
            const int syncError = errno;
            infoFile.Reset();
            if (!synced) {
                TakeBackInfo(place, trashName);
                return Status::Error(Status::Op::Trash, path, syncError);
            }
            int error = 0;
            if (way == TrashWay::Link) {
                if (!m_limits.hardLinks)
                    error = EPERM;
                else if (::linkat(dir.handle.Fd(), name.c_str(), place.files.Fd(),
                                  trashName.c_str(), 0) != 0)
                    error = errno;
            } else {
                // The copy is written under a hidden name and takes the
                // entry's name only once it is complete and flushed: a run
                // killed on the way leaves no partial file that the trash
                // would offer to restore.
                struct stat taken {};
                if (::fstatat(place.files.Fd(), trashName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) ==
                    0)
                    error = EEXIST;
                else
                    error = CreateHidden(place.files.Fd(), *copy);
            }
            if (error == 0) {
                // A copy is flushed once it is written (SettleTrashCopy);
                // only a second name that is on the device lets the first go.
                if (way == TrashWay::Link &&
                    (::fsync(place.info.Fd()) != 0 || ::fsync(place.files.Fd()) != 0)) {
                    error = errno;
                    ::unlinkat(place.files.Fd(), trashName.c_str(), 0);
                    TakeBackInfo(place, trashName);
                    return Status::Error(Status::Op::Trash, path, error);
                }
                link.files = std::move(place.files);
                link.info = std::move(place.info);
                link.name = trashName;
                if (way == TrashWay::Copy) link.copyName = copy->hiddenName;
                return Status::Ok();
            }
            TakeBackInfo(place, trashName);
            if (error == EEXIST) continue;  // a file without its info file: try the next name
            if (way == TrashWay::Link && LinksUnsupported(error)) link.cannotLink = true;
            return Status::Error(Status::Op::Trash, path, error);
        }
    }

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

void RaiseDescriptorLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

uint64_t DescriptorLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return static_cast<uint64_t>(limit.rlim_cur);
}

FileSystem& SystemFileSystem()
{
    static PosixFileSystem layer;
    return layer;
}

std::unique_ptr<FileSystem> MakeSystemFileSystem(const FileSystemLimits& limits)
{
    return std::make_unique<PosixFileSystem>(limits);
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
