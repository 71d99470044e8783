#pragma once
// The one file layer of the program. Files are reached through handles that
// close themselves; every step after a directory is opened is taken relative
// to that directory's handle, never by re-reading a path, so a directory that
// is swapped for a symbolic link mid-way never redirects a write or a removal.
// Every operation that can fail returns a Status; the group operations give
// each entry a Status of its own, and the hint StartWriteback and the clean-up
// Discard return nothing. Tests wrap the layer to make any step fail or to act
// between two steps.

#include "sys/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sealer {

enum class FileKind { Regular, Directory, SymbolicLink, Fifo, Device, Socket, Other };

// Which file an entry is, and whether it changed.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
    FileKind kind = FileKind::Other;
    FileIdentity id;
    uint64_t size = 0;
    uint32_t mode = 0;  // permission bits (07777)
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t links = 1;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    // Same file, same size and times: nothing has been written to it.
    bool SameContentAs(const FileInfo& other) const
    {
        return id == other.id && size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs;
    }
};

// An open file or directory; closed when it goes out of scope.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() { Reset(); }
    FileHandle(FileHandle&& other) noexcept : m_fd(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset();

private:
    int m_fd = -1;
};

// A directory held open; `path` is how the user named it, for messages only.
struct Directory {
    FileHandle handle;
    std::string path;

    // The user's path of an entry of this directory, for messages.
    std::string PathOf(const std::string& name) const;
};

// A new file being written in a directory. It has no name (or a short hidden
// one) until it is published; a file that was never published disappears.
struct NewFile {
    FileHandle handle;
    std::string hiddenName;  // empty while the file has no name at all
    bool published = false;
    uint64_t written = 0;         // bytes written so far
    uint64_t writebackStart = 0;  // the first byte whose writeback is not started
};

// A second name that an entry was given in the trash (see LinkIntoTrash), or
// the copy that stands in for it (see CreateTrashCopy): where it is, so that
// it can be taken back.
struct TrashLink {
    FileHandle files;  // the trash's files/
    FileHandle info;   // the trash's info/
    std::string name;  // the entry's name in files/; empty when there is none
    // LinkIntoTrash failed because the file system has no hard links (FAT,
    // exFAT, some FUSE file systems): a copy may stand in for the second name.
    bool cannotLink = false;
    // The hidden name in files/ of a copy that is not settled yet (see
    // CreateTrashCopy); it takes `name` when it is.
    std::string copyName;
};

// A new file to flush as one of a group (see FileSystem::SyncGroup).
struct SyncItem {
    NewFile* file = nullptr;
    std::string path;  // for messages
    Status result = Status::Ok();
};

// An entry to move to the trash or remove as one of a group (see
// TrashGroupIfUnchanged).
struct TrashItem {
    const Directory* dir = nullptr;
    std::string name;
    FileInfo expected;
    Status result = Status::Ok();  // set by the call, one per entry
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens the directory `path` (as the user named it).
    virtual Status OpenDirectory(const std::string& path, Directory& dir) = 0;
    // Status of the entry `name` itself (a symbolic link is not followed).
    virtual Status StatAt(const Directory& dir, const std::string& name, FileInfo& info) = 0;
    // Opens the entry `name` for reading; a symbolic link is refused, a FIFO
    // does not block.
    virtual Status OpenForReading(const Directory& dir, const std::string& name,
                                  FileHandle& file) = 0;
    virtual Status Stat(const FileHandle& file, const std::string& path, FileInfo& info) = 0;
    // Takes an exclusive advisory lock without waiting; Reason::InUse when
    // another process holds one.
    virtual Status Lock(const FileHandle& file, const std::string& path) = 0;
    // Reads up to `size` bytes; `got` is 0 only at the end of the file.
    virtual Status Read(const FileHandle& file, const std::string& path, uint8_t* buffer,
                        size_t size, size_t& got) = 0;
    // The same from a position, without moving the file's offset.
    virtual Status ReadAt(const FileHandle& file, const std::string& path, uint64_t offset,
                          uint8_t* buffer, size_t size, size_t& got) = 0;

    // Creates a new, empty file in `dir`, readable and writable by us only,
    // locked, and with no name where the file system allows.
    virtual Status CreateNew(const Directory& dir, NewFile& file) = 0;
    // Writes all `size` bytes or fails. The device starts writing every few
    // MiB already, so that settling a range or the final flush finds little
    // left to do.
    virtual Status Write(NewFile& file, const std::string& path, const uint8_t* data,
                         size_t size) = 0;
    // Gives the new file `source`'s owner and group (where we may), its
    // permission bits without set-user-ID and set-group-ID, and its access
    // control list and user extended attributes.
    virtual Status CopyMetadata(const FileHandle& source, const FileInfo& sourceInfo, NewFile& file,
                                const std::string& path) = 0;
    // Starts writing the new file's bytes that are not on their way yet to
    // the storage device, without waiting: a group of files flushed one
    // after another then finds its data already going. Only a hint; what
    // fails shows in the flush.
    virtual void StartWriteback(NewFile& file) = 0;
    // Waits until the bytes [offset, offset + length) of the new file are
    // written to the storage device, then lets the page cache forget them, so
    // that reading them again reads the device where there is one. Safe beside
    // a Write of later bytes on another thread.
    virtual Status SettleRange(const NewFile& file, const std::string& path, uint64_t offset,
                               uint64_t length) = 0;
    // Forces the data and the file's metadata to the storage device, then lets
    // the page cache forget the data.
    virtual Status SyncAndDropCache(NewFile& file, const std::string& path) = 0;
    // SyncAndDropCache for each file of a group, each with its own result.
    // The flushes may run at the same time, so that the file system can
    // carry many in one commit to the device.
    virtual void SyncGroup(std::vector<SyncItem>& items)
    {
        for (SyncItem& item : items) item.result = SyncAndDropCache(*item.file, item.path);
    }
    // Gives the new file the name `name`. Without `replace`, an existing entry
    // of that name is never touched (the error is EEXIST).
    virtual Status Publish(const Directory& dir, NewFile& file, const std::string& name,
                           bool replace) = 0;
    // Removes a new file that was not published (nothing when it has no name).
    virtual void Discard(const Directory& dir, NewFile& file) = 0;
    // Forces the directory's entries to the storage device.
    virtual Status SyncDirectory(const Directory& dir) = 0;

