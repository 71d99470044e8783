// The main window: start state, the user-account question, menus, the file
// list, the method selector, language change, help and web page, and the
// ways the window ends.

#include "main_window_support.h"

#include "app/CAboutDlg.h"
#include "app/CMorvaneSealerApp.h"
#include "engine/CipherMethod.h"
#include "i18n/TextIds.h"
#include "support/TempDir.h"

#include <wx/dnd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <set>

#include <sys/stat.h>

using namespace sealer;

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Start state

TEST_F(MainWindowTest, StartsOnSealedShowingItsDescription)
{
    TestMainDlg& dlg = Start();
    EXPECT_EQ(dlg.GetTitle(), CMorvaneSealerDlg::kTitle);
    ASSERT_EQ(dlg.MethodCombo->GetCount(), 7u);
    for (int i = 0; i < 7; ++i) {
        // The entry's position in the selector doubles as the method number, so names must come in
        // the order of TextId::MethodNames. Text() loads the catalogue anew on each call, so the
        // expected words come from the file the window reads and not from this test.
        EXPECT_EQ(dlg.MethodCombo->GetString(i).utf8_string(), Text(TextId::MethodNames[i]));
    }
    EXPECT_EQ(dlg.MethodCombo->GetSelection(), 6);
    EXPECT_EQ(dlg.MethodCombo->GetStringSelection().utf8_string(), Text(TextId::MethodNameSealed));
    EXPECT_EQ(Info(), Text(TextId::MethodInfoSealed));
    // A tick while the right description is already shown must leave it alone, so the same check
    // is made before and after it.
    dlg.OnTimer();
    EXPECT_EQ(Info(), Text(TextId::MethodInfoSealed));
}

TEST_F(MainWindowTest, CaptionsListAndProgressBarAreSetUp)
{
    TestMainDlg& dlg = Start();
    EXPECT_EQ(dlg.AddButton->GetLabel().utf8_string(), Text(TextId::AddButton));
    EXPECT_EQ(dlg.RemoveButton->GetLabel().utf8_string(), Text(TextId::RemoveButton));
    EXPECT_EQ(dlg.DecryptButton->GetLabel().utf8_string(), Text(TextId::DecryptButton));
    EXPECT_EQ(dlg.EncryptButton->GetLabel().utf8_string(), Text(TextId::EncryptButton));
    EXPECT_EQ(dlg.MethodGroup->GetLabel().utf8_string(), Text(TextId::MethodGroup));
    ASSERT_EQ(dlg.FileList->GetColumnCount(), 2);
    // The first pair is spelled out so that the element type of the list can be deduced; the plain
    // braces of the second one then convert to it.
    for (auto [index, heading] :
         {std::pair{0, TextId::FileListHeading}, {1, TextId::StatusHeading}}) {
        wxListItem column;
        // GetColumn fills in just the fields the mask asks for. Without wxLIST_MASK_TEXT the
        // heading would come back empty and the comparison would say nothing about the column.
        column.SetMask(wxLIST_MASK_TEXT);
        dlg.FileList->GetColumn(index, column);
        EXPECT_EQ(column.GetText().utf8_string(), Text(heading));
    }
    // The colours are the window's own; that their texts are readable in
    // every theme is ThemeContrastOnScreen's.
    EXPECT_FALSE(dlg.ProgressBar->IsShown());
    // Both start hidden. TabFollowsTheScreenOrder skips hidden children, so one shown too early
    // could also turn up there as an extra stop.
    EXPECT_FALSE(dlg.StatusList->IsShown());
}

// The method timer is a safety net: when the choice changed without its
// event, the description catches up; while it is shown, nothing changes.
TEST_F(MainWindowTest, RealTimerCatchesUpWithAChoiceWhoseEventNeverCame)
{
    TestMainDlg& dlg = Start();
    dlg.Show();
    dlg.MethodCombo->SetSelection(4);  // no event
    // The test never calls OnTimer itself here. SetSelection sends no event, so the new
    // description can arrive only through the timer the window has started for itself.
    EXPECT_TRUE(WaitFor([&] { return Info() == Text(TextId::MethodInfoXorNotKey); })) << Info();
    // The pause gives further ticks time to fall due and PumpEvents delivers them. The checks
    // after it show that a tick with nothing to correct moves neither the text nor the choice.
    wxMilliSleep(250);
    PumpEvents();
    EXPECT_EQ(Info(), Text(TextId::MethodInfoXorNotKey));
    EXPECT_EQ(dlg.MethodCombo->GetSelection(), 4);
}

// ---------------------------------------------------------------------------
// The user-account question

struct UacCase {
    // Also the last part of the test's name, through the generator below, so it must be unique in
    // the suite and made of letters, digits or underscores.
    const char* name;
    // When false, EnableLUA is not written at all and `value` is ignored. That keeps a missing
    // value apart from one that is present and zero.
    bool present;
    uint32_t value;
    int answer;  // 0: no question expected
    // Whether the answer ends the program. It picks the route of the test: true goes through
    // DoModal, which must return by itself, while false with a question calls OnInitDialog alone.
    bool ends;
};

