// What a batch costs its user. The main window runs with real X input: the
// test clicks its buttons, and every modal dialog the window shows is counted,
// really shown and answered as a user would (keys typed into it, its buttons
// clicked). Checked are what the user gets for it (the files on disk, the
// rows the list keeps with their status, the closing box) and what it took:
// dialogs, password prompts, passwords typed, keys and clicks. These run alone.

#include "CloseRequest.h"
#include "main_window_support.h"

#include "engine/BatchDriver.h"
#include "engine/BatchReport.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "support/Files.h"

#include <wx/checkbox.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

// The toolkit's message box is no complete wx window: where it is on the
// screen, whether it is shown and has the keyboard, and closing it go through
// GTK, reached through the library that wx has loaded.
struct Gtk {
    int (*isMapped)(void*) = nullptr;
    int (*isActive)(void*) = nullptr;
    void (*present)(void*) = nullptr;
    void (*response)(void*, int) = nullptr;
    void* (*widgetWindow)(void*) = nullptr;
    int (*origin)(void*, int*, int*) = nullptr;
    int (*width)(void*) = nullptr;
    int (*height)(void*) = nullptr;

    Gtk()
    {
        auto get = [](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(RTLD_DEFAULT, name));
        };
        get(isMapped, "gtk_widget_get_mapped");
        get(isActive, "gtk_window_is_active");
        get(present, "gtk_window_present");
        get(response, "gtk_dialog_response");
        get(widgetWindow, "gtk_widget_get_window");
        get(origin, "gdk_window_get_origin");
        get(width, "gtk_widget_get_allocated_width");
        get(height, "gtk_widget_get_allocated_height");
    }
    bool Ok() const
    {
        return isMapped && isActive && present && response && widgetWindow && origin && width &&
               height;
    }
};

constexpr int kGtkResponseDeleteEvent = -4;

// One modal dialog as the user met it.
struct ShownDialog {
    std::string kind;  // "password prompt", "message box" or "dialog"
    std::string title;
    std::string text;  // a message box's message; a prompt's label and file
};

std::string Describe(const ShownDialog& shown)
{
    return shown.kind + " \"" + shown.title + "\": " + shown.text;
}

// Counts every modal dialog and lets it really show, so that the user
// answers it on the screen. Registered last, it is asked first.
class DialogCounter : public wxModalDialogHook {
public:
    DialogCounter() { Register(); }
    ~DialogCounter() override { Unregister(); }

    const std::vector<ShownDialog>& Shown() const { return m_shown; }
    // The dialog on top, nullptr when none is open.
    wxDialog* Open() const { return m_open.empty() ? nullptr : m_open.back(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        ShownDialog shown{"dialog", dialog->GetTitle().utf8_string(), {}};
        if (auto* prompt = dynamic_cast<CPassword*>(dialog)) {
            shown.kind = "password prompt";
            shown.text = prompt->m_strFirstLabel + " (" + prompt->m_strFileLine + ")";
        } else if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            shown.kind = "message box";
            shown.title = box->GetCaption().utf8_string();
            shown.text = box->GetMessage().utf8_string();
        }
        m_shown.push_back(shown);
        m_open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (!m_open.empty() && m_open.back() == dialog) m_open.pop_back();
    }

private:
    std::vector<ShownDialog> m_shown;
    std::vector<wxDialog*> m_open;
};

// The engine alone, for making containers before a test and opening them
// after it: Yes to the question, `password` for every file and the batch.
class GivenPassword : public BatchFrontEnd {
public:
    explicit GivenPassword(std::string password) : m_password(std::move(password)) {}
    bool ConfirmEncrypt() override { return true; }
    bool ConfirmReplace(const std::string&, const std::string&) override { return false; }
    bool AskPassword(const PasswordRequest&, std::string& password, bool& forBatch) override
    {
        password = m_password;
        forBatch = true;
        return true;
    }
    void Report(const BatchReport&) override {}
    void BatchStarted(BatchKind) override {}
    void BatchEnded(BatchKind) override {}
    void FileStarted(size_t, BatchKind) override {}
    void SetProgress(BatchPhase, int) override {}
    void FileFinished(size_t, FileOutcome) override {}

private:
    std::string m_password;
};

// Seals `files` with `password` in one batch; true when every one was sealed.
bool Seal(const std::vector<std::string>& files, const std::string& password)
{
    GivenPassword ui(password);
    return RunEncryptBatch(ui, files, CipherMethod::Sealed).done == static_cast<int>(files.size());
}

