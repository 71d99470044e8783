#pragma once
// The batches' view of the main window: message boxes, the password prompt,
// the information text, the progress bar, the buttons, the method timer and
// the file list.

#include "engine/BatchFrontEnd.h"

#include <chrono>

class CMorvaneSealerDlg;

class CDialogFrontEnd : public BatchFrontEnd {
public:
    explicit CDialogFrontEnd(CMorvaneSealerDlg& dlg) : m_dlg(dlg) {}

    std::string Text(int number) override;
    bool Ask(const std::string& message) override;
    void Tell(const std::string& message) override;
    bool AskPassword(const PasswordRequest& request, std::string& password) override;
    void SetInfo(const std::string& text) override;
    void ShowProgress(bool show) override;
    void SetProgress(int position) override;
    void EnableButtons(bool enable) override;
    void StopMethodTimer() override;
    void RestartMethodTimer() override;
    void SetCurrentMethod(int method) override;
    void Pump() override;
    bool StopRequested() override;
    int RowCount() override;
    std::string RowPath(int row) override;
    void DeleteRow(int row) override;

    // Pending events are let through at most this often; the batches ask
    // after every byte.
    static constexpr std::chrono::milliseconds kPumpInterval{15};

private:
    CMorvaneSealerDlg& m_dlg;
    std::chrono::steady_clock::time_point m_lastPump{};
};
