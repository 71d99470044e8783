#pragma once
// The outcome of an operation: success, or what failed (the operation), on
// which file (the path as the user gave it) and why (the system's error number,
// or one of our own reasons with the value it names). The one error type below
// the front ends; cheap to copy. A function that also hands back a value
// returns Expected<T>: the value, or the Status that says why there is none.
// Both must be used; a result dropped on purpose says so with a cast to void
// and a comment.

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace sealer {

class [[nodiscard]] Status {
public:
    // What was being done when it failed.
    enum class Op {
        None,
        Open,  // opening a file or directory
        Stat,  // reading a file's status
        Read,
        Create,  // creating the new file
        Write,
        Sync,      // forcing data to the storage device
        Lock,      // taking the advisory lock
        Metadata,  // carrying owner, permissions or extended attributes over
        Link,      // giving the new file its name
        SyncDir,   // forcing a directory's entries to the device
        Remove,
        Trash,
    };

    // Reasons of our own, beside the system's error numbers.
    enum class Reason {
        System,       // see Errno()
        NotRegular,   // not a regular file, of no kind named below
        NamedPipe,    // a named pipe instead of a regular file
        Socket,       // a socket instead of a regular file
        Device,       // a device instead of a regular file
        TooLarge,     // beyond the size a reader accepts (Detail(): the limit in MiB, if named)
        Utf16,        // a text file in UTF-16
        InUse,        // another run holds the lock
        Changed,      // the file is not the one that was opened, or changed since
        NoTrash,      // no trash can be made on the file's file system
        TrashNotOwn,  // the trash directory is a link or another user's
        // The data files (config.ini, the translation file).
        NotText,               // it holds zero bytes
        Empty,                 // config.ini without any content
        NoProductId,           // config.ini names no translation file
        NoSection,             // the translation file lacks the section Detail()
        NoSectionNorFallback,  // ... lacks the section Detail() and the English one
        NotReplaced,           // the new content could not be renamed over the file
        // The command-line tool's own reasons. A usage problem's Path() is
        // the option it concerns (the command for UsageUnknownOption), its
        // Detail() the argument as typed.
        UsageNoCommand,        // no command
        UsageUnknownCommand,   // Detail(), typed where the command goes, is none
        UsageStandsAlone,      // --help or --version after a command
        UsageUnknownOption,    // the command takes no option Detail()
        UsageTakesNoValue,     // a value for an option that takes none
        UsageNeedsMethod,      // --method last, without its value
        UsageNeedsDescriptor,  // a descriptor option last, without its value
        UsageUnknownMethod,    // no method is named Detail()
        UsageNotADescriptor,   // Detail() is no descriptor number
        UsageNoFiles,          // a command without files
        PasswordTooLong,       // a password line longer than Detail() characters
        PasswordNotOpen,       // the password's descriptor is not open for reading
        NoTerminal,            // no terminal to ask for the password on
        PagePlaceholder,       // a page template's placeholder Detail() is unknown or mistyped
        // The engine's own reasons. The first group ends the work on one file
        // of a batch, which reports the file, keeps it and goes on (the batch
        // turns each into its report; Detail() is English, for logs).
        NotRegularFile,     // a list entry that is no regular file
        NotAContainer,      // the file is no container of ours
        Damaged,            // Detail(): why
        PasswordRejected,   // the password does not open the container
        ChangedWhileRead,   // the file did not end where it did when opened
        VerifyMismatch,     // the new file read back differs from what was written
        HardLinked,         // the file has other names
        TargetExists,       // a file of the new name exists and may not be replaced
        TargetInList,       // a file of the new name is a later entry of the list
        NameTooLong,        // the new name is longer than the file system allows
        NameTooShort,       // the name is too short to name the decrypted file after it
        MetadataNotCopied,  // owner, permissions or attributes could not be carried over
        DirectoryChanged,   // the file's directory is no longer the one first opened
        AlreadySealed,      // already in the form asked for
        NotResealed,        // no trash could keep the old container
        Declined,           // the user kept the file, or gave no usable password
        StoppedByUser,      // the user stopped the batch at this file
        // A key could not be derived from a password for a reason other than
        // memory (which is the system's ENOMEM); Detail(): which.
        KeyNotDerived,
        // A container's header refused (Detail(): why, in English). A file
        // that is no container at all is NotAContainer.
        HeaderTruncated,     // a magic, but shorter than its header
        HeaderBadMethod,     // an encryption method this reader does not know
        HeaderInconsistent,  // password check bytes that do not fit the method
        HeaderUnsupported,   // a sealed format, key derivation or cost this reader does not take
        // The platform layer's own reasons.
        KeyWithoutValue,  // a config.ini key is the file's last line (Detail(): the key)
    };

    Status() = default;
    static Status Ok() { return Status(); }
    static Status Error(Op op, std::string path, int error)
    {
        return Status(op, std::move(path), Reason::System, error, {});
    }
    static Status Failure(Op op, std::string path, Reason reason, std::string detail = {})
    {
        return Status(op, std::move(path), reason, 0, std::move(detail));
    }

    bool ok() const { return m_op == Op::None; }
    explicit operator bool() const { return ok(); }

    Op Operation() const { return m_op; }
    Reason Why() const { return m_reason; }
    int Errno() const { return m_errno; }
    const std::string& Path() const { return m_path; }
    // The value the reason names (a size limit, a section tag); mostly empty.
    const std::string& Detail() const { return m_detail; }

    // The reason in English, and "path: reason", for logs, tests and the
    // last-resort message before a catalogue is loaded.
    std::string ReasonText() const;
    std::string ToString() const;

private:
    Status(Op op, std::string path, Reason reason, int error, std::string detail)
        : m_op(op),
          m_reason(reason),
          m_errno(error),
          m_path(std::move(path)),
          m_detail(std::move(detail))
    {
    }

    Op m_op = Op::None;
    Reason m_reason = Reason::System;
    int m_errno = 0;
    std::string m_path;
    std::string m_detail;
};

// A value, or the Status that says why there is none.
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_value(std::move(value)) {}
    Expected(Status status) : m_status(std::move(status)) { assert(!m_status.ok()); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Ok() when there is a value.
    const Status& status() const { return m_status; }

    T& value() &
    {
        assert(ok());
        return *m_value;
    }
    const T& value() const&
    {
        assert(ok());
        return *m_value;
    }
    T&& value() &&
    {
        assert(ok());
        return std::move(*m_value);
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::optional<T> m_value;
    Status m_status;
};

// The system's description of an error number, in English.
std::string SystemErrorText(int error);

}  // namespace sealer