std::string BaseName(const std::string& path)
{
    return fs::path(path).filename().string();
}

// A label's text as set, whatever lines the label was wrapped into.
std::string Unwrapped(wxStaticText* label)
{
    std::string text = label->GetLabelText().utf8_string();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The names in `dir`, sorted.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A run takes a few seconds; three in one test stay within the test's time limit.
constexpr auto kBatchDeadline = std::chrono::seconds(50);

}  // namespace

class BatchEffortTest : public MainWindowTest {
protected:
    // An answer to one dialog, given with real input. False: the dialog is
    // not the one expected (the test then closes it itself).
    using Answer = std::function<bool(wxDialog*)>;

    // What a run took from the user.
    struct Effort {
        int dialogs = 0;
        int passwordPrompts = 0;
        int passwordsTyped = 0;
        int keys = 0;
        int clicks = 0;
    };

    // Runs the window on `files` (listed when it starts, top row first),
    // clicks `button` once the window shows and answers the modal dialogs, in
    // the order they come, with `answers`; a dialog beyond them fails the
    // test and is closed. The window is ended once the batch is over and no
    // dialog is open, or when the batch has not ended in time. Returns what
    // the window's run returned: wxID_OK, or wxID_ABORT after the deadline.
    int Run(const std::vector<std::string>& files, wxButton* CMorvaneSealerDlg::*button,
            std::vector<Answer> answers)
    {
        m_effort = {};
        m_dlg = std::make_unique<TestMainDlg>();
        TestMainDlg& dlg = *m_dlg;
        dlg.SetStartFiles(files);
        m_pressed = false;
        (dlg.*button)->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            m_pressed = true;
            event.Skip();
        });

        RealModalDialogs real;
        DialogCounter counter;
        size_t answered = 0;
        bool clicked = false;
        bool aborting = false;
        const auto deadline = std::chrono::steady_clock::now() + kBatchDeadline;
        // Ticks in the window's loop and in those of its dialogs. A tick can
        // come while an earlier one waits for the screen: each step is marked
        // taken before it is taken.
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (dlg.IsEnded()) return;
            wxDialog* open = counter.Open();
            if (!aborting && std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the batch did not end in time";
                aborting = true;
            }
            if (aborting) {
                if (open) {
                    CloseDialog(open);
                } else {
                    dlg.EndModal(wxID_ABORT);
                }
                return;
            }
            if (!clicked) {
                if (!dlg.IsShownOnScreen() || !(dlg.*button)->IsEnabled()) return;
                clicked = true;
                Click(dlg.*button);
                return;
            }
            if (open) {
                if (counter.Shown().size() <= answered || !OnScreen(open)) return;
                const size_t index = answered++;
                const ShownDialog shown = counter.Shown()[index];
                if (!Reach(open)) {
                    ADD_FAILURE() << "dialog " << index + 1
                                  << " did not get the keyboard: " << Describe(shown);
                    CloseDialog(open);
                } else if (index >= answers.size()) {
                    ADD_FAILURE() << "unexpected dialog " << index + 1 << ": " << Describe(shown);
                    CloseDialog(open);
                } else if (!answers[index](open)) {
                    ADD_FAILURE() << "dialog " << index + 1
                                  << " is not the one expected: " << Describe(shown);
                    CloseDialog(open);
                }
                return;
            }
            if (m_pressed && !dlg.IsBatchRunning()) dlg.EndModal(wxID_OK);
        });
        poll.Start(20);
        const int result = dlg.DoModal();
        poll.Stop();

        m_effort.dialogs = static_cast<int>(counter.Shown().size());
        for (const ShownDialog& shown : counter.Shown())
            m_effort.passwordPrompts += shown.kind == "password prompt";
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? test->name() : "";
        if (!m_label.empty()) name += " " + m_label;
        std::printf(
            "[  effort  ] %s: %d dialogs (%d password prompts), %d passwords typed, %d keys, "
            "%d clicks\n",
            name.c_str(), m_effort.dialogs, m_effort.passwordPrompts, m_effort.passwordsTyped,
            m_effort.keys, m_effort.clicks);
        return result;
    }

    // --- The user's hands: real X input, counted ---

    void Click(wxWindow* control)
    {
        wxUIActionSimulator sim;
        const wxRect rect = control->GetScreenRect();
        sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        wxYield();
        sim.MouseClick();
        ++m_effort.clicks;
    }

    void Type(const std::string& text)
    {
        wxUIActionSimulator sim;
        sim.Text(text.c_str());
        m_effort.keys += static_cast<int>(text.size());
    }

    void Press(int key)
    {
        wxUIActionSimulator sim;
        sim.Char(key);
        ++m_effort.keys;
    }

    // --- Answers ---

    // A message box saying `text`, confirmed with Enter (its default button).
    Answer Confirm(std::string text)
    {
        return [this, text](wxDialog* dialog) {
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            if (!box) return false;
            EXPECT_EQ(box->GetMessage().utf8_string(), text);
            EXPECT_EQ(box->GetCaption().utf8_string(), Text(TextId::MessageCaption));
            Press(WXK_RETURN);
            return true;
        };
    }

    // The password prompt for `file` with the first label `label`, its check
    // box on as it comes: `password` typed (twice where it has two fields)
    // and Enter.
    Answer GivePassword(std::string password, std::string file, int label, bool encrypting)
    {
        return [this, password, file, label, encrypting](wxDialog* dialog) {
            auto* prompt = dynamic_cast<CPassword*>(dialog);
            if (!prompt) return false;
            EXPECT_EQ(Unwrapped(prompt->FirstLabel()), Text(label));
            EXPECT_NE(prompt->FileLine()->GetLabelText().utf8_string().find("/" + BaseName(file)),
                      std::string::npos)
                << prompt->FileLine()->GetLabelText().utf8_string() << " does not name " << file;
            EXPECT_TRUE(prompt->ForBatchBox()->IsChecked());
            EXPECT_EQ(prompt->RepeatEdit()->IsShown(), encrypting);
            Type(password);
            ++m_effort.passwordsTyped;
            if (prompt->RepeatEdit()->IsShown()) {
                Press(WXK_TAB);
                Type(password);
                ++m_effort.passwordsTyped;
            }
            PumpEvents();
            Press(WXK_RETURN);
            return true;
        };
    }

    // --- The dialogs on the screen ---

    bool OnScreen(wxDialog* dialog) const
    {
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            void* widget = dialog->GetHandle();
            return widget && m_gtk.isMapped(widget);
        }
        return dialog->IsShownOnScreen();
    }

    wxRect ScreenRect(wxDialog* dialog) const
    {
        if (!dynamic_cast<wxMessageDialog*>(dialog)) return dialog->GetScreenRect();
        void* widget = dialog->GetHandle();
        int x = 0;
        int y = 0;
        m_gtk.origin(m_gtk.widgetWindow(widget), &x, &y);
        return wxRect(x, y, m_gtk.width(widget), m_gtk.height(widget));
    }

    // Moves the pointer onto `dialog` and gives it the keyboard, as a window
    // manager does for a new dialog (Xvfb runs none). False when it does not
    // get the keyboard.
    bool Reach(wxDialog* dialog)
    {
        wxUIActionSimulator sim;
        const wxRect rect = ScreenRect(dialog);
        sim.MouseMove(rect.GetLeft() + 10, rect.GetTop() + 10);
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            void* widget = dialog->GetHandle();
            m_gtk.present(widget);
            return WaitFor([&] { return m_gtk.isActive(widget) != 0; });
        }
        dialog->Raise();
        return WaitFor([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(focus) == dialog;
        });
    }

    // Closes `dialog` without the user, as Escape or its close box would.
    void CloseDialog(wxDialog* dialog)
    {
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            if (void* widget = dialog->GetHandle()) m_gtk.response(widget, kGtkResponseDeleteEvent);
        } else if (dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
        }
    }

    // --- Files ---

    // A directory for the test's files inside the program directory.
    std::string FilesDir(const std::string& name)
    {
        const std::string dir = m_dir->Path() + "/" + name;
        fs::create_directory(dir);
        return dir;
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(m_gtk.Ok()) << "GTK functions not found";
    }

    Gtk m_gtk;
    bool m_pressed = false;  // the button that starts the batch has been pressed
    Effort m_effort;
    std::string m_label;  // which run of a test the effort is printed for
};

