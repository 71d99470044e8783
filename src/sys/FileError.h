#pragma once
// A Status thrown: the readers and writers of the data files (config.ini, the
// translation file) fail this way where their result cannot carry it.

#include "sys/Status.h"

#include <stdexcept>
#include <string>

namespace sealer {

class FileError : public std::runtime_error {
public:
    using Cause = Status::Reason;

    explicit FileError(Status status);
    // The system's error number `error` while reading (or, as `op` says,
    // otherwise using) the file at `path`.
    FileError(std::string path, int error, Status::Op op = Status::Op::Read);
    // One of our own reasons; `detail` is the value it names, where it has one.
    FileError(std::string path, Cause cause, std::string detail = {});

    const Status& status() const { return m_status; }
    const std::string& Path() const { return m_status.Path(); }
    // The reason in English (Status::ReasonText).
    std::string Reason() const { return m_status.ReasonText(); }
    Cause Why() const { return m_status.Why(); }
    int Errno() const { return m_status.Errno(); }
    const std::string& Detail() const { return m_status.Detail(); }

private:
    Status m_status;
};

// A call whose arguments cannot be honoured (a config key that is the last line).
class InvalidArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace sealer
