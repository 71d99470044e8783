#include "sys/Status.h"

#include <cstring>

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

std::string Status::ToString() const
{
    if (ok()) return "OK";
    std::string reason;
    switch (m_reason) {
        case Reason::System:
            reason = SystemErrorText(m_errno);
            break;
        case Reason::NotRegular:
            reason = "not a regular file";
            break;
        case Reason::TooLarge:
            reason = "the file is too large";
            break;
        case Reason::Utf16:
            reason = "the file is in UTF-16; save it as UTF-8";
            break;
        case Reason::InUse:
            reason = "the file is in use by another run";
            break;
        case Reason::Changed:
            reason = "the file changed";
            break;
        case Reason::NoTrash:
            reason = "no trash can be made on its file system";
            break;
    }
    return m_path + ": " + reason;
}
