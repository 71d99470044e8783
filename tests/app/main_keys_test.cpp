// Real key presses on the running main window (real X input: these run alone).

#include "main_window_support.h"

#include <wx/uiaction.h>

#include <filesystem>
#include <vector>

using namespace sealer;

namespace {

// Runs the window modally and, once its list shows on the screen, moves the
// pointer over it, gives `focus` (the list unless given) the focus and presses
// `keys` one after the other. A safety timer ends the run with wxID_ABORT
// instead of hanging.
int RunAndPress(TestMainDlg& dlg, std::vector<int> keys, wxWindow* focus = nullptr)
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
        (focus ? focus : dlg.FileList)->SetFocus();
        wxYield();
        for (int key : keys) {
            if (dlg.IsEnded()) return;
            sim.Char(key);
            wxYield();
        }
    });
    press.Start(10);
    return dlg.DoModal();
}

int RunAndPress(TestMainDlg& dlg, int key)
{
    return RunAndPress(dlg, std::vector<int>{key});
}

}  // namespace

TEST_F(MainWindowTest, RealInputEscapeEndsTheWindowWithCancel)
{
    m_dlg = std::make_unique<TestMainDlg>();
    EXPECT_EQ(RunAndPress(*m_dlg, WXK_ESCAPE), wxID_CANCEL);
}

// Enter on the list or the method list presses nothing: the Escape after it
// is what ends the window.
TEST_F(MainWindowTest, RealInputEnterNeverEndsTheWindow)
{
    for (const bool onMethods : {false, true}) {
        SCOPED_TRACE(onMethods ? "methods" : "list");
        m_dlg = std::make_unique<TestMainDlg>();
        m_dlg->SetStartFiles({"/k/one"});
        wxWindow* focus = onMethods ? static_cast<wxWindow*>(m_dlg->MethodCombo) : nullptr;
        EXPECT_EQ(RunAndPress(*m_dlg, {WXK_RETURN, WXK_RETURN, WXK_ESCAPE}, focus), wxID_CANCEL);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"/k/one"}));
    }
}

TEST_F(MainWindowTest, RealInputDeleteRemovesTheSelectedRows)
{
    m_dlg = std::make_unique<TestMainDlg>();
    m_dlg->SetStartFiles({"/k/one", "/k/two", "/k/three"});
    m_dlg->Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        if (!e.IsShown()) return;
        m_dlg->FileList->Select(0);
        m_dlg->FileList->Select(2);
        m_dlg->FileList->Focus(2);
    });
    EXPECT_EQ(RunAndPress(*m_dlg, {WXK_DELETE, WXK_ESCAPE}), wxID_CANCEL);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/k/two"}));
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