    // Removes the entry `name` permanently, or moves it to the trash (the
    // home trash when the file lies on its mount, else the one at the top of
    // the file's mount), if it is still the file `expected` describes and
    // unchanged (Reason::Changed otherwise; nothing is removed then). When no
    // trash can take it, the entry stays and the status says why.
    virtual Status RemoveIfUnchanged(const Directory& dir, const std::string& name,
                                     const FileInfo& expected) = 0;
    virtual Status TrashIfUnchanged(const Directory& dir, const std::string& name,
                                    const FileInfo& expected) = 0;
    // Moves each entry to the trash as TrashIfUnchanged does, each with its own
    // result, but as one group: the trash of a mount is looked up once, the
    // info files are written and then flushed together, the entries moved,
    // and each trash directory flushed once. Never an entry in the trash
    // without its info file on the device. (Default: one TrashIfUnchanged
    // per entry.)
    virtual void TrashGroupIfUnchanged(std::vector<TrashItem>& items)
    {
        for (TrashItem& item : items)
            item.result = TrashIfUnchanged(*item.dir, item.name, item.expected);
    }
    // RemoveIfUnchanged for each entry of a group, each with its own result;
    // the removals may run at the same time (on a file system that discards
    // freed blocks at once, each waits for the device).
    virtual void RemoveGroupIfUnchanged(std::vector<TrashItem>& items)
    {
        for (TrashItem& item : items)
            item.result = RemoveIfUnchanged(*item.dir, item.name, item.expected);
    }
    // The same trash, but the entry keeps its name as well: the trash gets a
    // second name of the same file (and its info file), both flushed, so that
    // the entry can then be replaced by another file in one step and the old
    // one is in the trash whatever happens after. Needs hard links; where the
    // file system has none, nothing is done, the status says so and
    // `link.cannotLink` is set.
    virtual Status LinkIntoTrash(const Directory& dir, const std::string& name,
                                 const FileInfo& expected, TrashLink& link) = 0;
    // Where there are no hard links: the same trash gets a new, empty file of
    // its own (created exclusively under a hidden name, readable by us only)
    // and the info file for a free name of the entry `name`, if that entry is
    // still the file `expected` describes. The caller writes the entry's
    // bytes into `copy`, then settles it with SettleTrashCopy; `link` names
    // the copy, so that UnlinkFromTrash takes it back, however far it got.
    virtual Status CreateTrashCopy(const Directory& dir, const std::string& name,
                                   const FileInfo& expected, TrashLink& link, NewFile& copy) = 0;
    // Forces the copy's bytes to the storage device, gives the copy the name
    // its info file reserved, and forces the trash's directories: only then
    // does the copy stand for the entry.
    virtual Status SettleTrashCopy(TrashLink& link, NewFile& copy, const std::string& path) = 0;
    // Takes back a second name LinkIntoTrash gave, or the copy that
    // CreateTrashCopy made (the entry was not replaced after all). Failures
    // are ignored: the trash then holds one more copy, nothing is lost.
    virtual void UnlinkFromTrash(TrashLink& link) = 0;

    // Removes the hidden files that an interrupted earlier run (killed, power
    // lost) left in `dir`, where no process holds them any more and they
    // carry the mark this program gives its new files (a file system that
    // cannot hold the mark keeps them). They never hold the only copy of
    // anything. Failures are ignored.
    virtual void RemoveStaleNewFiles(const Directory& dir) = 0;

    // Whether the listing of `dir` holds an entry of exactly the name `name`
    // (on a file system that ignores case, a look-up finds other spellings
    // too; the listing has the one the entry really has).
    virtual bool ListsName(const Directory& dir, const std::string& name) = 0;

    // Longest name an entry of `dir` can have.
    virtual size_t MaxNameLength(const Directory& dir) = 0;
};

// The operating system's files.
FileSystem& SystemFileSystem();

// What the system's file layer is to do without, as if the file system
// lacked it: the ways taken on FAT, exFAT and other FUSE file systems, tried
// on any disk.
struct FileSystemLimits {
    bool unnamedFiles = true;     // O_TMPFILE
    bool noReplaceRename = true;  // renameat2 with RENAME_NOREPLACE
    bool hardLinks = true;        // a second name for a file
};
std::unique_ptr<FileSystem> MakeSystemFileSystem(const FileSystemLimits& limits);

// Lets the process hold as many open files as the system allows it (the soft
// limit raised to the hard one), for batches over many directories.
void RaiseDescriptorLimit();
// How many files the process may hold open at once.
uint64_t DescriptorLimit();

// True for the hidden names CreateNew gives.
bool IsHiddenNewFileName(const std::string& name);

// Directory part of a path ("." when it has none) and the name after it.
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace sealer