// Test listings show the case, not its bytes.
void PrintTo(const UacCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture's program directory and fake registry with one UacCase per run. SetUp creates
// no window, so the test can still fill the registry first.
class MainWindowUac : public MainWindowTest, public testing::WithParamInterface<UacCase> {};

TEST_P(MainWindowUac, AsksOnlyWhenTheRegistrySaysSoAndNoEndsTheProgram)
{
    const UacCase& c = GetParam();
    // The policy value has to be in place before the window initialises, because that is when the
    // question is asked or left out.
    if (c.present)
        m_registry.SetDword(RegistryRoot::LocalMachine, kPolicyKey, "EnableLUA", c.value);
    // Start() is not used because it runs OnInitDialog at once. Here that step must happen inside
    // DoModal or inside wxTEST_DIALOG, where the question can be answered.
    m_dlg = std::make_unique<TestMainDlg>();
    TestMainDlg& dlg = *m_dlg;

    // A safety net: if the window ever ran its loop, end it instead of hanging.
    bool loopRan = false;
    wxTimer safety;
    // A timer event is delivered only by a running event loop, so loopRan records that the window
    // got that far. wxID_ABORT differs from the wxID_CANCEL expected after No, which keeps the two
    // endings apart in the result.
    safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        loopRan = true;
        dlg.EndModal(wxID_ABORT);
    });

    if (c.answer == 0) {
        // With no question, the window runs until it is ended from outside.
        safety.StartOnce(300);
        // Blocks until the timer calls EndModal about 300 ms later, so the timer has to be started
        // first. No expectation is set up here: a question that appeared would not be answered by
        // this test.
        const int result = dlg.DoModal();
        EXPECT_TRUE(loopRan);
        EXPECT_EQ(result, wxID_ABORT);
        EXPECT_EQ(dlg.MethodCombo->GetCount(), 7u);
        return;
    }

    // The three texts form one message with a blank line between them. ExpectMessage compares the
    // whole string, so a changed separator fails the test just as a changed word does.
    const std::string question = Text(TextId::UacWarning1) + "\n\n" + Text(TextId::UacWarning2) +
                                 "\n\n" + Text(TextId::UacWarning3);
    if (c.ends) {
        // In this branch the timer is not meant to fire. Five seconds leave the question ample
        // time to be answered, and if the window ran on after No the test would still come to an
        // end and report it through loopRan.
        safety.StartOnce(5000);
        int result = 0;
        wxTEST_DIALOG(
            result = dlg.DoModal(),
            ExpectMessage(c.answer, question, Text(TextId::MessageCaption), wxICON_QUESTION));
        EXPECT_FALSE(loopRan) << "the window must not run after No";
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(dlg.IsEnded());
        EXPECT_FALSE(dlg.IsShown());
    } else {
        // OnInitDialog is called directly, since after Yes a DoModal would go on into the loop and
        // wait. This way the finished start state can be examined as soon as the question is
        // answered.
        wxTEST_DIALOG(
            dlg.OnInitDialog(),
            ExpectMessage(c.answer, question, Text(TextId::MessageCaption), wxICON_QUESTION));
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(dlg.MethodCombo->GetCount(), 7u);
        EXPECT_EQ(dlg.MethodCombo->GetSelection(), 6);
        EXPECT_EQ(Info(), Text(TextId::MethodInfoSealed));
    }
}

// Two cases without a question and two with one: a missing value and 0 stay silent, 1 asks, and
// just the answer No ends the program.
INSTANTIATE_TEST_SUITE_P(Cases, MainWindowUac,
                         testing::Values(UacCase{"Absent", false, 0, 0, false},
                                         UacCase{"Zero", true, 0, 0, false},
                                         UacCase{"OnAnsweredYes", true, 1, wxID_YES, false},
                                         UacCase{"OnAnsweredNo", true, 1, wxID_NO, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Menus

TEST_F(MainWindowTest, MenuItemsGetTheirTextsAfterTwoSpacesAndPictures)
{
    TestMainDlg& dlg = Start();
    wxMenuBar* bar = dlg.GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0).utf8_string(), Text(TextId::MenuFile));
    EXPECT_EQ(bar->GetMenuLabel(1).utf8_string(), Text(TextId::MenuHelp));

    // `position` counts separators too. In the first menu they stand at 1, 4 and 6, which leaves
    // 0, 2, 3, 5 and 7 for its five commands; in the second the one at 2 leaves 0, 1 and 3.
    struct Item {
        int menu, position, command, text;
    };
    const Item items[] = {{0, 0, MainId::CmdAddFolder, TextId::MenuAddFolder},
                          {0, 2, MainId::CmdVerify, TextId::MenuVerify},
                          {0, 3, MainId::CmdUpgradeToSealed, TextId::MenuReseal},
                          {0, 5, MainId::CmdLanguageSelection, TextId::MenuLanguage},
                          {0, 7, MainId::CmdExit, TextId::MenuExit},
                          {1, 0, MainId::CmdShowHelpFile, TextId::MenuHelpFile},
                          {1, 1, MainId::CmdGoToWebsite, TextId::MenuWebsite},
                          {1, 3, MainId::CmdAbout, TextId::MenuAbout}};
    // A second run must not add or duplicate anything.
    dlg.OnInitDialog();
    for (const auto& item : items) {
        SCOPED_TRACE(item.command);
        wxMenuItem* entry = bar->GetMenu(item.menu)->FindItemByPosition(item.position);
        // FindItemByPosition gives null for a position past the end, so the test has to stop here
        // before the entry is used.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetId(), item.command);
        EXPECT_EQ(entry->GetItemLabel().utf8_string(), "  " + Text(item.text));
        EXPECT_TRUE(entry->GetBitmap().IsOk());
        EXPECT_EQ(entry->GetBitmap().GetSize(), wxSize(12, 12));
    }
    // Five commands and three separators make eight, three commands and one separator make four.
    // An item added again by the second OnInitDialog would raise these totals even if each checked
    // position still held the right entry.
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 8u);
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 4u);
    for (const size_t separator : {1, 4, 6})
        EXPECT_TRUE(bar->GetMenu(0)->FindItemByPosition(separator)->IsSeparator());
    EXPECT_TRUE(bar->GetMenu(1)->FindItemByPosition(2)->IsSeparator());
    // The two leading spaces belong to the items inside a menu; the titles on the bar itself go
    // without them.
    EXPECT_FALSE(bar->GetMenuLabel(0).StartsWith(" "));
}

// ---------------------------------------------------------------------------
// File list

TEST_F(MainWindowTest, AddPutsChosenFilesOnTopInReverseOrderAboveEarlierRows)
{
    TestMainDlg& dlg = Start();
    dlg.m_filesToAdd = {"/data/old"};
    dlg.OnAddToList();
    dlg.m_filesToAdd = {"/data/a", "/data/b", "/data/c"};
    dlg.OnAddToList();
    // Each file goes in at row 0 and pushes the others down. From /data/a, /data/b, /data/c the
    // last one inserted ends on top, and /data/old, already there, sinks to the fourth row.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/data/c", "/data/b", "/data/a", "/data/old"}));

    // The same path again gives a second row.
    dlg.m_filesToAdd = {"/data/a"};
    dlg.OnAddToList();
    // Four rows and one more: adding does not look for a path that is already listed, so a file
    // can stand in the list twice.
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_EQ(Rows().front(), "/data/a");
}

