#pragma once
// What the batches tell their front end, as data: a code and its arguments.
// The front ends turn a report into text in the user's language.

#include "sys/FileSystem.h"
#include "sys/Status.h"

#include <cstdint>
#include <string>

namespace sealer {

enum class ReportCode {
    // The batch cannot start.
    EncryptEmptyList,
    DecryptEmptyList,
    VerifyEmptyList,
    ResealEmptyList,

    // One file is reported and kept; the batch goes on.
    NotRegularFile,     // kind: what it is instead
    NotAContainer,      // the file is no container of ours
    PasswordRejected,   // the password does not fit this container
    Damaged,            // detail: why, in English (for logs; the message is general)
    ChangedWhileRead,   // sizes: expected, read
    VerifyMismatch,     // the new file read back differs from what was written
    HardLinked,         // count: the number of names the file has
    InUse,              // another run holds the file
    TargetExists,       // target: a file of the new name exists and may not be replaced
    TargetInList,       // target: a file of the new name is a later entry of the list
    NameTooLong,        // target: the new name is longer than the file system allows
    NameTooShort,       // the name is too short to name the decrypted file after it
    MetadataNotCopied,  // status: owner, permissions or attributes could not be carried over
    DirectoryChanged,   // the file's directory is no longer the one the batch started with
    AlreadySealed,      // re-sealing: Sealed with the new password already; untouched
    NotResealed,        // status: no trash could keep the old container; it is unchanged

    // The new file has its name, but the old one stays (counted as reported).
    NotDurable,        // target, status: the directory could not be flushed; the source is kept
    SourceChanged,     // target: the source changed or moved while it was processed; kept
    RemoveFailed,      // target, status: the source could not be removed
    TrashUnavailable,  // target, status: no trash took the container; it is kept

    // The batch stops at this file; the files after it are not processed.
    FileError,  // status: what failed where

    // Every file was done.
    EncryptDone,
    DecryptDone,

    // What verifying found in one file (beside NotRegularFile, NotAContainer
    // and PasswordRejected). Verifying writes nothing and never stops at a file.
    VerifiedWhole,   // actual: the method; every byte of the body is authenticated
    VerifiedHeader,  // actual: the method; header and password check right, the body
                     // cannot be checked (the methods before Sealed)
    DamagedAt,       // actual: the byte where the container stops being one; detail: why
    Unreadable,      // status: the step that failed
    ResealDone,
};

struct BatchReport {
    ReportCode code = ReportCode::FileError;
    std::string file;    // the file as the list names it
    std::string target;  // the new file's path, where it matters
    Status status;       // the failed step, where it matters
    FileKind kind = FileKind::Other;
    uint64_t expected = 0;
    uint64_t actual = 0;
    std::string detail;  // English detail for logs and tests; never shown alone
};

}  // namespace sealer
