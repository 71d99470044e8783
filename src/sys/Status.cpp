/*
 * Turns the reason a Status carries into a short English phrase. The text is picked by m_reason
 * alone; depending on the reason it then works in m_errno, m_path or m_detail, which were set when
 * the Status was built and are only read here. ToString puts the path in front and also copes with
 * success, while ReasonText presumes a failure.
 */
#include "sys/Status.h"

namespace sealer {

std::string Status::ReasonText() const
{
    // The switch has no default label, so a compiler that warns about unhandled enumerators can
    // point out a Reason added without a text. A value outside the enumeration ends at the empty
    // string below.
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
            // Detail has to be a bare number as text, since the unit is added here: "16" gives
            // "the file is larger than 16 MiB; it cannot be this program's file". Without a limit
            // the shorter text avoids a gap in the sentence.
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
            // Detail goes in unquoted, here and in the next case, so an empty one would leave a
            // gap.
            return "the file has no language section " + m_detail;
        case Reason::NoSectionNorFallback:
            return "the file has neither the language section " + m_detail + " nor the English one";
        case Reason::NotReplaced:
            return "the new content could not replace the file";
        // The command-line tool's own reasons.
        case Reason::UsageNoCommand:
            return "a command is needed";
        case Reason::UsageUnknownCommand:
            return "unknown command \"" + m_detail + "\"";
        case Reason::UsageStandsAlone:
            // For this reason the path is no file but the option, and serves as the subject:
            // "--help" gives "--help stands alone".
            return m_path + " stands alone";
        case Reason::UsageUnknownOption:
            // Here Detail is the option as typed, and the path is the command that does not take
            // it.
            return "unknown option \"" + m_detail + "\" for " + m_path;
        case Reason::UsageTakesNoValue:
            return m_path + " takes no value";
        case Reason::UsageNeedsMethod:
            return m_path + " needs a method name or number";
        case Reason::UsageNeedsDescriptor:
            return m_path + " needs a file descriptor number";
        case Reason::UsageUnknownMethod:
            return "unknown method \"" + m_detail + "\"";
        case Reason::UsageNotADescriptor:
            return "\"" + m_detail + "\" is not a file descriptor number";
        case Reason::UsageNoFiles:
            return "no files given";
        case Reason::PasswordTooLong:
            return "the password is longer than " + m_detail + " characters";
        case Reason::PasswordNotOpen:
            return "the descriptor is not open for reading";
        case Reason::NoTerminal:
            return "there is no terminal to ask for the password";
        case Reason::PagePlaceholder:
            return "unknown or mistyped placeholder " + m_detail;
        // The engine's own reasons.
        case Reason::NotRegularFile:
            // Same words as NotRegular, but a separate reason, so code that branches on Why() can
            // tell the two apart.
            return "the file is not a regular file";
        case Reason::NotAContainer:
            return "the file is not an encrypted file";
        case Reason::Damaged:
            // The colon is added only when there is a Detail to follow it.
            return m_detail.empty() ? "the file is damaged" : "the file is damaged: " + m_detail;
        case Reason::PasswordRejected:
            return "the password does not open the file";
        case Reason::ChangedWhileRead:
            return "the file changed while it was read";
        case Reason::VerifyMismatch:
            return "the new file read back differs from what was written";
        case Reason::HardLinked:
            return "the file has other names";
        case Reason::TargetExists:
            return "a file of the new name exists";
        case Reason::TargetInList:
            return "a file of the new name is a later entry of the list";
        case Reason::NameTooLong:
            return "the new name is too long for the file system";
        case Reason::NameTooShort:
            return "the name is too short to name the decrypted file after it";
        case Reason::MetadataNotCopied:
            return "owner, permissions or attributes could not be carried over";
        case Reason::DirectoryChanged:
            return "the file's folder changed";
        case Reason::AlreadySealed:
            return "the file is sealed with the new password already";
        case Reason::NotResealed:
            return "no trash could keep the old file";
        case Reason::Declined:
            return "the file was left as it is";
        case Reason::StoppedByUser:
            return "the batch was stopped";
        case Reason::KeyNotDerived:
            return m_detail.empty() ? "the key could not be derived from the password"
                                    : "the key could not be derived from the password: " + m_detail;
        case Reason::HeaderTruncated:
        case Reason::HeaderBadMethod:
        case Reason::HeaderInconsistent:
        case Reason::HeaderUnsupported:
            // Detail replaces the text here instead of completing it, so it has to be a full
            // statement by itself. Without one, all four header reasons read the same.
            return m_detail.empty() ? "the container's header is damaged" : m_detail;
        case Reason::KeyWithoutValue:
            return "the entry \"" + m_detail + "\" is the last line and has no value line";
    }
    return {};
}

std::string Status::ToString() const
{
    // Success is tested first because a default Status has Reason::System with error number 0, for
    // which ReasonText would ask the system for a description.
    return ok() ? "OK" : m_path + ": " + ReasonText();
}

}  // namespace sealer