TEST_F(MainWindowTest, CancelledChooserAddsNothing)
{
    TestMainDlg& dlg = Start();
    dlg.m_filesToAdd = {};
    dlg.OnAddToList();
    // The count shows that the chooser really ran and returned nothing. An empty list alone would
    // also result if the command had never asked.
    EXPECT_EQ(dlg.m_nChooserRuns, 1);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(MainWindowTest, AddingKeepsTheChosenMethodAndItsDescription)
{
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(1);
    // SetSelection changes the control without sending an event, so the handler is called by hand
    // to bring the window in line with the choice.
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.m_filesToAdd = {"/x/one", "/x/two"};
    dlg.OnAddToList();
    EXPECT_EQ(dlg.MethodCombo->GetSelection(), 1);
    EXPECT_EQ(Info(), Text(TextId::MethodInfoShift3));
    // Adding may touch the list alone. The extra tick would bring to light a method that was
    // changed during the insertion but not yet shown in the description.
    dlg.OnTimer();
    EXPECT_EQ(dlg.MethodCombo->GetSelection(), 1);
    EXPECT_EQ(Info(), Text(TextId::MethodInfoShift3));
}

TEST_F(MainWindowTest, DroppedFilesAreAddedLikeChosenOnes)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/data/old"});
    // The cast gives null both when the list has no drop target and when the target does not take
    // files, so the assertion covers the two before the pointer is used.
    auto* target = dynamic_cast<wxFileDropTarget*>(dlg.FileList->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString names;
    names.Add("/drop/a");
    names.Add("/drop/b");
    // Calls the target as the toolkit would at the end of a drag, so no mouse or second program is
    // needed. True tells the toolkit that the files were accepted.
    EXPECT_TRUE(target->OnDropFiles(5, 5, names));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/drop/b", "/drop/a", "/data/old"}));
}

// Tab goes through the controls as they stand on the screen: the list, the
// method, then the buttons from left to right, and no picture in between.
TEST_F(MainWindowTest, TabFollowsTheScreenOrder)
{
    TestMainDlg& dlg = Start();
    std::vector<wxWindow*> stops;
    // The panel's children are listed in the order in which Tab visits them. Leaving out those
    // that are hidden, disabled or take no focus yields the stops a user meets, so a control
    // created in another place changes this result.
    for (wxWindow* child : dlg.m_panel->GetChildren())
        if (child->IsShown() && child->IsEnabled() && child->AcceptsFocus()) stops.push_back(child);
    const std::vector<wxWindow*> expected = {dlg.FileList,      dlg.MethodCombo,
                                             dlg.AddButton,     dlg.RemoveButton,
                                             dlg.DecryptButton, dlg.EncryptButton};
    EXPECT_EQ(stops, expected);
}

TEST_F(MainWindowTest, RemoveWithoutSelectionShowsTheHintAndKeepsRows)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/r/1", "/r/2"});
    // wxTEST_DIALOG fails when the expected message does not come up, so this checks that the hint
    // is shown as well as what it says.
    wxTEST_DIALOG(dlg.OnRemoveFromList(), ExpectMessage(wxID_OK, Text(TextId::NothingSelected),
                                                        Text(TextId::MessageCaption)));
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(MainWindowTest, RemoveDeletesEverySelectedRowAndSelectsTheNext)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/r/4", "/r/3", "/r/2", "/r/1", "/r/0"});  // rows 0..4 = /r/0../r/4
    dlg.FileList->Select(3);
    dlg.FileList->Select(1);
    dlg.FileList->Focus(1);
    dlg.OnRemoveFromList();
    // Rows 1 and 3 are gone. The removal has to allow for rows moving up: if row 1 went first and
    // index 3 were then used as it stands, /r/4 would be deleted in place of /r/3.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/r/0", "/r/2", "/r/4"}));
    // The row that took the first one's place is selected: Remove goes on down.
    EXPECT_EQ(dlg.FileList->GetFirstSelected(), 1);
    // -1 means no selected row after row 1. A second selected row would be removed by the next
    // click without the user having chosen it.
    EXPECT_EQ(dlg.FileList->GetNextSelected(1), -1);
    // Nothing is selected by hand this time. The row selected by the first removal, /r/2 at index
    // 1, is the one that goes.
    dlg.OnRemoveFromList();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/r/0", "/r/4"}));
}

// ---------------------------------------------------------------------------
// Method selector

// The choice's event shows the description at once, whatever the order of
// the choices (the description is the index's, never found by the name).
TEST_F(MainWindowTest, ChoosingAMethodShowsItsDescriptionAtOnce)
{
    TestMainDlg& dlg = Start();
    // Goes up through the seven methods and then back to 3 and 0, so a description is also checked
    // when the choice moves to a lower index.
    for (int method : {0, 1, 2, 3, 4, 5, 6, 3, 0}) {
        SCOPED_TRACE(method);
        dlg.MethodCombo->SetSelection(method);
        // SetSelection sends nothing, so the event a real click would cause is built here. Sent to
        // the control's own handler, it travels up to the window as a command event does, which
        // tests the binding as well as the handler.
        wxCommandEvent choice(wxEVT_CHOICE, MainId::MethodCombo);
        choice.SetInt(method);
        dlg.MethodCombo->GetEventHandler()->ProcessEvent(choice);
        EXPECT_EQ(Info(), Text(TextId::MethodInfos[method]));
        EXPECT_EQ(dlg.MethodCombo->GetSelection(), method);
        dlg.OnTimer();
        EXPECT_EQ(Info(), Text(TextId::MethodInfos[method]));
    }
}

