/*
 * Turns a Status into an exception: the path constructors delegate to the first, whose base takes
 * the text before the Status is moved into m_status.
 */
#include "sys/FileError.h"

#include <utility>

namespace sealer {

FileError::FileError(Status status)
    : std::runtime_error(status.ToString()), m_status(std::move(status))
{
}

FileError::FileError(std::string path, int error, Status::Op op)
    : FileError(Status::Error(op, std::move(path), error))
{
}

FileError::FileError(std::string path, Cause cause, std::string detail)
    : FileError(Status::Failure(Status::Op::Read, std::move(path), cause, std::move(detail)))
{
}

}  // namespace sealer