// Sealing twenty files: the question, one password prompt (the password typed
// twice) and the closing box; every file becomes a container that this one
// password opens, and the list ends empty.
TEST_F(BatchEffortTest, RealInputEncryptingTwentyFilesTakesThreeDialogs)
{
    const std::string dir = FilesDir("twenty");
    std::vector<std::string> files;
    std::vector<std::string> contents;
    for (int i = 0; i < 20; ++i) {
        contents.push_back(testsupport::Pattern(2000 + 97 * i, i + 1));
        files.push_back(dir + "/file" + std::to_string(i) + ".dat");
        testsupport::WriteFile(files.back(), contents.back());
    }
    const std::string password = "meadow2024";

    const int result =
        Run(files, &CMorvaneSealerDlg::EncryptButton,
            {Confirm(EncryptQuestion()),
             GivePassword(password, files.front(), TextId::EncryptPasswordLabel, true),
             Confirm(Text(TextId::EncryptDone))});

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(m_effort.dialogs, 3);
    EXPECT_EQ(m_effort.passwordPrompts, 1);
    EXPECT_EQ(m_effort.passwordsTyped, 2);
    EXPECT_EQ(m_effort.clicks, 1);
    EXPECT_EQ(m_effort.keys, 1 + 2 * static_cast<int>(password.size()) + 2 + 1);
    EXPECT_TRUE(Rows().empty());

    std::vector<std::string> containers;
    for (const std::string& file : files) containers.push_back(file + ".enc");
    std::vector<std::string> expected;
    for (const std::string& container : containers) expected.push_back(BaseName(container));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);
    for (const std::string& container : containers) {
        const std::string sealed = testsupport::ReadFile(container);
        EXPECT_EQ(sealed.substr(0, 26), "Qelvonbox Morvane SealeR y") << container;
        EXPECT_EQ(sealed.size() > 29 ? static_cast<int>(sealed[29]) : -1, 6) << container;
    }
    // The password typed opens all of them, each to its own file.
    GivenPassword ui(password);
    EXPECT_EQ(RunDecryptBatch(ui, containers).done, 20);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(testsupport::ReadFile(files[i]) == contents[i]) << files[i] << " differs";
}