// A name that begins another's is told apart from it: the method is the
// choice's index, never found by its name.
TEST_F(MainWindowTest, AMethodWhoseNameBeginsAnothersStaysChosen)
{
    const std::string path = (fs::path(m_dir->Path()) / "MorvaneSealertrl.ini").string();
    std::string catalogue = ReadFile(path);
    // The searched text is seven characters long: a line break, five digits and a space. Adding 7
    // therefore lands on the first letter of the name, and the replacement runs from there up to
    // the end of that line.
    const size_t nine = catalogue.find("\n00065 ") + 7;
    catalogue.replace(nine, catalogue.find('\n', nine) - nine, "Shift by 3");
    testsupport::WriteFile(path, catalogue);
    TestMainDlg& dlg = Start();
    ASSERT_EQ(dlg.MethodCombo->GetString(2), "Shift by 3");
    // Makes sure that the setting is the intended one: entry 1 begins with the whole of entry 2. A
    // search by prefix could then take one for the other, which the loop below would reveal.
    ASSERT_TRUE(dlg.MethodCombo->GetString(1).StartsWith("Shift by 3 "));
    for (int method : {2, 1, 2}) {
        SCOPED_TRACE(method);
        dlg.MethodCombo->SetSelection(method);
        dlg.OnMethodSelChange();
        // Adding a file and letting a tick pass are two moments at which the window might work out
        // the method again. Neither may swap 2 for 1 or the reverse.
        dlg.InsertFiles({"/m/" + std::to_string(method)});
        dlg.OnTimer();
        EXPECT_EQ(dlg.MethodCombo->GetSelection(), method);
        EXPECT_EQ(Info(), Text(TextId::MethodInfos[method]));
    }
}

// While the window is idle, the method timer puts the description back in
// place of the last words of a batch or a search; a wrapped description is
// compared as it was set.
TEST_F(MainWindowTest, IdleTicksPutTheDescriptionBack)
{
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(0);
    dlg.OnMethodSelChange();
    // Stands in for words left over from a batch. The text is long on purpose, as wrapping must
    // have something to break.
    dlg.InfoText->SetLabel(
        "shown text that is long enough to be wrapped across several lines of "
        "the information area without changing what it holds");
    // The same sentence as above, merely split at another place in the source. GetLabel must give
    // back what was set, without the line breaks used for display; otherwise each comparison in
    // the timer would find a difference.
    EXPECT_EQ(Info(),
              "shown text that is long enough to be wrapped across several lines of the "
              "information area without changing what it holds");
    dlg.OnTimer();
    EXPECT_EQ(Info(), Text(TextId::MethodInfoHex));
    dlg.OnTimer();
    EXPECT_EQ(Info(), Text(TextId::MethodInfoHex));
}

// ---------------------------------------------------------------------------
// Language

TEST_F(MainWindowTest, LanguageChangeStoresTheTagAndReTranslatesEverything)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/l/a", "/l/b"});
    dlg.MethodCombo->SetSelection(0);
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    const std::string englishAdd = Text(TextId::AddButton);

    // OnInvoked is const and the expectation is handed over to the dialog hook, so what the dialog
    // offered is brought back through a shared string.
    auto offered = std::make_shared<std::string>();
    wxTEST_DIALOG(dlg.OnLanguageSelection(), ExpectLanguage("[1031]", offered));
    EXPECT_EQ(*offered, "[1033]");
    EXPECT_NE(m_dir->ConfigText().find("Language\n[1031]\n"), std::string::npos)
        << m_dir->ConfigText();

    // Text() now reads the German catalogue.
    ASSERT_NE(Text(TextId::AddButton), englishAdd);
    // Text() follows config.ini, which now names [1031], so from here on the expected words are
    // the German ones. The assertion before this line makes sure that they differ from the
    // English, or an untranslated button would pass.
    EXPECT_EQ(dlg.AddButton->GetLabel().utf8_string(), Text(TextId::AddButton));
    EXPECT_EQ(dlg.MethodGroup->GetLabel().utf8_string(), Text(TextId::MethodGroup));
    EXPECT_EQ(dlg.GetMenuBar()->GetMenuLabel(1).utf8_string(), Text(TextId::MenuHelp));
    EXPECT_EQ(dlg.GetMenuBar()->FindItem(MainId::CmdExit)->GetItemLabel().utf8_string(),
              "  " + Text(TextId::MenuExit));
    EXPECT_EQ(dlg.GetMenuBar()->FindItem(MainId::CmdVerify)->GetItemLabel().utf8_string(),
              "  " + Text(TextId::MenuVerify));
    EXPECT_EQ(dlg.GetMenuBar()->FindItem(MainId::CmdUpgradeToSealed)->GetItemLabel().utf8_string(),
              "  " + Text(TextId::MenuReseal));
    EXPECT_EQ(dlg.GetTitle(), CMorvaneSealerDlg::kTitle);
    ASSERT_EQ(dlg.MethodCombo->GetCount(), 7u);
    EXPECT_EQ(dlg.MethodCombo->GetString(3).utf8_string(), Text(TextId::MethodNameXorKey));
    // The method chosen stays chosen in the new language.
    EXPECT_EQ(dlg.MethodCombo->GetSelection(), 0);
    EXPECT_EQ(Info(), Text(TextId::MethodInfoHex));
    EXPECT_EQ(dlg.FileList->GetColumnCount(), 2);
    // Still the order that inserting /l/a and then /l/b gave. Translating again sets the headings
    // anew but must leave the rows where they are.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/l/b", "/l/a"}));
}

