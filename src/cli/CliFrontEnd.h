#pragma once
// The terminal as the front end of the batches: messages and an optional
// progress bar on standard error, no confirmation question, one password
// read once for the whole run.

#include "cli/PasswordInput.h"
#include "engine/BatchFrontEnd.h"
#include "sys/Status.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sealer {

class CliFrontEnd : public BatchFrontEnd {
public:
    struct Settings {
        int passwordFd = -1;     // read the password from this descriptor; -1: the terminal
        int newPasswordFd = -1;  // re-sealing: the same for the new password
        bool quiet = false;      // no progress bar, no closing message
        bool encrypting = true;  // the password is typed twice on the terminal
        bool force = false;      // replace existing files of the new files' names
        bool noTrash = false;    // delete decrypted containers instead of trashing them
        bool verifying = false;  // one line per file on standard output
    };

    // `texts` gives the catalogue's texts; `locale` the C library locale for
    // the system's error descriptions (empty: English).
    CliFrontEnd(Settings settings, std::vector<std::string> files,
                std::function<std::string(int)> texts, std::string locale = {});
    ~CliFrontEnd() override;

    const std::vector<std::string>& Files() const { return m_files; }

    // True once a password was refused (or could not be read); the batch has
    // then been asked to stop.
    bool PasswordRefused() const { return m_refused; }

    bool ConfirmEncrypt() override { return true; }  // the command itself is the confirmation
    bool ConfirmReplace(const std::string& file, const std::string& target) override;
    bool AskPassword(const PasswordRequest& request, std::string& password,
                     bool& forBatch) override;
    void Report(const BatchReport& report) override;
    void BatchStarted(BatchKind) override {}
    void BatchEnded(BatchKind) override { ClearProgressLine(); }
    void FileStarted(size_t index, BatchKind kind) override;
    void SetProgress(BatchPhase phase, int percent) override;
    void FileFinished(size_t, FileOutcome) override {}
    bool StopRequested() override { return m_refused; }

private:
    std::string Text(int number) const { return m_texts(number); }
    bool ReadPassword(const PasswordRequest& request, std::string& password);
    bool ReadPasswordFromFd(int fd, std::string& password);
    bool ReadPasswordFromTerminal(const std::string& prompt, std::string& password);
    std::string LongerThanAllowed() const;
    bool PasswordWasRead(const Status& read, std::optional<int> fd) const;
    void ClearProgressLine();
    std::string ShownPath(const std::string& path) const;

    Settings m_settings;
    std::vector<std::string> m_files;
    std::function<std::string(int)> m_texts;
    std::string m_locale;
    bool m_escapeNames = false;  // standard error is a terminal: control characters are escaped
    bool m_progressBar = false;
    bool m_lineShown = false;
    std::string m_currentName;
    std::optional<std::string> m_password;
    std::optional<std::string> m_newPassword;  // re-sealing
    bool m_refused = false;
};

}  // namespace sealer
