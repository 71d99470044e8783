#pragma once
// The Encrypt and Decrypt batches: every file of the list, one after the other.

#include "engine/BatchFrontEnd.h"
#include "engine/CipherMethod.h"

struct BatchOutcome {
    int done = 0;          // files turned into a container / back into plain files
    int reported = 0;      // files reported and kept
    bool aborted = false;  // the batch stopped early at a file error
};

BatchOutcome RunEncryptBatch(BatchFrontEnd& ui, CipherMethod method);
BatchOutcome RunDecryptBatch(BatchFrontEnd& ui);
