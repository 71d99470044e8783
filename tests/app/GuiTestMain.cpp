// Test main for the GUI tests: starts wx without a main loop, fails (and
// cancels) any modal dialog that no test expected, and turns wx assertions
// into test failures.

#include "GuiTestSupport.h"

#include "support/Files.h"
#include "sys/Platform.h"

#include <wx/evtloop.h>
#include <wx/log.h>

#include <filesystem>

using namespace sealer;

namespace {

// Above zero while a RealModalDialogs lives.
int g_nRealDialogs = 0;

// What Enter returns decides the dialog's fate: wxID_NONE lets it open, any other value becomes
// ShowModal's result and nothing is shown.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        if (g_nRealDialogs > 0) return wxID_NONE;
        std::string what = dialog->GetTitle().utf8_string();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            what += " / " + box->GetMessage().utf8_string();
        }
        ADD_FAILURE() << "Unexpected modal dialog: " << what;
        // Nobody is there to answer the dialog, so showing it would block the run.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Reported at the place of the failed wx check; the failure is not fatal, so the test runs on.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
        << msg.utf8_string();
}

}  // namespace

RealModalDialogs::RealModalDialogs()
{
    // A count, not a flag, so that objects may nest: when the inner of two ends, the count falls
    // from 2 to 1 and dialogs still open.
    ++g_nRealDialogs;
}

RealModalDialogs::~RealModalDialogs()
{
    --g_nRealDialogs;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of zero and without letting events through. It may be called many times.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpEvents();
        wxMilliSleep(5);
    }
    return true;
}

void PumpEvents()
{
    // First the events queued inside wx, then those waiting in the toolkit.
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

TempProgramDir::TempProgramDir(const std::string& language)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(SEALER_SHIPPED_DATA_DIR)) {
        fs::copy_file(entry.path(), m_dir.Path() / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(SEALER_HELP_PAGES_DIR)) {
        const std::string name = entry.path().filename().string();
        // A prefix test: "help1.html" is copied, "myhelp.html" is not.
        if (name.rfind("help", 0) == 0 && entry.path().extension() == ".html")
            fs::copy_file(entry.path(), m_dir.Path() / name);
    }
    // Needs the config.ini copied above, and runs before the directory is installed, so the
    // program finds the language already set.
    WriteConfigText(testsupport::WithLanguage(ConfigText(), language));
    platform::SetProgramDirOverride(Path());
}

TempProgramDir::~TempProgramDir()
{
    // Runs before m_dir is destroyed, while the directory still exists.
    platform::SetProgramDirOverride("");
}

std::string TempProgramDir::ConfigText() const
{
    return testsupport::ReadFile(m_dir.Path() / "config.ini");
}

void TempProgramDir::WriteConfigText(const std::string& text) const
{
    testsupport::WriteFile(m_dir.Path() / "config.ini", text);
}

std::string TempProgramDir::MakeFile(const std::string& name, const std::string& content) const
{
    const std::string path = m_dir.File(name);
    testsupport::WriteFile(path, content);
    return path;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no display, so it is done before wx starts.
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start wxWidgets (is DISPLAY set?)\n");
        return 2;
    }
    // SetActiveTarget hands back the previous target, which the caller must delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(FailOnAssert);

    // Registered first, so every other hook (wxTEST_DIALOG) is asked before it.
    UnexpectedDialogHook lastResort;
    lastResort.Register();

    const int result = RUN_ALL_TESTS();
    lastResort.Unregister();
    wxEntryCleanup();
    return result;
}
