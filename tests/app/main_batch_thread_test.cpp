// A batch runs on a thread of its own: the window answers while it works,
// nothing joins or derails it, and Escape or the close box end the program
// once the file at work is complete, without another prompt or message; until
// then the window stays, its commands off, and says that it is stopping.

#include "CloseRequest.h"
#include "main_window_support.h"
#include "support/TempDir.h"

#include "i18n/TextIds.h"

#include <wx/dnd.h>
#include <wx/uiaction.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

// Holds the batch's thread at the first progress step of its first file
// until `release` holds; `atStep` runs on the window thread meanwhile.
class HoldFirstFile {
public:
    HoldFirstFile(CMorvaneSealerDlg& dlg, std::function<void()> atStep,
                  std::function<bool()> release)
    {
        dlg.m_progressProbe = [&dlg, atStep, release, this](BatchPhase, int) {
            if (m_bHeld.exchange(true)) return;
            dlg.CallAfter(atStep);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!release()) {
                if (std::chrono::steady_clock::now() > end) {
                    ADD_FAILURE() << "the window did not answer the batch's step";
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
    }
    bool Held() const { return m_bHeld; }

private:
    std::atomic<bool> m_bHeld{false};
};

// Runs the window with its own event loop and, once it shows, calls `begin`
// (which starts a batch). A safety timer ends the run with wxID_ABORT
// instead of hanging.
int RunWindow(TestMainDlg& dlg, std::function<void()> begin)
{
    wxTimer safety;
    safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dlg.EndModal(wxID_ABORT); });
    safety.StartOnce(60000);
    wxTimer start;
    start.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dlg.IsShownOnScreen()) return;
        start.Stop();
        begin();
    });
    start.Start(50);
    return dlg.DoModal();
}

// Moves the pointer over `control` and clicks it.
void RealClick(wxWindow* control)
{
    wxUIActionSimulator sim;
    const wxRect rect = control->GetScreenRect();
    sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    wxYield();
    sim.MouseClick();
}

// How the window looked while it waited for the file at work.
struct StoppingWindow {
    bool shown = false;
    bool commandsOn = true;
    std::string info;

    static StoppingWindow Of(CMorvaneSealerDlg& dlg)
    {
        return {dlg.IsShown(), dlg.m_panel->IsEnabled() || dlg.GetMenuBar()->IsEnabledTop(0),
                dlg.InfoText->GetLabel().utf8_string()};
    }
    void ExpectStopping(const std::string& text) const
    {
        EXPECT_TRUE(shown) << "the window went before the file at work was complete";
        EXPECT_FALSE(commandsOn);
        EXPECT_EQ(info, text);
    }
};

// Takes the window's look on the window thread as soon as it is closing;
// until then the batch is held (see HoldFirstFile), so that the look is the
// one while the file is still at work.
class CaptureWhenClosing {
public:
    explicit CaptureWhenClosing(CMorvaneSealerDlg& dlg)
    {
        m_timer.Bind(wxEVT_TIMER, [this, &dlg](wxTimerEvent&) {
            if (!dlg.IsClosing() || m_bCaptured) return;
            m_seen = StoppingWindow::Of(dlg);
            m_bCaptured = true;
            m_timer.Stop();
        });
        m_timer.Start(5);
    }
    bool Captured() const { return m_bCaptured; }
    const StoppingWindow& Seen() const { return m_seen; }

private:
    wxTimer m_timer;
    StoppingWindow m_seen;
    std::atomic<bool> m_bCaptured{false};
};

}  // namespace

class MainBatchThreadTest : public MainWindowTest {
protected:
    // Files a0 (top row) .. a<count-1>, each `size` bytes, in the program directory.
    std::vector<std::string> MakeFiles(int count, size_t size)
    {
        std::vector<std::string> paths;
        for (int i = count - 1; i >= 0; --i)
            paths.push_back(m_dir->MakeFile("a" + std::to_string(i), std::string(size, 'x')));
        return paths;
    }

