#pragma once
// The outcome of an operation on the outside world: success, or what failed
// (the operation), on which file (the path as the user gave it) and why (the
// system's error number, or one of our own reasons). Cheap to copy; never
// thrown.

#include <string>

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
        System,      // see Errno()
        NotRegular,  // not a regular file
        TooLarge,    // beyond the size a reader accepts
        Utf16,       // a text file in UTF-16
        InUse,       // another run holds the lock
        Changed,     // the file is not the one that was opened, or changed since
        NoTrash,     // no trash can be made on the file's file system
    };

    Status() = default;
    static Status Ok() { return Status(); }
    static Status Error(Op op, std::string path, int error)
    {
        return Status(op, std::move(path), Reason::System, error);
    }
    static Status Failure(Op op, std::string path, Reason reason)
    {
        return Status(op, std::move(path), reason, 0);
    }

    bool ok() const { return m_op == Op::None; }
    explicit operator bool() const { return ok(); }

    Op Operation() const { return m_op; }
    Reason Why() const { return m_reason; }
    int Errno() const { return m_errno; }
    const std::string& Path() const { return m_path; }

    // "path: reason" in English, for logs, tests and the last-resort message
    // before a catalogue is loaded.
    std::string ToString() const;

private:
    Status(Op op, std::string path, Reason reason, int error)
        : m_op(op), m_reason(reason), m_errno(error), m_path(std::move(path))
    {
    }

    Op m_op = Op::None;
    Reason m_reason = Reason::System;
    int m_errno = 0;
    std::string m_path;
};

// The system's description of an error number, in English.
std::string SystemErrorText(int error);