// The window grows for the texts of a language that need more room and
// shrinks back for one that needs less; a size the user chose stays, and is
// kept with the method for the next start.
TEST_F(MainWindowTest, WindowSizeFollowsTheLanguageBackAndTheUsersChoiceStays)
{
    // German with a button label far longer than any shipped one.
    const fs::path catalogue = fs::path(m_dir->Path()) / "MorvaneSealertrl.ini";
    std::string text = ReadFile(catalogue.string());
    const size_t german = text.find("\n[1031]\n");
    // The search begins at the German section, so the entry of the same number in another section
    // before it is not touched. Adding 1 steps over the line break, and the replacement covers the
    // whole line, number included.
    const size_t label = text.find("\n00040 ", german) + 1;
    text.replace(label, text.find('\n', label) - label,
                 "00040 &Eine Datei oder mehrere Dateien zur Liste der Dateien hinzufuegen");
    testsupport::WriteFile(catalogue.string(), text);

    TestMainDlg& dlg = Start();
    dlg.Show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsShownOnScreen(); }));
    const wxSize english = dlg.GetClientSize();
    wxTEST_DIALOG(dlg.OnLanguageSelection(), ExpectLanguage("[1031]"));
    // The width alone is compared, because it is the long button label that asks for more room.
    EXPECT_GT(dlg.GetClientSize().x, english.x);
    wxTEST_DIALOG(dlg.OnLanguageSelection(), ExpectLanguage("[1033]"));
    EXPECT_EQ(dlg.GetClientSize(), english);

    // The user makes it larger: the languages keep that size.
    const wxSize chosen = english + wxSize(90, 60);
    dlg.SetClientSize(chosen);
    // The window system may apply a new size some time after the call. The test waits for it and
    // then lets pending events through, so that the size is known to the window before the next
    // language change.
    ASSERT_TRUE(WaitFor([&] { return dlg.GetClientSize() == chosen; }));
    PumpEvents();
    wxTEST_DIALOG(dlg.OnLanguageSelection(), ExpectLanguage("[1043]"));
    EXPECT_EQ(dlg.GetClientSize(), chosen);
    dlg.MethodCombo->SetSelection(2);
    dlg.OnMethodSelChange();
    dlg.OnCancel();
    EXPECT_NE(m_dir->ConfigText().find("\nMethod\n2\n"), std::string::npos) << m_dir->ConfigText();
    // The size is stored in units that do not depend on the screen's scale. At a scale of 200
    // percent, for example, a client area of 900 by 700 pixels would be written as 450x350.
    const wxSize saved = dlg.ToDIP(chosen);
    EXPECT_NE(m_dir->ConfigText().find("\nWindow size\n" + std::to_string(saved.x) + "x" +
                                       std::to_string(saved.y) + "\n"),
              std::string::npos);

    // The next start takes both.
    m_dlg.reset();
    // The first window has just been destroyed, so `dlg` refers to nothing from here on and only
    // `next` may be used. Method and size can now come from config.ini alone.
    TestMainDlg& next = Start();
    EXPECT_EQ(next.MethodCombo->GetSelection(), 2);
    EXPECT_EQ(next.GetClientSize(), chosen);
}

TEST_F(MainWindowTest, ChoosingTheSameLanguageWritesNothing)
{
    TestMainDlg& dlg = Start();
    dlg.OnTimer();
    const std::string before = m_dir->ConfigText();
    // The text by itself would not show a file rewritten with the same content. The time of the
    // last write does, so both are taken before the command and compared after it.
    const auto stamp = fs::last_write_time(fs::path(m_dir->Path()) / "config.ini");
    wxTEST_DIALOG(dlg.OnLanguageSelection(), ExpectLanguage("[1033]"));
    EXPECT_EQ(m_dir->ConfigText(), before);
    EXPECT_EQ(fs::last_write_time(fs::path(m_dir->Path()) / "config.ini"), stamp);
    // Nothing was re-applied: the description stays.
    EXPECT_EQ(Info(), Text(TextId::MethodInfoSealed));
}

TEST_F(MainWindowTest, MissingTranslationFileIsReportedByNameAndTheWindowSpeaksEnglish)
{
    CTranslation english;
    // The expected texts come from the built-in English here. Text() expects a catalogue to load,
    // and the file is removed in the next step.
    english.LoadBuiltInEnglish();
    fs::remove(fs::path(m_dir->Path()) / "MorvaneSealertrl.ini");
    // The report comes up during OnInitDialog, so the window is built by hand and initialised
    // inside wxTEST_DIALOG instead of by Start().
    m_dlg = std::make_unique<TestMainDlg>();
    wxTEST_DIALOG(m_dlg->OnInitDialog(),
                  ExpectMessageContaining(wxID_OK, {"MorvaneSealertrl.ini"}, wxICON_ERROR));
    EXPECT_EQ(m_dlg->MethodCombo->GetCount(), 7u);
    EXPECT_EQ(m_dlg->MethodCombo->GetString(5).utf8_string(),
              english.GetText(TextId::MethodNameAes128Cfb));
    EXPECT_EQ(m_dlg->MethodGroup->GetLabel().utf8_string(), english.GetText(TextId::MethodGroup));
    EXPECT_EQ(Info(), english.GetText(TextId::MethodInfoSealed));
    EXPECT_EQ(m_dlg->GetTitle(), CMorvaneSealerDlg::kTitle);
}

// Without config.ini the website command reports the file and the language
// command says that the choice cannot be saved.
TEST_F(MainWindowTest, LanguageCommandTellsWhenTheChoiceCannotBeSaved)
{
    TestMainDlg& dlg = Start();
    const fs::path config = fs::path(m_dir->Path()) / "config.ini";
    // Fetched while config.ini still exists, since Text() needs it to know which catalogue to
    // read.
    const std::string notSaved = Text(TextId::LanguageNotSaved);

    fs::remove(config);
    wxTEST_DIALOG(dlg.OnGoToWebsite(),
                  ExpectMessageContaining(wxID_OK, {"config.ini"}, wxICON_ERROR));
    EXPECT_TRUE(dlg.m_opened.empty());
    // The warning is the one dialog expected. If the language dialog came up as well,
    // wxTEST_DIALOG would report it, so this also checks that no choice is offered which could not
    // be kept.
    wxTEST_DIALOG(dlg.OnLanguageSelection(),
                  ExpectMessageContaining(wxID_OK, {notSaved, config.string()}, wxICON_WARNING));
    // A command that fails must not leave a new, partly filled config.ini behind.
    EXPECT_FALSE(fs::exists(config));
}

// ---------------------------------------------------------------------------
// Help and web page

