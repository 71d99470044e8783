// Real key presses on the running main window (real X input: these run alone).

#include "main_window_support.h"

#include <wx/uiaction.h>

#include <filesystem>

using namespace sealer;

namespace {

// Runs the window modally and, once its list shows on the screen, moves the
// pointer over it and presses `key`. A safety timer ends the run with
// wxID_ABORT instead of hanging.
int RunAndPress(TestMainDlg& dlg, int key)
{
    wxTimer safety;
    safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dlg.EndModal(wxID_ABORT); });
    safety.StartOnce(8000);
    wxTimer press;
    press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dlg.FileList->IsShownOnScreen()) return;
        press.Stop();
        wxUIActionSimulator sim;
        const wxRect rect = dlg.FileList->GetScreenRect();
        sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        dlg.FileList->SetFocus();
        wxYield();
        sim.Char(key);
    });
    press.Start(10);
    return dlg.DoModal();
}

}  // namespace

TEST_F(MainWindowTest, RealInputEscapeEndsTheWindowWithCancel)
{
    m_dlg = std::make_unique<TestMainDlg>();
    EXPECT_EQ(RunAndPress(*m_dlg, WXK_ESCAPE), wxID_CANCEL);
}

TEST_F(MainWindowTest, RealInputEnterEndsTheWindowWithOk)
{
    m_dlg = std::make_unique<TestMainDlg>();
    EXPECT_EQ(RunAndPress(*m_dlg, WXK_RETURN), wxID_OK);
}

TEST_F(MainWindowTest, RealInputF1OpensTheHelpPage)
{
    m_dlg = std::make_unique<TestMainDlg>();
    TestMainDlg& dlg = *m_dlg;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dlg.m_opened.empty()) dlg.EndModal(wxID_OK);
    });
    end.Start(50);
    RunAndPress(dlg, WXK_F1);
    EXPECT_EQ(
        dlg.m_opened,
        (std::vector<std::string>{(std::filesystem::path(m_dir->Path()) / "help.html").string()}));
}
