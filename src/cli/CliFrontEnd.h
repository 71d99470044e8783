#pragma once
// The terminal as the front end of the batches: messages and an optional
// progress bar on standard error, no confirmation question, one password
// read once for the whole run.

#include "engine/BatchFrontEnd.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CliFrontEnd : public BatchFrontEnd {
public:
    struct Settings {
        int passwordFd = -1;     // read the password from this descriptor; -1: the terminal
        bool quiet = false;      // no progress bar, no closing message
        bool encrypting = true;  // the password is typed twice on the terminal
    };

    CliFrontEnd(Settings settings, std::vector<std::string> files,
                std::function<std::string(int)> texts);
    ~CliFrontEnd() override;

    // True once a password was refused (or could not be read); the batch has
    // then been asked to stop.
    bool PasswordRefused() const { return m_refused; }

    std::string Text(int number) override;
    bool Ask(const std::string& message) override;
    void Tell(const std::string& message) override;
    bool AskPassword(const PasswordRequest& request, std::string& password) override;
    bool StopRequested() override { return m_refused; }
    void SetInfo(const std::string& text) override;
    void ShowProgress(bool show) override;
    void SetProgress(int position) override;
    void EnableButtons(bool enable) override {}
    void StopMethodTimer() override {}
    void RestartMethodTimer() override {}
    void Pump() override {}
    int RowCount() override { return static_cast<int>(m_rows.size()); }
    std::string RowPath(int row) override;
    void DeleteRow(int row) override;

private:
    bool ReadPassword(const PasswordRequest& request, std::string& password);
    bool ReadPasswordFromFd(std::string& password);
    bool ReadPasswordFromTerminal(const std::string& prompt, std::string& password);
    void ClearProgressLine();

    Settings m_settings;
    std::vector<std::string> m_rows;
    std::function<std::string(int)> m_texts;
    bool m_escapeNames = false;  // standard error is a terminal: control characters are escaped
    bool m_progressBar = false;
    bool m_lineShown = false;
    std::string m_currentName;
    std::optional<std::string> m_password;
    bool m_refused = false;
};
