#pragma once
// The Encrypt and Decrypt batches: every file of the list, one after the other.

#include "engine/BatchFrontEnd.h"
#include "engine/CipherMethod.h"

#include <cstddef>

class FileLayer;

struct BatchOutcome {
    int done = 0;          // files turned into a container / back into plain files
    int reported = 0;      // files reported and kept
    int skipped = 0;       // files kept without a report (no password given); rows stay
    bool aborted = false;  // the batch stopped early (a file error, or the front end asked)
};

BatchOutcome RunEncryptBatch(BatchFrontEnd& ui, CipherMethod method);
BatchOutcome RunDecryptBatch(BatchFrontEnd& ui);

// How a batch reaches the files; the defaults are the system's files and
// chunks of 1 MiB.
struct BatchOptions {
    FileLayer* files = nullptr;  // nullptr: SystemFileLayer()
    size_t chunkSize = size_t{1} << 20;
};

BatchOutcome RunEncryptBatch(BatchFrontEnd& ui, CipherMethod method, const BatchOptions& options);
BatchOutcome RunDecryptBatch(BatchFrontEnd& ui, const BatchOptions& options);