// Decrypting a mixed list of twenty: eleven containers of one password, three
// of another, five plain files and a directory named like a container. The
// first password is typed once; the first container it does not open is
// asked for by name (the user gets its password wrong: it is kept), the next
// one too (the user types the right one), and the third of those opens
// without a prompt. One summary ends the batch; the rows kept stay, each with
// its reason.
TEST_F(BatchEffortTest, RealInputMixedDecryptionAsksOnlyWhereTheBatchPasswordsFail)
{
    // The rows, top first: 'A' and 'B' containers of the passwords A and B,
    // 'P' a plain file, 'D' the directory x.enc.
    const std::string order = "APAABADAPBAAPABAPAPA";
    const std::string passwordA = "harbour77";
    const std::string passwordB = "lantern31";
    const std::string wrong = "lantern13";

    const std::string dir = FilesDir("mixed");
    std::vector<std::string> rows;
    std::vector<std::string> plainOf(order.size());  // each container's file
    std::vector<std::string> contents(order.size());
    std::vector<std::string> sealA, sealB;
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string base = dir + "/" + std::to_string(i);
        contents[i] = testsupport::Pattern(1500 + 211 * i, static_cast<unsigned>(i) + 40);
        switch (order[i]) {
            case 'A':
            case 'B':
                plainOf[i] = base + (order[i] == 'A' ? "-a.txt" : "-b.txt");
                testsupport::WriteFile(plainOf[i], contents[i]);
                (order[i] == 'A' ? sealA : sealB).push_back(plainOf[i]);
                rows.push_back(plainOf[i] + ".enc");
                break;
            case 'P':
                rows.push_back(base + "-plain.txt");
                testsupport::WriteFile(rows.back(), contents[i]);
                break;
            case 'D':
                rows.push_back(dir + "/x.enc");
                fs::create_directory(rows.back());
                break;
        }
    }
    ASSERT_EQ(sealA.size(), 11u);
    ASSERT_EQ(sealB.size(), 3u);
    ASSERT_TRUE(Seal(sealA, passwordA));
    ASSERT_TRUE(Seal(sealB, passwordB));
    const std::string firstB = rows[4];
    const std::string secondB = rows[9];
    const std::string sealedFirstB = testsupport::ReadFile(firstB);

    const int result = Run(rows, &CMorvaneSealerDlg::DecryptButton,
                           {GivePassword(passwordA, rows[0], TextId::DecryptPasswordLabel, false),
                            GivePassword(wrong, firstB, TextId::PasswordBatchFailed, false),
                            GivePassword(passwordB, secondB, TextId::PasswordBatchFailed, false),
                            Confirm(Summary(false, 13, 7))});

    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(m_effort.dialogs, 4);
    EXPECT_EQ(m_effort.passwordPrompts, 3);
    EXPECT_EQ(m_effort.passwordsTyped, 3);
    EXPECT_EQ(m_effort.clicks, 1);
    EXPECT_EQ(m_effort.keys,
              static_cast<int>(passwordA.size() + wrong.size() + passwordB.size()) + 3 + 1);

    std::vector<std::string> keptRows;
    std::vector<std::string> keptStatus;
    const std::string folder =
        FillPlaceholders(Text(TextId::RowNotRegular), {{"kind", Text(TextId::KindDirectory)}});
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        switch (order[i]) {
            case 'A':
            case 'B':
                if (rows[i] == firstB) {
                    keptRows.push_back(rows[i]);
                    keptStatus.push_back(Text(TextId::RowPasswordRejected));
                    EXPECT_TRUE(testsupport::ReadFile(rows[i]) == sealedFirstB) << "changed";
                    EXPECT_FALSE(fs::exists(plainOf[i]));
                } else {
                    EXPECT_TRUE(testsupport::ReadFile(plainOf[i]) == contents[i]) << "differs";
                    EXPECT_FALSE(fs::exists(rows[i]));
                }
                break;
            case 'P':
                keptRows.push_back(rows[i]);
                keptStatus.push_back(Text(TextId::RowNotAContainer));
                EXPECT_TRUE(testsupport::ReadFile(rows[i]) == contents[i]) << "changed";
                break;
            case 'D':
                keptRows.push_back(rows[i]);
                keptStatus.push_back(folder);
                EXPECT_TRUE(fs::is_directory(rows[i]));
                EXPECT_FALSE(fs::exists(dir + "/x"));
                break;
        }
    }
    EXPECT_EQ(Rows(), keptRows);
    EXPECT_EQ(Statuses(), keptStatus);
}

