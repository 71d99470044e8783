#pragma once
// The outcome of an operation on the outside world: success, or what failed
// (the operation), on which file (the path as the user gave it) and why (the
// system's error number, or one of our own reasons with the value it names).
// The one error type of the program; cheap to copy. Where a result cannot
// carry it, FileError throws it.

#include <string>

namespace sealer {

class Status {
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

// The system's description of an error number, in English.
std::string SystemErrorText(int error);

}  // namespace sealer
