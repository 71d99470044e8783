#pragma once
// The file operations the encryption and decryption batches use, behind one
// seam so that tests can make any of them fail. Every operation returns 0 on
// success or the system's error number (errno) on failure; nothing throws.

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileKind { Regular, Directory, SymbolicLink, Fifo, Device, Socket, Other };

struct FileStatus {
    FileKind kind = FileKind::Other;
    uint64_t size = 0;
    uint32_t permissions = 0644;  // the permission bits (07777)
};

// "directory", "symbolic link", ... for messages.
const char* FileKindName(FileKind kind);

class FileLayer {
public:
    virtual ~FileLayer() = default;

    // Status of the directory entry itself (a symbolic link is not followed).
    virtual int StatEntry(const std::string& path, FileStatus& status) = 0;

    // Opens an existing file for reading; a symbolic link is refused.
    virtual int OpenForReading(const std::string& path, int& handle) = 0;
    virtual int StatHandle(int handle, FileStatus& status) = 0;
    // Reads up to `size` bytes; `got` is 0 only at the end of the file.
    virtual int Read(int handle, uint8_t* buffer, size_t size, size_t& got) = 0;

    // Creates a new, empty file with a name of its own in the directory of
    // `targetPath` (never the target's name, never an existing file), open
    // for writing, with the given permission bits.
    virtual int CreateTemporary(const std::string& targetPath, uint32_t permissions,
                                std::string& tempPath, int& handle) = 0;
    // Removes what an interrupted earlier run (killed, power lost) left of
    // its temporary files for `targetPath`. They never hold the only copy of
    // anything: a replaced file is removed only after its temporary file has
    // taken the final name. Failures are ignored.
    virtual void RemoveStaleTemporaries(const std::string& targetPath) { (void)targetPath; }
    // Writes all `size` bytes or fails.
    virtual int Write(int handle, const uint8_t* data, size_t size) = 0;
    // Forces the file's data to the storage device.
    virtual int Sync(int handle) = 0;
    virtual int Close(int handle) = 0;

    // Gives `from` the name `to`, replacing a file of that name in one step.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // Forces the directory holding `path` (its entries) to the storage device.
    virtual int SyncDirectoryOf(const std::string& path) = 0;
    // Removes one file permanently.
    virtual int Remove(const std::string& path) = 0;
};

// True for the names CreateTemporary gives for `targetName`.
bool IsTemporaryNameFor(const std::string& name, const std::string& targetName);

// The operating system's files.
FileLayer& SystemFileLayer();

// The system's description of an error number.
std::string ErrorText(int error);

// Directory part of a path ("." when it has none) and the name after it.
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);
