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
#include "engine/ChunkWorker.h"
#include "engine/CipherMethod.h"
#include "engine/SealedFormat.h"
#include "sys/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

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
    // in it, at most kHeldDirectories at once, so that a list over thousands
    // of directories never runs out of descriptors.
    Status OpenDirectory(const std::string& path, const Directory*& dir);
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
    ChunkWorker worker;
    ChunkWorker checker;
    // Grow-only buffers, not cleared between files: two of each for the
    // chunks, one for the worker's and one for the read beside it, and the
    // check's own.
    struct Buffer {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        uint8_t* Room(size_t need)
        {
            if (size < need) {
                data.reset(new uint8_t[need]);
                size = need;
            }
            return data.get();
        }
    };
    Buffer in[2], out[2];
    Buffer readBack, readBackPlain;
};

// How one file ended, when it did not end the batch.
struct FileResult {
    FileOutcome outcome = FileOutcome::Done;
    bool stopBatch = false;  // a file error, or the front end asked to stop
};

FileResult EncryptOneFile(BatchContext& context, size_t index, const std::string& path,
                          CipherMethod method);
FileResult DecryptOneFile(BatchContext& context, size_t index, const std::string& path);
FileResult ResealOneFile(BatchContext& context, size_t index, const std::string& path);

}  // namespace sealer
