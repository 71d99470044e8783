#include "cli/CliFrontEnd.h"

#include "cli/PasswordInput.h"
#include "cli/TerminalText.h"
#include "engine/PasswordRules.h"
#include "engine/SecureWipe.h"
#include "i18n/PasswordRuleText.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace sealer {

std::string CliFrontEnd::LongerThanAllowed() const
{
    return FillPlaceholders(Text(TextId::CliPasswordTooLong),
                            {{"max", std::to_string(kMaxPasswordLength)}}) +
           "\n";
}

// Tells why no password was read from descriptor `fd` (none: the terminal);
// true when one was.
bool CliFrontEnd::PasswordWasRead(const Status& read, std::optional<int> fd) const
{
    if (read) return true;
    const std::string reason = StatusReason(read, m_texts, m_locale);
    // These say all there is to say; any other reason is why the read failed.
    if (read.Why() == Status::Reason::PasswordTooLong || read.Why() == Status::Reason::NoTerminal) {
        WriteToStandardError(reason + "\n");
        return false;
    }
    WriteToStandardError(
        (fd ? FillPlaceholders(Text(TextId::CliPasswordFromFd),
                               {{"fd", std::to_string(*fd)}, {"reason", reason}})
            : FillPlaceholders(Text(TextId::CliPasswordFromTerminal), {{"reason", reason}})) +
        "\n");
    return false;
}

CliFrontEnd::CliFrontEnd(Settings settings, std::vector<std::string> files,
                         std::function<std::string(int)> texts, std::string locale)
    : m_settings(settings),
      m_files(std::move(files)),
      m_texts(std::move(texts)),
      m_locale(std::move(locale))
{
    m_escapeNames = ::isatty(STDERR_FILENO);
    m_progressBar = !settings.quiet && m_escapeNames;
}

CliFrontEnd::~CliFrontEnd()
{
    if (m_password) WipeString(*m_password);
    if (m_newPassword) WipeString(*m_newPassword);
}

// A name with control characters is shown escaped on a terminal, where its
// bytes could otherwise act as commands.
std::string CliFrontEnd::ShownPath(const std::string& path) const
{
    return m_escapeNames ? EscapedText(path) : path;
}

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
    if (m_settings.verifying && !report.file.empty()) {
        // What verifying found: one line for each file, the tool's output.
        // Names are escaped wherever the lines go, so that a name holding a
        // line break can never pass for a line of its own in a script.
        const auto shown = [](const std::string& path) { return EscapedText(path); };
        const std::string line =
            FillPlaceholders(Text(TextId::CliVerifyLine),
                             {{"file", shown(report.file)},
                              {"result", VerifyResultText(report, m_texts, m_locale, shown)}});
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return;
    }
    const bool closing = report.code == ReportCode::EncryptDone ||
                         report.code == ReportCode::DecryptDone ||
                         report.code == ReportCode::ResealDone;
    if (m_settings.quiet && closing) return;
    WriteToStandardError(
        ReportMessage(report, m_texts, m_locale,
                      [this](const std::string& path) { return ShownPath(path); }) +
        "\n");
}

bool CliFrontEnd::AskPassword(const PasswordRequest& request, std::string& password, bool& forBatch)
{
    forBatch = true;  // read once for the whole run
    if (m_refused) return false;
    // Re-sealing reads the new password apart from the containers' own.
    std::optional<std::string>& known =
        request.kind == BatchKind::Reseal ? m_newPassword : m_password;
    if (!known) {
        std::string entered;
        if (!ReadPassword(request, entered)) {
            WipeString(entered);
            m_refused = true;
            return false;
        }
        known = std::move(entered);
    }
    password = *known;
    return true;
}

bool CliFrontEnd::ReadPassword(const PasswordRequest& request, std::string& password)
{
    std::string repeat;
    bool twoFields = false;
    const bool newPassword = request.kind == BatchKind::Reseal;
    const int fd = newPassword ? m_settings.newPasswordFd : m_settings.passwordFd;
    if (fd >= 0) {
        if (!ReadPasswordFromFd(fd, password)) return false;
    } else {
        ClearProgressLine();
        const bool encrypting = request.kind == BatchKind::Encrypt || newPassword;
        const int label = newPassword  ? TextId::ResealPasswordLabel
                          : encrypting ? TextId::EncryptPasswordLabel
                                       : TextId::DecryptPasswordLabel;
        if (!ReadPasswordFromTerminal(Text(label), password)) return false;
        if (encrypting) {
            twoFields = true;
            if (!ReadPasswordFromTerminal(Text(TextId::EncryptPasswordRepeat), repeat)) {
                WipeString(repeat);
                return false;
            }
        }
    }
    const std::vector<PasswordRule> broken = PasswordRuleViolations(password, repeat, twoFields);
    WipeString(repeat);
    for (const PasswordRule rule : broken)
        WriteToStandardError(Text(PasswordRuleText(rule)) + "\n");
    if (password.size() > kMaxPasswordLength) {
        WriteToStandardError(LongerThanAllowed());
        return false;
    }
    return broken.empty();
}

bool CliFrontEnd::ReadPasswordFromFd(int fd, std::string& password)
{
    return PasswordWasRead(ReadPasswordFromDescriptor(fd, password), fd);
}

bool CliFrontEnd::ReadPasswordFromTerminal(const std::string& prompt, std::string& password)
{
    return PasswordWasRead(sealer::ReadPasswordFromTerminal(prompt, password), std::nullopt);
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
    // The progress line only appears on a terminal: the name is escaped there.
    line += std::string(3 - shown.size(), ' ') + shown + "% " + m_currentName + "\033[K";
    WriteToStandardError(line);
    m_lineShown = true;
}

void CliFrontEnd::ClearProgressLine()
{
    if (!m_lineShown) return;
    WriteToStandardError("\r\033[K");
    m_lineShown = false;
}

}  // namespace sealer
