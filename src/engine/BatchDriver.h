#pragma once
// The Encrypt, Decrypt, Verify and Re-seal batches: every file of a list, one
// after the other.

#include "engine/BatchFrontEnd.h"
#include "engine/CipherMethod.h"
#include "sys/FileSystem.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace sealer {

struct BatchOutcome {
    int done = 0;          // files turned into a container / back into plain files
    int reported = 0;      // files reported and kept
    int skipped = 0;       // files kept without a report (no password, not replaced); entries stay
    bool aborted = false;  // the batch stopped early (a file error, or the front end asked)
};

// How a batch reaches the files; the defaults are the system's files and
// chunks of up to 1 MiB.
struct BatchOptions {
    FileSystem* files = nullptr;  // nullptr: SystemFileSystem()
    size_t chunkSize = size_t{1} << 20;
    // Decryption deletes each container for good instead of moving it to the
    // trash.
    bool removeContainers = false;
    // Directories the caller already knows (a folder walk saw them), by the
    // path the list's entries give them: a path that leads to another
    // directory when the batch gets there is reported as changed, and its
    // files are kept.
    std::map<std::string, FileIdentity> knownDirectories;
};

// `files` is the list as it stood when the batch was started; the front end
// hears of each entry by its index there.
BatchOutcome RunEncryptBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                             CipherMethod method, const BatchOptions& options = {});
BatchOutcome RunDecryptBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                             const BatchOptions& options = {});
// Reads every container of the list without writing anything and reports
// what it found in each (see VerifyOneFile): `done` counts the intact ones.
BatchOutcome RunVerifyBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                            const BatchOptions& options = {});

// Turns each container, of any method, into a Sealed container of the same
// name without writing its plain content anywhere; the old container goes to
// the trash.
BatchOutcome RunResealBatch(BatchFrontEnd& ui, const std::vector<std::string>& files,
                            const BatchOptions& options = {});

}  // namespace sealer
