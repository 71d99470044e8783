#include "sys/FileError.h"

#include "sys/Status.h"

namespace {

std::string EnglishReason(FileError::Cause cause, int error, const std::string& detail)
{
    using Cause = FileError::Cause;
    switch (cause) {
        case Cause::System:
            return SystemErrorText(error);
        case Cause::NotRegular:
            return "the file is not a regular file";
        case Cause::NamedPipe:
            return "the file is a named pipe, not a regular file";
        case Cause::Socket:
            return "the file is a socket, not a regular file";
        case Cause::Device:
            return "the file is a device, not a regular file";
        case Cause::TooLarge:
            return "the file is larger than " + detail + " MiB; it cannot be this program's file";
        case Cause::Utf16:
            return "the file is UTF-16; save it as UTF-8";
        case Cause::NotText:
            return "the file holds zero bytes and is not a text file";
        case Cause::Empty:
            return "the file is empty";
        case Cause::NoProductId:
            return "the file has no \"Product ID\" entry naming the translation file";
        case Cause::NoSection:
            return "the file has no language section " + detail;
        case Cause::NoSectionNorFallback:
            return "the file has neither the language section " + detail + " nor " +
                   FileError::kFallbackSection;
        case Cause::NotReplaced:
            return "the new content could not replace the file";
    }
    return {};
}

}  // namespace

FileError::FileError(std::string path, int error)
    : FileError(std::move(path), Cause::System, {}, error)
{
}

FileError::FileError(std::string path, Cause cause, std::string detail)
    : FileError(std::move(path), cause, std::move(detail), 0)
{
}

FileError::FileError(std::string path, Cause cause, std::string detail, int error)
    : std::runtime_error(path + ": " + EnglishReason(cause, error, detail)),
      m_strPath(std::move(path)),
      m_strReason(EnglishReason(cause, error, detail)),
      m_cause(cause),
      m_nErrno(error),
      m_strDetail(std::move(detail))
{
}
