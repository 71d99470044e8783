#include "sys/Status.h"

#include <cstring>

#ifndef _WIN32
#include <locale.h>
#endif

std::string SystemErrorText(int error)
{
#ifdef _WIN32
    return std::strerror(error);
#else
    // The C locale's descriptions, which stay English also where the window
    // has pointed the message catalogues at the user's language (LANGUAGE).
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c ? ::strerror_l(error, c) : std::strerror(error);
#endif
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