TEST_F(MainWindowTest, HelpKeyAndMenuOpenTheHelpPageFromTheProgramDirectory)
{
    TestMainDlg& dlg = Start();
    const std::string help = (fs::path(m_dir->Path()) / "help.html").string();
    EXPECT_FALSE(dlg.OnHelpInfo());
    wxCommandEvent command(wxEVT_MENU, MainId::CmdShowHelpFile);
    dlg.ProcessWindowEvent(command);
    // One entry from the help key and one from the menu command: both routes must lead to the same
    // full path.
    EXPECT_EQ(dlg.m_opened, (std::vector<std::string>{help, help}));
    EXPECT_TRUE(fs::exists(help)) << "the help page ships with the program";
}

TEST_F(MainWindowTest, HelpOpensThePageOfTheChosenLanguageOrElseEnglish)
{
    std::string config = m_dir->ConfigText();
    const auto at = config.find("Language\n[1033]\n");
    ASSERT_NE(at, std::string::npos);
    // "Language", a line break, the six characters of the tag and another line break make the 16
    // characters replaced. The file must be written before Start(), which reads the language.
    m_dir->WriteConfigText(config.replace(at, 16, "Language\n[1031]\n"));
    TestMainDlg& dlg = Start();
    const fs::path dir(m_dir->Path());
    dlg.OnHelpInfo();
    // The page is missing: English.
    fs::remove(dir / "help-de.html");
    // The same window is asked a second time, so whether the page exists has to be looked up on
    // each call and not once at the start.
    dlg.OnHelpInfo();
    EXPECT_EQ(dlg.m_opened, (std::vector<std::string>{(dir / "help-de.html").string(),
                                                      (dir / "help.html").string()}));
}

TEST_F(MainWindowTest, WebsiteCommandOpensTheConfiguredAddressUnchanged)
{
    std::string config = m_dir->ConfigText();
    const auto at = config.find("Homepage\n");
    ASSERT_NE(at, std::string::npos);
    // "Homepage" and its line break are nine characters, so the address begins at at + 9 and its
    // length is end - at - 9. The line break after it stays in place.
    const auto end = config.find('\n', at + 9);
    config.replace(at + 9, end - at - 9, "https://example.org/page?a=1&b=2");
    m_dir->WriteConfigText(config);

    TestMainDlg& dlg = Start();
    wxCommandEvent command(wxEVT_MENU, MainId::CmdGoToWebsite);
    dlg.ProcessWindowEvent(command);
    // The characters ?, = and & must reach the desktop as they were written; an escaped or
    // shortened address would open another page.
    EXPECT_EQ(dlg.m_opened, (std::vector<std::string>{"https://example.org/page?a=1&b=2"}));
}

namespace {
// Answers the about box with OK without looking into it. The type is the check: a dialog of
// another class does not match this expectation.
class ExpectAbout : public wxExpectModalBase<CAboutDlg, ExpectAbout> {
protected:
    int OnInvoked(CAboutDlg*) const override { return wxID_OK; }
};
}  // namespace

TEST_F(MainWindowTest, AboutCommandOpensTheAboutBox)
{
    TestMainDlg& dlg = Start();
    wxCommandEvent command(wxEVT_MENU, MainId::CmdAbout);
    wxTEST_DIALOG(dlg.ProcessWindowEvent(command), ExpectAbout());
    EXPECT_FALSE(dlg.IsEnded());
}

// ---------------------------------------------------------------------------
// Ending the window

struct EndCase {
    const char* name;
    // A plain function pointer, so the lambdas in the cases may not capture anything; the window
    // is passed to them instead.
    void (*end)(TestMainDlg&);
    int result;
    // Whether this way of ending removes the "active" values. It cannot be told from `result`, as
    // the cases below show.
    bool cleansRegistry;
};

// Test listings show the case, not its bytes.
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainWindowEnd : public MainWindowTest, public testing::WithParamInterface<EndCase> {};

TEST_P(MainWindowEnd, EndsWithItsResultAndCleansTheMarkersOnlyOnCloseAndExit)
{
    const EndCase& c = GetParam();
    // Two keys under two roots give four places, each with a value that may go and a neighbour
    // that has to stay.
    for (const char* key : kMarkerKeys) {
        for (auto root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
            m_registry.SetString(root, key, "active", "1");
            m_registry.SetString(root, key, "other", "kept");
        }
    }
    TestMainDlg& dlg = Start();
    dlg.Show();
    c.end(dlg);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.GetReturnCode(), c.result);
    EXPECT_FALSE(dlg.IsShown());
    for (const char* key : kMarkerKeys) {
        for (auto root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
            // Checked in both directions: after the close box or Exit the marker must be gone, and
            // after the other ways it must still be there.
            EXPECT_EQ(m_registry.HasValue(root, key, "active"), !c.cleansRegistry) << key;
            // The neighbour survives in each case, so cleaning may delete the one value but not
            // the whole key.
            EXPECT_TRUE(m_registry.HasValue(root, key, "other")) << key;
        }
    }
}

