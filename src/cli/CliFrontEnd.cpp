#include "cli/CliFrontEnd.h"

#include "engine/PasswordRules.h"
#include "engine/SecureWipe.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

void Err(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// One line from `fd`, without its line end. False on a read error.
bool ReadLine(int fd, std::string& line, int& error)
{
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0 || c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

CliFrontEnd::CliFrontEnd(Settings settings, std::vector<std::string> files,
                         std::function<std::string(int)> texts, std::string locale)
    : m_settings(settings),
      m_files(std::move(files)),
      m_texts(std::move(texts)),
      m_strLocale(std::move(locale))
{
    m_progressBar = !settings.quiet && ::isatty(STDERR_FILENO);
}

CliFrontEnd::~CliFrontEnd()
{
    if (m_password) WipeString(*m_password);
}

namespace {

std::string ShownPath(const std::string& path)
{
    return path;
}

}  // namespace

bool CliFrontEnd::ConfirmReplace(const std::string& file, const std::string& target)
{
    if (m_settings.force) return true;
    // No question on the terminal: the file is reported and kept, --force replaces.
    BatchReport report;
    report.code = ReportCode::TargetExists;
    report.file = file;
    report.target = target;
    Report(report);
    return false;
}

void CliFrontEnd::Report(const BatchReport& report)
{
    ClearProgressLine();
    const bool closing =
        report.code == ReportCode::EncryptDone || report.code == ReportCode::DecryptDone;
    if (m_settings.quiet && closing) return;
    Err(ReportMessage(report, m_texts, m_strLocale, ShownPath) + "\n");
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
        const bool encrypting = request.kind == BatchKind::Encrypt;
        if (!ReadPasswordFromTerminal(
                Text(encrypting ? TextId::EncryptPasswordLabel : TextId::DecryptPasswordLabel),
                password))
            return false;
        if (encrypting) {
            twoFields = true;
            if (!ReadPasswordFromTerminal(Text(TextId::EncryptPasswordRepeat), repeat)) {
                WipeString(repeat);
                return false;
            }
        }
    }
    const std::vector<int> broken = PasswordRuleViolations(password, repeat, twoFields);
    WipeString(repeat);
    for (int number : broken) Err(Text(number) + "\n");
    if (password.size() > kMaxPasswordLength) {
        Err("The password is longer than " + std::to_string(kMaxPasswordLength) + " characters.\n");
        return false;
    }
    return broken.empty();
}

bool CliFrontEnd::ReadPasswordFromFd(std::string& password)
{
    int error = 0;
    if (!ReadLine(m_settings.passwordFd, password, error)) {
        Err("Cannot read the password from file descriptor " +
            std::to_string(m_settings.passwordFd) + ": " + std::strerror(error) + "\n");
        return false;
    }
    return true;
}

bool CliFrontEnd::ReadPasswordFromTerminal(const std::string& prompt, std::string& password)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        Err("There is no terminal to ask for the password; pass it with --password-fd N.\n");
        return false;
    }
    const std::string shown = prompt + " ";
    if (::write(tty, shown.data(), shown.size()) < 0) {
        // The prompt is a courtesy; reading still works.
    }
    termios saved{};
    const bool haveTermios = ::tcgetattr(tty, &saved) == 0;
    if (haveTermios) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        silent.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSANOW, &silent);
    }
    int error = 0;
    const bool ok = ReadLine(tty, password, error);
    if (haveTermios) ::tcsetattr(tty, TCSANOW, &saved);
    ::close(tty);
    if (!ok)
        Err(std::string("Cannot read the password from the terminal: ") + std::strerror(error) +
            "\n");
    return ok;
}

void CliFrontEnd::FileStarted(size_t index, BatchKind)
{
    ClearProgressLine();
    m_currentName = ShownPath(m_files.at(index));
}

void CliFrontEnd::SetProgress(BatchPhase, int percent)
{
    if (!m_progressBar) return;
    constexpr int kWidth = 30;
    const int filled = percent * kWidth / 100;
    std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kWidth - filled), ' ') + "] ";
    const std::string shown = std::to_string(percent);
    line += std::string(3 - shown.size(), ' ') + shown + "% " + m_currentName + "\033[K";
    Err(line);
    m_lineShown = true;
}

void CliFrontEnd::ClearProgressLine()
{
    if (!m_lineShown) return;
    Err("\r\033[K");
    m_lineShown = false;
}
