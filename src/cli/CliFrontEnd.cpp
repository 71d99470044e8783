#include "cli/CliFrontEnd.h"

#include "cli/PasswordInput.h"
#include "cli/TerminalText.h"
#include "engine/PasswordRules.h"
#include "engine/SecureWipe.h"
#include "i18n/TextIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

void Err(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string LongerThanAllowed()
{
    return "The password is longer than " + std::to_string(kMaxPasswordLength) + " characters.\n";
}

// Tells why no password was read from `source`; true when one was.
bool PasswordWasRead(const PasswordRead& read, const std::string& source)
{
    switch (read.status) {
        case PasswordReadStatus::Ok:
            return true;
        case PasswordReadStatus::TooLong:
            Err(LongerThanAllowed());
            break;
        case PasswordReadStatus::NotOpen:
            Err("Cannot read the password from " + source + ": it is not open for reading.\n");
            break;
        case PasswordReadStatus::ReadError:
            Err("Cannot read the password from " + source + ": " + std::strerror(read.error) +
                "\n");
            break;
        case PasswordReadStatus::NoTerminal:
            Err("There is no terminal to ask for the password; pass it with --password-fd N.\n");
            break;
    }
    return false;
}

}  // namespace

CliFrontEnd::CliFrontEnd(Settings settings, std::vector<std::string> files,
                         std::function<std::string(int)> texts)
    : m_settings(settings), m_rows(std::move(files)), m_texts(std::move(texts))
{
    m_escapeNames = ::isatty(STDERR_FILENO);
    m_progressBar = !settings.quiet && m_escapeNames;
}

CliFrontEnd::~CliFrontEnd()
{
    if (m_password) WipeString(*m_password);
}

std::string CliFrontEnd::Text(int number)
{
    return m_texts(number);
}

bool CliFrontEnd::Ask(const std::string&)
{
    return true;  // the command itself is the confirmation
}

void CliFrontEnd::Tell(const std::string& message)
{
    ClearProgressLine();
    if (m_settings.quiet &&
        (message == Text(TextId::EncryptDone) || message == Text(TextId::DecryptDone)))
        return;
    if (!m_escapeNames) {
        Err(message + "\n");
        return;
    }
    // Messages name the row's file and, when decrypting, the file named like
    // it without its last four characters.
    const std::string_view name = m_currentName;
    const std::string_view decrypted =
        m_settings.encrypting ? name
                              : name.substr(0, name.size() - std::min<size_t>(name.size(), 4));
    Err(EscapedMessage(message, {name, decrypted}) + "\n");
}

bool CliFrontEnd::AskPassword(const PasswordRequest& request, std::string& password)
{
    if (m_refused) return false;
    if (!m_password) {
        std::string entered;
        if (!ReadPassword(request, entered)) {
            WipeString(entered);
            m_refused = true;
            return false;
        }
        m_password = std::move(entered);
    }
    password = *m_password;
    return true;
}

bool CliFrontEnd::ReadPassword(const PasswordRequest& request, std::string& password)
{
    std::string repeat;
    bool twoFields = false;
    if (m_settings.passwordFd >= 0) {
        if (!ReadPasswordFromFd(password)) return false;
    } else {
        ClearProgressLine();
        if (!ReadPasswordFromTerminal(request.label1, password)) return false;
        if (m_settings.encrypting) {
            twoFields = true;
            if (!ReadPasswordFromTerminal(request.label2, repeat)) {
                WipeString(repeat);
                return false;
            }
        }
    }
    const std::vector<int> broken = PasswordRuleViolations(password, repeat, twoFields);
    WipeString(repeat);
    for (int number : broken) Err(Text(number) + "\n");
    if (password.size() > kMaxPasswordLength) {
        Err(LongerThanAllowed());
        return false;
    }
    return broken.empty();
}

bool CliFrontEnd::ReadPasswordFromFd(std::string& password)
{
    return PasswordWasRead(ReadPasswordLine(m_settings.passwordFd, password),
                           "file descriptor " + std::to_string(m_settings.passwordFd));
}

bool CliFrontEnd::ReadPasswordFromTerminal(const std::string& prompt, std::string& password)
{
    return PasswordWasRead(::ReadPasswordFromTerminal(prompt, password), "the terminal");
}

void CliFrontEnd::SetInfo(const std::string&) {}

void CliFrontEnd::ShowProgress(bool show)
{
    if (!show) ClearProgressLine();
}

void CliFrontEnd::SetProgress(int position)
{
    if (!m_progressBar) return;
    constexpr int kWidth = 30;
    const int filled = position * kWidth / 100;
    std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kWidth - filled), ' ') + "] ";
    const std::string percent = std::to_string(position);
    line += std::string(3 - percent.size(), ' ') + percent + "% " + EscapedText(m_currentName) +
            "\033[K";
    Err(line);
    m_lineShown = true;
}

std::string CliFrontEnd::RowPath(int row)
{
    const std::string& path = m_rows.at(static_cast<size_t>(row));
    if (m_currentName != path) {
        ClearProgressLine();
        m_currentName = path;
    }
    return path;
}

void CliFrontEnd::DeleteRow(int row)
{
    m_rows.erase(m_rows.begin() + row);
}

void CliFrontEnd::ClearProgressLine()
{
    if (!m_lineShown) return;
    Err("\r\033[K");
    m_lineShown = false;
}