// Stop at the password prompt ends the batch before its first file: nothing
// else is asked or shown (no summary: the user stopped it), no file is
// touched, and every row stays, saying that it was not processed. Stop is the
// button, Escape or the prompt's close box.
TEST_F(BatchEffortTest, RealInputStopAtThePasswordPromptEndsTheBatch)
{
    enum class Way { StopButton, Escape, CloseBox };
    struct Case {
        const char* name;
        Way way;
        int keys;
        int clicks;  // the Encrypt button's among them
    };
    const Case cases[] = {{"stop-button", Way::StopButton, 1, 2},
                          {"escape", Way::Escape, 2, 1},
                          {"close-box", Way::CloseBox, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_label = c.name;
        const std::string dir = FilesDir(c.name);
        std::vector<std::string> files;
        for (int i = 0; i < 5; ++i) {
            files.push_back(dir + "/letter" + std::to_string(i) + ".txt");
            testsupport::WriteFile(files.back(), testsupport::Pattern(3000 + i, i + 7));
        }
        const auto before = testsupport::Snapshot(dir);

        const Answer stop = [this, &c, &files](wxDialog* dialog) {
            auto* prompt = dynamic_cast<CPassword*>(dialog);
            if (!prompt) return false;
            EXPECT_NE(
                prompt->FileLine()->GetLabelText().utf8_string().find("/" + BaseName(files[0])),
                std::string::npos);
            switch (c.way) {
                case Way::StopButton:
                    EXPECT_EQ(prompt->StopButton()->GetLabelText().utf8_string(),
                              wxStripMenuCodes(Text(TextId::PasswordStop)).utf8_string());
                    Click(prompt->StopButton());
                    break;
                case Way::Escape:
                    Press(WXK_ESCAPE);
                    break;
                case Way::CloseBox:
                    // What a window manager sends for a click on the close box.
                    EXPECT_TRUE(SendCloseRequest(*prompt));
                    ++m_effort.clicks;
                    break;
            }
            return true;
        };
        const int result =
            Run(files, &CMorvaneSealerDlg::EncryptButton, {Confirm(EncryptQuestion()), stop});

        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(m_effort.dialogs, 2);
        EXPECT_EQ(m_effort.passwordPrompts, 1);
        EXPECT_EQ(m_effort.passwordsTyped, 0);
        EXPECT_EQ(m_effort.keys, c.keys);
        EXPECT_EQ(m_effort.clicks, c.clicks);
        EXPECT_TRUE(testsupport::Snapshot(dir) == before) << "a file was changed";
        EXPECT_EQ(Names(dir).size(), files.size());
        EXPECT_EQ(Rows(), files);
        EXPECT_EQ(Statuses(),
                  std::vector<std::string>(files.size(), Text(TextId::StatusNotProcessed)));
        // The window is ready for the next batch.
        EXPECT_TRUE(m_dlg->EncryptButton->IsEnabled());
        PumpEvents();
    }
}
