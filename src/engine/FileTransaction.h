#pragma once
// The work on one file of a batch, from the first look at it to the removal of
// the file it replaces.
//
// The new file is written in the file's own directory (held open, so that no
// step re-reads the path) with no name, or a short hidden one; as it is
// written, each range is read back from the storage device and compared with
// what was read or produced; it is given the source's owner, permissions and
// attributes, flushed, and only then given its final name, never over an
// existing file without consent.
// The file it replaces is removed last, and only while its name still refers
// to the file that was read, unchanged. A failure at any step leaves every
// existing file as it was.

#include "engine/BatchFrontEnd.h"
#include "engine/CipherMethod.h"
#include "engine/SealedFormat.h"
#include "engine/SecureWipe.h"
#include "engine/TaskThread.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sealer {

// A file as the batch knows it: which file it is, in which directory, under
// which name.
struct ListedFile {
    FileInfo info;
    FileIdentity directory;
    std::string directoryPath;  // as the batch opens it
    std::string name;

    // Perhaps the same file under another spelling of its name, on a file
    // system that ignores case and gives a file another identity for each
    // spelling (exFAT through FUSE): another identity, but the same
    // directory, the same name but for the case of its letters, and the same
    // size and times. It is, unless the directory lists both names.
    bool MaybeSpellingOf(const ListedFile& other) const;
};

// The passwords the user gave for the whole batch, each once, in the order
// given; every copy is wiped when the batch ends (a deque never moves its
// strings, so no stale copy is left behind as it grows).
class BatchPasswords {
public:
    BatchPasswords() = default;
    ~BatchPasswords();
    BatchPasswords(const BatchPasswords&) = delete;
    BatchPasswords& operator=(const BatchPasswords&) = delete;

    const std::deque<std::string>& All() const { return m_passwords; }
    bool Empty() const { return m_passwords.empty(); }
    void Add(const std::string& password);

private:
    std::deque<std::string> m_passwords;
};

// What the batch lends each file's work: the front end, the files, buffers
// that live as long as the batch, and what it knows of the list.
struct BatchContext {
    BatchContext(BatchFrontEnd& frontEnd, FileSystem& fileSystem, size_t chunk)
        : ui(frontEnd), files(fileSystem), chunkSize(chunk)
    {
    }

    BatchFrontEnd& ui;
    FileSystem& files;
    size_t chunkSize;
    // Sealed keys: one derivation per distinct password in the batch.
    SealedKeyCache sealedKeys;
    BatchPasswords batchPasswords;
    // Re-sealing: the new password, asked once for the whole batch.
    BatchPasswords newPassword;

    // Decryption removes containers for good instead of moving them to the
    // trash (the user asked for it).
    bool removeContainers = false;

    // The directory `path` names. Which directory that is, is settled the
    // first time the batch asks (for every entry when it starts); from then
    // on the path must lead to that same directory, or the status says
    // Reason::Changed: a directory swapped for a link midway never redirects
    // a write or a removal. A directory is held open while the batch works
    // in it, at most kHeldDirectories at once and fewer when the process may
    // open few files (half of what the limit leaves beside a file's work), so
    // that a list over thousands of directories never runs out of descriptors.
    Expected<const Directory*> OpenDirectory(const std::string& path);
    // Which directory `path` was settled to be (after OpenDirectory).
    const FileIdentity& DirectoryIdentity(const std::string& path) const
    {
        return directories.at(path).id;
    }
    static constexpr size_t kHeldDirectories = 64;
    struct HeldDirectory {
        Directory directory;
        FileIdentity id;
        uint64_t lastUse = 0;
    };
    std::map<std::string, HeldDirectory> directories;
    uint64_t directoryUses = 0;
    size_t directoriesHeld = 0;
    size_t mostHeld = 0;  // settled at the first directory, after the limit was raised
    // Directories an old file was removed from; the batch flushes each once
    // at its end, before its closing message (a removal that a crash undoes
    // leaves the old file beside its complete new one, nothing lost).
    std::set<const Directory*> removedIn;

    // True when `id` is a list entry after `index` that is still to come: a
    // file of that name is never replaced.
    std::function<bool(size_t index, const ListedFile& file)> isLaterEntry;

