#pragma once
// What the encryption and decryption batches need from the window (or the
// terminal, or a test) that runs them. The batches know nothing else of it,
// and hand it no sentences: what happened travels as a BatchReport.

#include "engine/BatchReport.h"

#include <cstddef>
#include <string>

namespace sealer {

enum class BatchKind {
    Encrypt,
    Decrypt,
    Verify,  // reads containers and writes nothing
    Reseal,  // a container of any method made a Sealed one of the same name
};

// What the work on one file is busy with, for the progress display.
enum class BatchPhase {
    Transforming,  // encrypting or decrypting
    Checking,      // reading the new file back and comparing
};

struct PasswordRequest {
    // Encrypting: the password is typed twice. Re-sealing: Decrypt asks the
    // container's own password, Reseal the new one (typed twice, once for
    // the batch).
    BatchKind kind = BatchKind::Encrypt;
    std::string file;  // the file it is for, as the list names it
    // Decrypting: the passwords given for the whole batch do not open this
    // file, so it needs one of its own.
    bool batchPasswordFailed = false;
};

// How one entry of the list ended.
enum class FileOutcome {
    Done,       // replaced by its counterpart
    Reported,   // reported and kept (or done with the old file kept as well)
    Kept,       // done, but the file it replaces is still there and reported
    Skipped,    // kept without a report (not replaced, or the batch stopped at its prompt)
    Duplicate,  // the same file as an earlier entry, handled there
    Failed,     // a step failed and the batch stops here: the file is as it was
};

class BatchFrontEnd {
public:
    virtual ~BatchFrontEnd() = default;

    // The question before an encryption batch; true for Yes.
    virtual bool ConfirmEncrypt() = 0;
    // A file named `target` exists; true to replace it with the new file.
    virtual bool ConfirmReplace(const std::string& file, const std::string& target) = 0;
    // Asks the password for one file. `forBatch` is set when the user wants it
    // used for the batch's other files too: encrypting, they are not asked
    // again; decrypting, it is tried on each container first. Returns false
    // when the user stopped the batch instead (`password` is then left
    // empty): the batch ends before this file.
    virtual bool AskPassword(const PasswordRequest& request, std::string& password,
                             bool& forBatch) = 0;
    // Something the user is to be told.
    virtual void Report(const BatchReport& report) = 0;

    // The batch has begun working on the list / has ended (also after the
    // encryption question was answered No, and after an empty list).
    virtual void BatchStarted(BatchKind kind) = 0;
    virtual void BatchEnded(BatchKind kind) = 0;

    // Work on entry `index` of the list begins.
    virtual void FileStarted(size_t index, BatchKind kind) = 0;
    // The method at work (a container's method while decrypting).
    virtual void SetCurrentMethod(int method) { (void)method; }
    // Progress through the whole work on the current file, 0..100.
    virtual void SetProgress(BatchPhase phase, int percent) = 0;
    // Entry `index` is finished.
    virtual void FileFinished(size_t index, FileOutcome outcome) = 0;

    // Called often during long work, so that a front end on the same thread
    // can keep its window responsive.
    virtual void Pump() {}

    // True once the front end wants the batch to end before the next file and
    // before the next prompt. Files already done stay done; no closing
    // message is shown.
    virtual bool StopRequested() { return false; }
};

}  // namespace sealer