// The result does not tell the ways apart. The close box and Escape both return wxID_CANCEL, Exit
// and OK both return wxID_OK, yet in each pair just the first one cleans the registry.
INSTANTIATE_TEST_SUITE_P(
    Ways, MainWindowEnd,
    testing::Values(EndCase{"CloseBox", [](TestMainDlg& d) { d.Close(); }, wxID_CANCEL, true},
                    EndCase{"ExitCommand",
                            [](TestMainDlg& d) {
                                wxCommandEvent command(wxEVT_MENU, MainId::CmdExit);
                                d.ProcessWindowEvent(command);
                            },
                            wxID_OK, true},
                    EndCase{"OkCommand",
                            [](TestMainDlg& d) {
                                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                                d.ProcessWindowEvent(click);
                            },
                            wxID_OK, false},
                    EndCase{"EscapeKey",
                            [](TestMainDlg& d) {
                                // Escape is sent as wxEVT_CHAR_HOOK, the event a window receives
                                // before the focused control sees the key. The key code is set
                                // directly in the event.
                                wxKeyEvent key(wxEVT_CHAR_HOOK);
                                key.m_keyCode = WXK_ESCAPE;
                                d.ProcessWindowEvent(key);
                            },
                            wxID_CANCEL, false},
                    EndCase{"CancelCommand",
                            [](TestMainDlg& d) {
                                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                                d.ProcessWindowEvent(click);
                            },
                            wxID_CANCEL, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ClosingWithMissingMarkerKeysPassesSilently)
{
    TestMainDlg& dlg = Start();
    // None of the marker keys has been written in this test. Cleaning must take a missing key as
    // nothing to do, without a message that would stop the program from closing.
    dlg.OnClose();
    EXPECT_EQ(dlg.GetReturnCode(), wxID_CANCEL);
}

// ---------------------------------------------------------------------------
// Paths are bytes

TEST_F(MainWindowTest, NamesThatAreNotUtf8AreShownEscapedAndKeptExactly)
{
    struct Case {
        std::string name, shown;
    };
    // Valid UTF-8 is shown as it is, and a byte that fits no valid sequence becomes a backslash,
    // an x and two hex digits: the single byte FF turns into the four characters \xFF.
    const Case cases[] = {
        {"plain.txt", "plain.txt"},         {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
        {"name\xFF.bin", "name\\xFF.bin"},  {"cut\xC3", "cut\\xC3"},  // a character broken off
        {"long\xC0\xAF", "long\\xC0\\xAF"},                           // an overlong form of '/'
    };
    TestMainDlg& dlg = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string path = m_dir->MakeFile(c.name, "content");
        ASSERT_TRUE(fs::exists(path));
        dlg.m_filesToAdd = {path};
        // Goes through the button, so the path passes along the whole route from the chooser to
        // the list and any conversion on the way would show.
        ClickButton(dlg.AddButton);
        EXPECT_EQ(Rows().front(), m_dir->Path() + "/" + c.shown);
        // The shown text cannot be turned back into the path for certain, so the list keeps the
        // bytes beside it. Code that opens a file has to take them from PathBytes.
        EXPECT_EQ(dlg.FileList->PathBytes(0), path);
    }
    // Rows that go take their paths with them; the others keep theirs.
    dlg.FileList->DeleteItem(1);
    // The newest file is on top, so the rows were long, cut, name, caf\xC3\xA9 and plain. With row
    // 1 gone, name moves up from 2 to 1 and must bring its own bytes along.
    EXPECT_EQ(dlg.FileList->PathBytes(1), m_dir->Path() + "/name\xFF.bin");
}

// ---------------------------------------------------------------------------
// Files from the desktop: morvane-sealer FILE...

TEST(StartArguments, FilesAsBytesAfterAnActionsDirection)
{
    // Relative names are expected as full paths, joined to the directory the test runs in. Names
    // that are already absolute stay as given.
    const std::string cwd = fs::current_path().string();
    using D = StartRequest::Direction;
    struct Case {
        std::vector<const char*> argv;
        D direction;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{"morvane-sealer"}, D::None, {}},
        {{"morvane-sealer", "/data/a.enc", "/data/b\xFF.txt"},
         D::None,
         {"/data/a.enc", "/data/b\xFF.txt"}},
        {{"morvane-sealer", "notes.txt"}, D::None, {cwd + "/notes.txt"}},
        {{"morvane-sealer", "--help"}, D::None, {cwd + "/--help"}},  // a file's name like any other
        // A file manager's actions.
        {{"morvane-sealer", "--encrypt", "/a b/c\xFF", "d"},
         D::Encrypt,
         {"/a b/c\xFF", cwd + "/d"}},
        {{"morvane-sealer", "--decrypt", "/x.enc"}, D::Decrypt, {"/x.enc"}},
        {{"morvane-sealer", "--decrypt"}, D::Decrypt, {}},
        // Only the first argument names a direction.
        {{"morvane-sealer", "a", "--encrypt"}, D::None, {cwd + "/a", cwd + "/--encrypt"}},
        {{"morvane-sealer", "--encrypt", "--decrypt"}, D::Encrypt, {cwd + "/--decrypt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "");
        std::vector<char*> argv;
        // The functions take arguments in the form main receives them, as pointers to non-const
        // characters. The cast only fits the literals to that type; writing through these pointers
        // would be undefined.
        for (const char* arg : c.argv) argv.push_back(const_cast<char*>(arg));
        const StartRequest start = StartFromArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(start.direction, c.direction);
        EXPECT_EQ(start.files, c.files);
        bool install = false;
        // None of these lists may pass for a scripts command, or the program would take that route
        // instead of opening its window.
        EXPECT_FALSE(IsScriptsCommand(static_cast<int>(argv.size()), argv.data(), install));
    }
}

TEST(StartArguments, TheScriptCommandsStandAlone)
{
    const auto check = [](std::vector<const char*> args, bool command, bool install) {
        std::vector<char*> argv;
        for (const char* arg : args) argv.push_back(const_cast<char*>(arg));
        // Begins as the opposite of the expected value. If the function accepted the command but
        // forgot to set its result, the comparison below would fail.
        bool installing = !install;
        EXPECT_EQ(IsScriptsCommand(static_cast<int>(argv.size()), argv.data(), installing), command)
            << args.back();
        // For arguments that are no scripts command the output value has no meaning, so it is not
        // compared.
        if (!command) return;
        EXPECT_EQ(installing, install) << args.back();
    };
    check({"morvane-sealer", "--install-file-manager-scripts"}, true, true);
    check({"morvane-sealer", "--remove-file-manager-scripts"}, true, false);
    // With anything beside them they are files' names.
    check({"morvane-sealer", "--install-file-manager-scripts", "x"}, false, false);
    check({"morvane-sealer", "x", "--remove-file-manager-scripts"}, false, false);
}

// The window's manual page names exactly the options its command line
// takes, and each of them is one.
TEST(StartArguments, TheManualPageDocumentsEveryOptionAndNoOther)
{
    // A manual page writes an option's hyphens as a backslash and a hyphen. Replacing each such
    // pair turns \-\-encrypt into --encrypt, the form the program takes.
    const std::string page = std::regex_replace(
        ReadFile(std::string(SEALER_MAN_DIR) + "/morvane-sealer.1"), std::regex(R"(\\-)"), "-");
    std::set<std::string> named;
    // An option counts at the start or after a space, bracket, comma, bar or quote, so the hyphens
    // inside a word like file-manager are not taken for one. The second group holds the option
    // without the character before it.
    const std::regex option(R"((^|[\s\[(,|"])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), option);
         it != std::sregex_iterator(); ++it)
        named.insert((*it)[2].str());
    EXPECT_EQ(named,
              (std::set<std::string>{"--decrypt", "--encrypt", "--install-file-manager-scripts",
                                     "--remove-file-manager-scripts"}));
    for (const std::string& name : named) {
        // A writable array, since argv holds non-const pointers and a string literal would not
        // convert.
        char program[] = "morvane-sealer";
        std::vector<char*> argv{program, const_cast<char*>(name.c_str())};
        bool install = false;
        const bool command = IsScriptsCommand(2, argv.data(), install);
        // Each option belongs to one of two functions: the scripts commands to IsScriptsCommand,
        // the directions to StartFromArguments. A direction is recognised even with no file after
        // it, so the name alone is enough for the test.
        EXPECT_TRUE(command ||
                    StartFromArguments(2, argv.data()).direction != StartRequest::Direction::None)
            << name << " is no option of the window";
    }
}

