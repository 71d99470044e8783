#pragma once
// The batches' view of the main window: message boxes, the password prompt,
// the information text, the progress bar, the buttons, the method timer and
// the file list.

#include "engine/BatchFrontEnd.h"

#include <chrono>
#include <string>
#include <vector>

class CMorvaneSealerDlg;

class CDialogFrontEnd : public BatchFrontEnd {
public:
    // Takes the list's entries as they stand now; the batch works on them.
    explicit CDialogFrontEnd(CMorvaneSealerDlg& dlg);

    const std::vector<std::string>& Files() const { return m_files; }

    bool ConfirmEncrypt() override;
    bool ConfirmReplace(const std::string& file, const std::string& target) override;
    bool AskPassword(const PasswordRequest& request, std::string& password) override;
    void Report(const BatchReport& report) override;
    void BatchStarted(BatchKind kind) override;
    void BatchEnded(BatchKind kind) override;
    void FileStarted(size_t index, BatchKind kind) override;
    void SetCurrentMethod(int method) override;
    void SetProgress(BatchPhase phase, int percent) override;
    void FileFinished(size_t index, FileOutcome outcome) override;
    void Pump() override;
    bool StopRequested() override;

    // Pending events are let through at most this often.
    static constexpr std::chrono::milliseconds kPumpInterval{15};

private:
    std::string Text(int number) const;
    bool Ask(const std::string& message);
    void Tell(const std::string& message);
    void SetInfo(const std::string& text);

    CMorvaneSealerDlg& m_dlg;
    std::vector<std::string> m_files;
    std::vector<bool> m_removed;  // entries whose row has left the list
    std::chrono::steady_clock::time_point m_lastPump{};
};
