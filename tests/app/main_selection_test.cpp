// The file list under real mouse input (these run alone).

#include "main_window_support.h"

#include <wx/uiaction.h>

using namespace sealer;

namespace {

// The screen point a user clicks to pick `row` of `list`.
wxPoint RowPoint(wxListCtrl* list, long row)
{
    wxRect rect;
    list->GetItemRect(row, rect);
    // GetItemRect answers in the list's client coordinates, but the simulated pointer moves in
    // screen coordinates.
    return list->ClientToScreen(wxPoint(rect.GetLeft() + 20, rect.GetTop() + rect.GetHeight() / 2));
}

wxPoint Centre(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    return rect.GetPosition() + rect.GetSize() / 2;
}

}  // namespace

TEST_F(MainWindowTest, RealInputRemoveDeletesEveryRowOfAShiftSelection)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/r/2", "/r/1", "/r/0"});  // rows 0..2 = /r/0../r/2
    dlg.Show();
    dlg.Raise();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsShownOnScreen(); }));
    PumpEvents();

    wxUIActionSimulator sim;
    sim.MouseMove(RowPoint(dlg.FileList, 1));
    sim.MouseClick();
    // Row 1 is the anchor the Shift click extends from, so its selection must have arrived before
    // Shift goes down.
    ASSERT_TRUE(WaitFor([&] { return dlg.FileList->IsSelected(1); }));
    sim.KeyDown(WXK_SHIFT);
    sim.MouseMove(RowPoint(dlg.FileList, 2));
    sim.MouseClick();
    // Shift is let go here so that the click on the button below is a plain one.
    sim.KeyUp(WXK_SHIFT);
    ASSERT_TRUE(WaitFor([&] { return dlg.FileList->IsSelected(2); }));
    EXPECT_EQ(dlg.FileList->GetFocusedItem(), 2);

    sim.MouseMove(Centre(dlg.RemoveButton));
    sim.MouseClick();
    // Rows 1 and 2 are selected but only row 2 has the focus: removing just the focused row would
    // leave two rows and time out here.
    ASSERT_TRUE(WaitFor([&] { return dlg.FileList->GetItemCount() == 1; }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/r/0"}));
}
