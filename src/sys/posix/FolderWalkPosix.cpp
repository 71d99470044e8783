// The folder walk on POSIX systems: openat/fstatat from directory handles.

#include "sys/FolderWalk.h"

#include "sys/FileSystem.h"
#include "sys/Platform.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sealer {

namespace {

// Directories held open at once besides the folder itself; a deeper
// directory's ancestors are closed and opened again through "..".
constexpr size_t kOpenDirectories = 16;

struct Entry {
    std::string name;
    bool directory = false;
    dev_t device = 0;
    ino_t inode = 0;
};

struct Frame {
    FileHandle handle;  // closed while the frame is deep in the stack
    std::string path;   // for the file paths and messages
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<Entry> entries;  // the subfolders and files still to visit
    size_t next = 0;
};

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The mount a directory lies on; nothing where the system does not say.
std::optional<uint64_t> MountIdOf(int fd)
{
    struct statx stx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) != 0 ||
        (stx.stx_mask & STATX_MNT_ID) == 0)
        return std::nullopt;
    return stx.stx_mnt_id;
}

bool Same(const struct stat& st, dev_t device, ino_t inode)
{
    return st.st_dev == device && st.st_ino == inode;
}

class Walker {
public:
    Walker(FolderWalkResult& result, const FolderWalkOptions& options)
        : m_result(result), m_options(options)
    {
        // The home trash may lie inside the folder (a walk of the home).
        const Expected<std::string> dataHome = platform::UserDataDir();
        struct stat st {};
        if (dataHome && ::stat((*dataHome + "/Trash").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            m_homeTrash = st;
    }

    Status Run(const std::string& folder)
    {
        FileHandle root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!root.IsOpen()) return Status::Error(Status::Op::Open, folder, errno);
        struct stat st {};
        if (::fstat(root.Fd(), &st) != 0) return Status::Error(Status::Op::Stat, folder, errno);
        m_device = st.st_dev;
        m_mountId = MountIdOf(root.Fd());
        Frame top;
        top.handle = std::move(root);
        top.path = folder;
        top.device = st.st_dev;
        top.inode = st.st_ino;
        if (!List(top)) {
            const Status status = m_result.unreadable.back();
            m_result.unreadable.pop_back();
            return status;
        }
        m_stack.push_back(std::move(top));
        Walk();
        return Status::Ok();
    }

private:
    void Walk()
    {
        while (!m_stack.empty()) {
            if (m_options.cancelled && m_options.cancelled()) {
                m_result.cancelled = true;
                return;
            }
            Frame& frame = m_stack.back();
            if (frame.next == frame.entries.size()) {
                Leave();
                continue;
            }
            const Entry entry = frame.entries[frame.next++];
            if (!entry.directory) {
                if (!AddFile(frame, entry)) return;
                continue;
            }
            Enter(frame, entry);
        }
    }

    // Takes a regular file (its size read again through the handle's
    // directory); false when the limit is reached.
    bool AddFile(const Frame& frame, const Entry& entry)
    {
        struct stat st {};
        if (::fstatat(frame.handle.Fd(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || !Same(st, entry.device, entry.inode))
            return true;  // gone or replaced since the listing: not there any more
        if (m_options.maxFiles != 0 && m_result.files.size() >= m_options.maxFiles) {
            m_result.tooMany = true;
            return false;
        }
        m_result.files.push_back(Join(frame.path, entry.name));
        m_result.directories.emplace(
            DirectoryOf(m_result.files.back()),
            FileIdentity{static_cast<uint64_t>(frame.device), static_cast<uint64_t>(frame.inode)});
        m_result.sizes.push_back(static_cast<uint64_t>(st.st_size));
        m_result.totalSize += m_result.sizes.back();
        return true;
    }

    void Enter(Frame& parent, const Entry& entry)
    {
        const std::string path = Join(parent.path, entry.name);
        FileHandle handle(::openat(parent.handle.Fd(), entry.name.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!handle.IsOpen()) {
            // A link or another kind of file put there since the listing is
            // refused by O_NOFOLLOW/O_DIRECTORY, and that is a change too.
            const int error = errno;
            if (error == ELOOP || error == ENOTDIR)
                m_result.unreadable.push_back(
                    Status::Failure(Status::Op::Open, path, Status::Reason::Changed));
            else if (error != ENOENT)
                m_result.unreadable.push_back(Status::Error(Status::Op::Open, path, error));
            return;
        }
        struct stat st {};
        if (::fstat(handle.Fd(), &st) != 0) {
            m_result.unreadable.push_back(Status::Error(Status::Op::Stat, path, errno));
            return;
        }
        if (!Same(st, entry.device, entry.inode)) {
            m_result.unreadable.push_back(
                Status::Failure(Status::Op::Open, path, Status::Reason::Changed));
            return;
        }
        // A bind mount of the same file system shows the same device: only
        // its mount tells it apart.
        if (m_mountId && MountIdOf(handle.Fd()) != m_mountId) {
            ++m_result.leftOut;
            return;
        }
        Frame frame;
        frame.handle = std::move(handle);
        frame.path = path;
        frame.device = st.st_dev;
        frame.inode = st.st_ino;
        if (!List(frame)) return;
        m_stack.push_back(std::move(frame));
        // Only the deepest few stay open (the folder itself too).
        if (m_stack.size() > kOpenDirectories + 1)
            m_stack[m_stack.size() - kOpenDirectories - 1].handle.Reset();
    }

    // Done with the deepest directory: back to its parent, opened again
    // through ".." when it was closed; it must still be the same directory.
    void Leave()
    {
        FileHandle child = std::move(m_stack.back().handle);
        m_stack.pop_back();
        if (m_stack.empty() || m_stack.back().handle.IsOpen()) return;
        Frame& parent = m_stack.back();
        FileHandle reopened(::openat(child.Fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (reopened.IsOpen() && ::fstat(reopened.Fd(), &st) == 0 &&
            Same(st, parent.device, parent.inode)) {
            parent.handle = std::move(reopened);
            return;
        }
        // Moved away midway: what is left of it is not walked, and said so.
        m_result.unreadable.push_back(
            Status::Failure(Status::Op::Open, parent.path, Status::Reason::Changed));
        parent.next = parent.entries.size();
        // Its own parent is reached through its handle, which is gone: the
        // frames above are abandoned up to the first one still open.
        while (!m_stack.empty() && !m_stack.back().handle.IsOpen()) {
            if (&m_stack.back() != &parent)
                m_result.unreadable.push_back(Status::Failure(Status::Op::Open, m_stack.back().path,
                                                              Status::Reason::Changed));
            m_stack.pop_back();
        }
    }

    // Reads the directory's entries, keeping the files and folders the walk
    // takes, sorted by name; false (and reported) when it cannot be listed.
    bool List(Frame& frame)
    {
        const int fd = ::openat(frame.handle.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            m_result.unreadable.push_back(Status::Error(Status::Op::Open, frame.path, errno));
            return false;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            m_result.unreadable.push_back(Status::Error(Status::Op::Open, frame.path, errno));
            ::close(fd);
            return false;
        }
        std::optional<Status> problem;
        for (;;) {
            errno = 0;
            const dirent* item = ::readdir(dir);
            if (!item) {
                if (errno != 0) problem = Status::Error(Status::Op::Read, frame.path, errno);
                break;
            }
            const std::string name = item->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            if (::fstatat(frame.handle.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;  // removed since it was listed
                problem = Status::Error(Status::Op::Stat, frame.path, errno);
                break;
            }
            Entry entry{name, S_ISDIR(st.st_mode), st.st_dev, st.st_ino};
            if (!Takes(entry, st)) {
                ++m_result.leftOut;
                continue;
            }
            frame.entries.push_back(std::move(entry));
        }
        ::closedir(dir);
        if (problem) {
            m_result.unreadable.push_back(*problem);
            frame.entries.clear();
            return false;
        }
        std::sort(frame.entries.begin(), frame.entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return true;
    }

    bool Takes(const Entry& entry, const struct stat& st) const
    {
        if (st.st_dev != m_device) return false;  // another file system mounted here
        if (S_ISREG(st.st_mode)) return !IsHiddenNewFileName(entry.name);
        if (!S_ISDIR(st.st_mode)) return false;
        if (IsTrashDirectoryName(entry.name)) return false;
        return !(m_homeTrash && Same(st, m_homeTrash->st_dev, m_homeTrash->st_ino));
    }

    // The mount of the folder itself, where the system tells mounts apart.
    std::optional<uint64_t> m_mountId;
    FolderWalkResult& m_result;
    const FolderWalkOptions& m_options;
    std::optional<struct stat> m_homeTrash;
    dev_t m_device = 0;
    std::vector<Frame> m_stack;
};

}  // namespace

bool IsTrashDirectoryName(const std::string& name)
{
    if (name == ".Trash") return true;
    constexpr std::string_view prefix = ".Trash-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status WalkFolder(const std::string& folder, FolderWalkResult& result,
                  const FolderWalkOptions& options)
{
    result = FolderWalkResult{};
    Walker walker(result, options);
    return walker.Run(folder);
}

}  // namespace sealer