// The method a decrypting action shows: that of the first container among
// the files, whatever lies before it.
TEST(StartArguments, DecryptingShowsTheMethodOfTheFirstContainer)
{
    const std::string data = SEALER_TEST_DATA_DIR;
    const std::string containers = data + "/containers/";
    testsupport::TempDir dir;
    const std::string fifo = dir.File("pipe.enc");
    // Opening a pipe for reading waits until someone writes to it, and here nobody does. A search
    // that opened it without looking at its type first would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A link is not followed: the batch keeps links as they are.
    const std::string link = dir.File("link.enc");
    // The link points to a valid container of method 0. In the case that lists it first the
    // expected method is 5, so following the link would show up as a wrong result.
    fs::create_symlink(containers + "x-Hex-100.enc", link);
    struct Case {
        std::vector<std::string> files;
        // Empty when none of the files is a container with a known method; 0 is a real method and
        // cannot serve for that.
        std::optional<int> method;
    };
    const Case cases[] = {
        {{containers + "x-Hex-100.enc"}, 0},
        {{containers + "x-Aes128Cfb-100.enc", containers + "x-Hex-100.enc"}, 5},
        {{data + "/sealed/plain-1.enc"}, 6},
        // Not containers, a missing file and a pipe (never waited on) come first.
        {{containers + "plain-100", dir.File("missing.enc"), fifo,
          containers + "broken-bad-magic.enc", containers + "x-Hex-1.enc"},
         0},
        {{containers + "plain-100", containers + "broken-unknown-method.enc"}, std::nullopt},
        {{link, containers + "x-Aes128Cfb-100.enc"}, 5},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.empty() ? "" : c.files.front());
        EXPECT_EQ(MethodOfFirstContainer(c.files), c.method);
    }
}

TEST_F(MainWindowTest, StartFilesAreInTheListWhenTheWindowShows)
{
    m_dlg = std::make_unique<TestMainDlg>();
    TestMainDlg& dlg = *m_dlg;
    const std::string raw = m_dir->MakeFile("b\xFF.enc");
    // The files are handed over before DoModal, because they are to be in the list when the window
    // first appears.
    dlg.SetStartFiles({"/data/a.enc", raw});
    std::vector<std::string> shown;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The timer may fire before the window is on the screen. It repeats every 20 ms, so such a
        // tick is simply passed over and a later one does the reading.
        if (!dlg.IsShownOnScreen()) return;
        shown = Rows();
        dlg.EndModal(wxID_OK);
    });
    end.Start(20);
    dlg.DoModal();
    // Start files keep the order in which they were given, unlike files added from the chooser,
    // which end up reversed.
    EXPECT_EQ(shown, (std::vector<std::string>{"/data/a.enc", m_dir->Path() + "/b\\xFF.enc"}));
    EXPECT_EQ(dlg.FileList->PathBytes(1), raw);
}

// A file manager's action opens the window with its files and the method of
// its direction; nothing starts before the user's click, and the method is
// not taken for the user's own choice.
TEST_F(MainWindowTest, AnActionsMethodIsShownNotStartedNorRemembered)
{
    // Method 2 plays the part of the user's remembered choice. It differs from the method set
    // below, so the checks can tell which of the two is shown and which is stored.
    m_dir->WriteConfigText(m_dir->ConfigText() + "Method\n2\n");
    const std::string file = m_dir->MakeFile("report.txt", "content");
    m_dlg = std::make_unique<TestMainDlg>();
    TestMainDlg& dlg = *m_dlg;
    dlg.SetStartFiles({file});
    dlg.SetStartMethod(static_cast<int>(CipherMethod::Sealed));
    int selection = -1;
    std::vector<std::string> shown;
    int checks = 0;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dlg.IsShownOnScreen()) return;
        // A few of the window's own ticks pass: no batch starts by itself.
        if (++checks < 5) return;
        // Read on the fifth tick with the window visible, roughly 5 times 30 ms after it appeared.
        // A batch that started by itself would have had time to begin.
        selection = dlg.MethodCombo->GetSelection();
        shown = Rows();
        dlg.EndModal(wxID_OK);
    });
    end.Start(30);
    dlg.DoModal();
    EXPECT_EQ(selection, static_cast<int>(CipherMethod::Sealed));
    EXPECT_EQ(shown, (std::vector<std::string>{file}));
    // The content is unchanged and no .enc file lies beside it, so showing the method did not
    // start any encryption.
    EXPECT_EQ(ReadFile(file), "content");
    EXPECT_FALSE(fs::exists(file + ".enc"));
    EXPECT_NE(m_dir->ConfigText().find("\nMethod\n2\n"), std::string::npos) << m_dir->ConfigText();
    // The next plain start is on the user's method again.
    m_dlg.reset();
    // Start() sets no method, so the window takes the remembered one. Had the action's method been
    // saved when the first window ended, it would appear here instead of 2.
    EXPECT_EQ(Start().MethodCombo->GetSelection(), 2);
}
