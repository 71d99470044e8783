// The GUI test harness itself: expected dialogs are answered, unexpected ones
// fail the test instead of hanging it.

#include "GuiTestSupport.h"

#include <gtest/gtest-spi.h>

TEST(GuiHarness, ExpectedMessageBoxIsAnswered)
{
    int answer = 0;
    wxTEST_DIALOG(answer = wxMessageBox("Continue?", "Caption", wxYES_NO | wxICON_QUESTION),
                  wxExpectModal<wxMessageDialog>(wxNO).Describe("the question"));
    EXPECT_EQ(answer, wxNO);
}

TEST(GuiHarness, UnexpectedMessageBoxFailsAndIsCancelled)
{
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = wxMessageBox("Surprise", "Caption", wxOK),
                            "Unexpected modal dialog");
    EXPECT_EQ(answer, wxCANCEL);
}

TEST(GuiHarness, WaitForSeesATimerFire)
{
    wxFrame frame(nullptr, wxID_ANY, "timer");
    wxTimer timer(&frame);
    bool fired = false;
    frame.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
    timer.StartOnce(50);
    EXPECT_TRUE(WaitFor([&] { return fired; }));
}
