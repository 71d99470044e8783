#pragma once
// A file that could not be opened, read or written, with its path and the
// system's reason. Raised where the operation cannot report through its result.

#include <stdexcept>
#include <string>

class FileError : public std::runtime_error {
public:
    FileError(std::string path, std::string reason)
        : std::runtime_error(path + ": " + reason), m_strPath(std::move(path)),
          m_strReason(std::move(reason))
    {
    }

    const std::string& Path() const { return m_strPath; }
    const std::string& Reason() const { return m_strReason; }

private:
    std::string m_strPath;
    std::string m_strReason;
};

// A call whose arguments cannot be honoured (a config key that is the last line).
class InvalidArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