    void ExpectEncryptedOnlyTheFirst(const std::vector<std::string>& added, size_t size = 4096)
    {
        const std::string first = added.back();
        EXPECT_FALSE(fs::exists(first));
        EXPECT_EQ(ReadFile(first + ".enc").substr(0, 24), "Qelvonbox Morvane SealeR");
        for (size_t i = 0; i + 1 < added.size(); ++i) {
            EXPECT_EQ(ReadFile(added[i]), std::string(size, 'x')) << added[i];
            EXPECT_FALSE(fs::exists(added[i] + ".enc")) << added[i];
        }
        // The first file's work is complete: no new file is left half-made.
        for (const auto& entry : fs::directory_iterator(m_dir->Path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
};

TEST_F(MainBatchThreadTest, DropsAndListCommandsDuringABatchLeaveTheListAlone)
{
    // The drop goes through the list's drop target: Xvfb has no drag source
    // to make a real drag and drop between programs.
    const std::vector<std::string> added = MakeFiles(2, 4096);
    const std::string dropped = m_dir->MakeFile("d1.bin", "dropped");
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(1);  // Shift3: no password
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles(added);
    dlg.FileList->Select(0);
    dlg.m_filesToAdd = {dropped};

    std::atomic<bool> tried{false};
    bool accepted = true;
    std::vector<std::string> rowsAfter;
    HoldFirstFile hold(
        dlg,
        [&] {
            auto* target = dynamic_cast<wxFileDropTarget*>(dlg.FileList->GetDropTarget());
            ASSERT_NE(target, nullptr);
            wxArrayString names;
            names.Add(dropped);
            accepted = target->OnDropFiles(5, 5, names);
            // Add, Remove, Enter and the language command (whose dialog would fail the test).
            ClickButton(dlg.AddButton);
            ClickButton(dlg.RemoveButton);
            PressKey(dlg.FileList, WXK_RETURN);
            wxCommandEvent language(wxEVT_MENU, MainId::CmdLanguageSelection);
            dlg.ProcessWindowEvent(language);
            rowsAfter = Rows();
            tried = true;
        },
        [&] { return tried.load(); });

    wxTEST_DIALOG(
        {
            ClickButton(dlg.EncryptButton);
            EXPECT_TRUE(WaitFor([&] { return !dlg.IsBatchRunning(); }, std::chrono::seconds(60)));
        },
        ExpectMessage(wxID_YES, EncryptQuestion()),
        ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));

    EXPECT_TRUE(hold.Held());
    EXPECT_FALSE(accepted);
    EXPECT_EQ(dlg.m_nChooserRuns, 0);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(rowsAfter, (std::vector<std::string>{added[1], added[0]}));
    for (const auto& path : added) {
        EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_TRUE(fs::exists(path + ".enc")) << path;
    }
    EXPECT_EQ(ReadFile(dropped), "dropped");
    EXPECT_TRUE(Rows().empty());

    // Without a batch, a drop adds the file.
    auto* target = dynamic_cast<wxFileDropTarget*>(dlg.FileList->GetDropTarget());
    wxArrayString names;
    names.Add(dropped);
    EXPECT_TRUE(target->OnDropFiles(5, 5, names));
    EXPECT_EQ(Rows(), (std::vector<std::string>{dropped}));
}

TEST_F(MainBatchThreadTest, EndingTheWindowStopsTheBatchBeforeTheNextPrompt)
{
    const std::vector<std::string> added = MakeFiles(3, 4096);
    TestMainDlg& dlg = Start();
    dlg.InsertFiles(added);
    dlg.Show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsShownOnScreen(); }));
    StoppingWindow seen;
    HoldFirstFile hold(
        dlg,
        [&] {
            dlg.OnClose();
            seen = StoppingWindow::Of(dlg);
        },
        [&] { return dlg.IsClosing(); });

    // Each file a password of its own, so that a further prompt would show.
    auto prompts = std::make_shared<std::vector<PasswordPrompt>>();
    wxTEST_DIALOG(
        {
            ClickButton(dlg.EncryptButton);
            EXPECT_TRUE(WaitFor([&] { return !dlg.IsBatchRunning(); }, std::chrono::seconds(60)));
        },
        ExpectMessage(wxID_YES, EncryptQuestion()), ExpectPassword("Secret123", prompts, false));

    EXPECT_TRUE(hold.Held());
    seen.ExpectStopping(Text(TextId::StatusStopping));
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_EQ(prompts->size(), 1u);
    ExpectEncryptedOnlyTheFirst(added);
    PumpEvents();
}

