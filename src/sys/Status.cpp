#include "sys/Status.h"

namespace sealer {

std::string Status::ReasonText() const
{
    switch (m_reason) {
        case Reason::System:
            return SystemErrorText(m_errno);
        case Reason::NotRegular:
            return "the file is not a regular file";
        case Reason::NamedPipe:
            return "the file is a named pipe, not a regular file";
        case Reason::Socket:
            return "the file is a socket, not a regular file";
        case Reason::Device:
            return "the file is a device, not a regular file";
        case Reason::TooLarge:
            return m_detail.empty() ? "the file is too large"
                                    : "the file is larger than " + m_detail +
                                          " MiB; it cannot be this program's file";
        case Reason::Utf16:
            return "the file is UTF-16; save it as UTF-8";
        case Reason::InUse:
            return "the file is in use by another run";
        case Reason::Changed:
            return "the file changed";
        case Reason::NoTrash:
            return "no trash can be made on its file system";
        case Reason::TrashNotOwn:
            return "the trash folder is a link or belongs to another user";
        case Reason::NotText:
            return "the file holds zero bytes and is not a text file";
        case Reason::Empty:
            return "the file is empty";
        case Reason::NoProductId:
            return "the file has no \"Product ID\" entry naming the translation file";
        case Reason::NoSection:
            return "the file has no language section " + m_detail;
        case Reason::NoSectionNorFallback:
            return "the file has neither the language section " + m_detail + " nor the English one";
        case Reason::NotReplaced:
            return "the new content could not replace the file";
        case Reason::KeyWithoutValue:
            return "the entry \"" + m_detail + "\" is the last line and has no value line";
    }
    return {};
}

std::string Status::ToString() const
{
    return ok() ? "OK" : m_path + ": " + ReasonText();
}

}  // namespace sealer