    // Whether two entries name one file (see ListedFile).
    bool SameFile(const ListedFile& a, const ListedFile& b);
    // Called once for every directory the batch works in, before the first
    // new file is made there.
    std::function<void(const Directory& dir)> enteringDirectory;

    // For a file of several chunks: the worker transforms, hashes and writes
    // one chunk and the checker reads back what was written a few chunks
    // before, while this thread reads the next.
    TaskThread worker;
    TaskThread checker;
    // Grow-only buffers that live as long as the batch: two of each for the
    // chunks, one for the worker's and one for the read beside it, and the
    // check's own. They hold plain content, so each file's work wipes what
    // it used of them when it ends (WipeBuffers), however it ends.
    struct Buffer {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        size_t used = 0;  // the most handed out since the last wipe
        uint8_t* Room(size_t need)
        {
            if (size < need) {
                Wipe();
                data.reset(new uint8_t[need]);
                size = need;
            }
            used = std::max(used, need);
            return data.get();
        }
        void Wipe()
        {
            if (data) WipeBytes(data.get(), used);
            used = 0;
        }
    };
    Buffer in[2], out[2];
    Buffer readBack, readBackPlain;
    void WipeBuffers()
    {
        for (Buffer* buffer : {&in[0], &in[1], &out[0], &out[1], &readBack, &readBackPlain})
            buffer->Wipe();
    }
};

// How one file ended, when it did not end the batch.
struct FileResult {
    FileOutcome outcome = FileOutcome::Done;
    bool stopBatch = false;  // a file error, or the front end asked to stop
};

// Small files, done as a group: the new file of each is written ahead of its
// turn, then the group's files are flushed one after another (their data
// already on its way to the device), checked and named, each directory is
// flushed once for all of them, and their old files are removed. Each file
// keeps every promise of a file done alone, and the front end hears of each
// in its turn, exactly as if it had been.
class FileGroup {
public:
    FileGroup(BatchContext& context, BatchKind kind, CipherMethod method);
    ~FileGroup();
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;

    // Whether a file of `size` bytes is one for a group (small files of a
    // batch that encrypts or decrypts), and whether this one has room for it.
    bool Suits(uint64_t size) const;
    bool HasRoom(uint64_t size, const std::string& path) const;
    // Does the work on entry `index` up to its new file written, telling the
    // front end nothing yet. False when the file needs the user or did not
    // get that far: nothing of the attempt is left, and the file is to be
    // done alone, in its turn, once the group is finished.
    bool TryAdd(size_t index, const std::string& path);
    bool Empty() const { return m_members.empty(); }
    // Lets go of the files in the group: they stay as they were, and the
    // front end heard nothing of them.
    void Drop();
    // Finishes every file of the group, in order; `finished` hears how each
    // ended, after the front end heard everything else of it.
    void Finish(const std::function<void(size_t index, const FileResult& result)>& finished);

    static constexpr uint64_t kLargestFile = uint64_t{1} << 20;
    static constexpr size_t kMostFiles = 64;
    static constexpr uint64_t kMostBytes = uint64_t{16} << 20;
    // Few enough that the batch never lets go of a directory a file of the
    // group is in (it lets go of the one unused longest).
    static constexpr size_t kMostDirectories = 16;
    static_assert(kMostDirectories < BatchContext::kHeldDirectories);

private:
    struct Member;
    BatchContext& m_ctx;
    BatchKind m_kind;
    CipherMethod m_method;
    size_t m_mostFiles = kMostFiles;
    std::vector<std::unique_ptr<Member>> m_members;
    std::set<std::string> m_directories;  // as the list names them
    // Directories where a new file has a name from the start: their files
    // are done alone.
    std::set<std::string> m_namedNewFiles;
    // The new names the group's files take: directory and folded name.
    std::set<std::tuple<uint64_t, uint64_t, std::string>> m_targets;
    uint64_t m_bytes = 0;
};

// A failure of a step that names no file (a key's derivation, a job that
// could not start), as a failure on `path`.
Status OnFile(const Status& status, const std::string& path);

// The path without the slashes at its end (but "/" itself).
std::string TrimmedPath(std::string path);

FileResult EncryptOneFile(BatchContext& context, size_t index, const std::string& path,
                          CipherMethod method);
FileResult DecryptOneFile(BatchContext& context, size_t index, const std::string& path);
FileResult ResealOneFile(BatchContext& context, size_t index, const std::string& path);

}  // namespace sealer