TEST_F(MainBatchThreadTest, WindowHandlesEventsWhileALargeFileIsProcessed)
{
    // A large file in memory-backed storage keeps the disk out of it; the
    // time the window takes to answer is measured by the bench, not here.
    std::error_code ec;
    if (fs::space("/dev/shm", ec).available < (size_t{600} << 20) || ec)
        GTEST_SKIP() << "/dev/shm lacks room for a 256 MiB file and its container";
    const testsupport::TempDir shm(testsupport::TempDir::Trash::Elsewhere, "/dev/shm");
    const fs::path dir = shm.Path();
    const fs::path big = dir / "big.bin";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string block(size_t{1} << 20, '\x5a');
        for (int i = 0; i < 256; ++i) out << block;
    }

    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(1);  // Shift3
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles({big.string()});

    // What the batch is at, as its thread reports it.
    std::atomic<int> percent{0};
    std::atomic<bool> onWindowThread{false}, reportedChecking{false};
    const auto windowThread = std::this_thread::get_id();
    dlg.m_progressProbe = [&](BatchPhase p, int pc) {
        if (std::this_thread::get_id() == windowThread) onWindowThread = true;
        if (p == BatchPhase::Checking) reportedChecking = true;
        percent = pc;
    };
    // Ticks of a timer on the window thread while the file is half done.
    int ticksWhileBusy = 0;
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (percent > 0 && percent < 100) ++ticksWhileBusy;
    });
    ticker.Start(10);

    wxTEST_DIALOG(
        {
            ClickButton(dlg.EncryptButton);
            EXPECT_TRUE(WaitFor([&] { return !dlg.IsBatchRunning(); }, std::chrono::seconds(300)));
        },
        ExpectMessage(wxID_YES, EncryptQuestion()),
        ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));
    ticker.Stop();

    EXPECT_FALSE(onWindowThread);
    EXPECT_GT(ticksWhileBusy, 0);
    EXPECT_TRUE(reportedChecking);
    EXPECT_EQ(fs::file_size(dir / "big.bin.enc"), (uint64_t{256} << 20) + 30);
    EXPECT_FALSE(fs::exists(big));
}

TEST_F(MainBatchThreadTest, RealInputEscapeDuringAPasswordBatchAsksNoFurtherPassword)
{
    const std::vector<std::string> added = MakeFiles(3, 4096);
    m_dlg = std::make_unique<TestMainDlg>();
    TestMainDlg& dlg = *m_dlg;
    // Escape comes while the first file is at work, the focus still on the
    // Encrypt button that was clicked (and is disabled now).
    CaptureWhenClosing closing(dlg);
    HoldFirstFile hold(
        dlg,
        [&] {
            wxUIActionSimulator sim;
            sim.Char(WXK_ESCAPE);
        },
        [&] { return closing.Captured(); });

    auto prompts = std::make_shared<std::vector<PasswordPrompt>>();
    int result = 0;
    wxTEST_DIALOG(result = RunWindow(dlg,
                                     [&] {
                                         dlg.InsertFiles(added);
                                         RealClick(dlg.EncryptButton);
                                     }),
                  ExpectMessage(wxID_YES, EncryptQuestion()),
                  ExpectPassword("Secret123", prompts, false));

    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(hold.Held());
    closing.Seen().ExpectStopping(Text(TextId::StatusStopping));
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_FALSE(dlg.IsBatchRunning());
    EXPECT_EQ(prompts->size(), 1u);
    ExpectEncryptedOnlyTheFirst(added);
    // Nothing the batch left behind is shown later (an unexpected dialog fails the test).
    PumpEvents();
}

TEST_F(MainBatchThreadTest, RealInputCloseBoxDuringABatchEndsAfterTheCurrentFile)
{
    // Files too large for a group of small files (which is finished as one
    // piece of work): the current file is one file.
    constexpr size_t kSize = (size_t{1} << 20) + 1;
    const std::vector<std::string> added = MakeFiles(3, kSize);
    for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
        for (const char* key : kMarkerKeys) m_registry.SetDword(root, key, "active", 1);
    m_dlg = std::make_unique<TestMainDlg>();
    TestMainDlg& dlg = *m_dlg;
    bool sent = false;
    CaptureWhenClosing closing(dlg);
    HoldFirstFile hold(
        dlg, [&] { sent = SendCloseRequest(dlg); }, [&] { return closing.Captured(); });

    int result = 0;
    wxTEST_DIALOG(result = RunWindow(dlg,
                                     [&] {
                                         dlg.MethodCombo->SetSelection(2);  // Shift9
                                         dlg.OnMethodSelChange();
                                         dlg.OnTimer();
                                         dlg.InsertFiles(added);
                                         RealClick(dlg.EncryptButton);
                                     }),
                  ExpectMessage(wxID_YES, EncryptQuestion()));

    EXPECT_TRUE(sent);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(hold.Held());
    closing.Seen().ExpectStopping(Text(TextId::StatusStopping));
    EXPECT_FALSE(dlg.IsBatchRunning());
    ExpectEncryptedOnlyTheFirst(added, kSize);
    // The close box's own clean-up ran.
    for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
        for (const char* key : kMarkerKeys) EXPECT_FALSE(m_registry.HasValue(root, key, "active"));
    PumpEvents();
}
