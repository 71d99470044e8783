#pragma once
// A file that could not be opened, read or written, with its path and the
// reason. Raised where the operation cannot report through its result.

#include <stdexcept>
#include <string>

class FileError : public std::runtime_error {
public:
    // Why the file could not be used, beside the system's error numbers. The
    // front ends show each in the user's language.
    enum class Cause {
        System,                // see Errno()
        NotRegular,            // not a regular file, of no kind named below
        NamedPipe,             // a named pipe instead of a regular file
        Socket,                // a socket instead of a regular file
        Device,                // a device instead of a regular file
        TooLarge,              // larger than Detail() MiB
        Utf16,                 // a text file in UTF-16
        NotText,               // it holds zero bytes
        Empty,                 // config.ini without any content
        NoProductId,           // config.ini names no translation file
        NoSection,             // the translation file lacks the section Detail()
        NoSectionNorFallback,  // ... lacks the section Detail() and the English one
        NotReplaced,           // the new content could not be renamed over the file
    };

    // The system's error number `error`.
    FileError(std::string path, int error);
    // One of our own causes; `detail` is its argument where it has one.
    FileError(std::string path, Cause cause, std::string detail = {});

    const std::string& Path() const { return m_strPath; }
    // The reason in English, for logs, tests and the message shown before a
    // catalogue is loaded.
    const std::string& Reason() const { return m_strReason; }
    Cause Why() const { return m_cause; }
    int Errno() const { return m_nErrno; }
    const std::string& Detail() const { return m_strDetail; }

    // The section every translation file must have.
    static constexpr const char* kFallbackSection = "[1033]";

private:
    FileError(std::string path, Cause cause, std::string detail, int error);

    std::string m_strPath;
    std::string m_strReason;
    Cause m_cause = Cause::System;
    int m_nErrno = 0;
    std::string m_strDetail;
};

// A call whose arguments cannot be honoured (a config key that is the last line).
class InvalidArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
