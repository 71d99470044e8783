// The password prompt: its rules and their messages, the texts it shows, the
// catalogue it reloads at every OK, and the ways it closes.

#include "GuiTestSupport.h"

#include "app/CPassword.h"
#include "i18n/TextIds.h"

#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace sealer;

namespace {

// Runs the password dialog without a main window: puts text into its fields, presses OK or
// cancels, and compares the message boxes, the return code and the dialog's members with what is
// expected. The fixture supplies a temporary program directory with a configuration and a text
// catalogue, one dialog, and a recorder that answers message boxes, so no test waits for a user.
// Most tests call the dialog's acceptance check directly or click its buttons; two run it modally
// with simulated keys. The recorder keeps adding to its list, so a test that reuses the dialog for
// separate checks has to clear it in between.
const char* const kConfig =
    "Product ID\nMorvaneSealer\nLanguage\n[1033]\nHomepage\nhttps://example.org/\n"
    "Dialects[1031]\n[2055]\nDialects[1036]\n[2060]\n";

// Builds a catalogue with the single section [1033], the one kConfig names as its language. The
// text of 00190 can be replaced, so a test can tell a fresh read of the file from texts kept in
// memory. Texts 00005, 00190, 00192 and 00194 are repeated literally in the expectations below, so
// both places must change together.
std::string Catalogue(const std::string& tooShort = "Password too short.")
{
    return "[1033]\n"
           "00001 Please select your language!\n"
           "00002 English\n"
           "00005 Sealer says\n"
           "00190 " +
           tooShort +
           "\n"
           "00192 The two entries differ.\n"
           "00194 Only letters and digits.\n"
           "[EOL]\n";
}

struct Message {
    std::string text;
    std::string caption;
    // Comparing whole vectors of these checks the number, the order, the text and the caption of
    // the message boxes in one step.
    bool operator==(const Message&) const = default;
};

// Lets the test framework print readable messages when a comparison fails. It must stay in the
// same namespace as Message to be found.
std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << "{\"" << m.text << "\" / \"" << m.caption << "\"}";
}

// Answers every message box with OK and remembers what it said; any other
// dialog is left to the harness, which fails the test.
class MessageRecorder : public wxModalDialogHook {
public:
    MessageRecorder() { Register(); }
    ~MessageRecorder() override { Unregister(); }

    std::vector<Message> messages;

protected:
    // The toolkit calls this before a modal dialog appears. Returning wxID_NONE lets the dialog go
    // on as usual; any other value becomes the result of ShowModal and the dialog is not
    // displayed. Message boxes therefore never block a test.
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) return wxID_NONE;
        messages.push_back({box->GetMessage().utf8_string(), box->GetCaption().utf8_string()});
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

class PasswordDialogTest : public testing::Test {
protected:
    // The members, the dialog among them, are constructed before this body runs, so the dialog
    // already exists when the configuration and the catalogue are written.
    PasswordDialogTest()
    {
        dir.WriteConfigText(kConfig);
        WriteCatalogue(Catalogue());
    }

    void WriteCatalogue(const std::string& text) { dir.MakeFile("MorvaneSealertrl.ini", text); }
    std::string CataloguePath() const { return dir.Path() + "/MorvaneSealertrl.ini"; }

    // Types the fields as the user would and presses OK.
    bool Press(CPassword& dialog, const std::string& entry, const std::string& repeat)
    {
        // ChangeValue sets the text without sending a text event, and TryAccept is called
        // directly, so the window need not be shown. The result says whether the password was
        // accepted.
        dialog.PasswordEdit()->ChangeValue(wxString::FromUTF8(entry));
        dialog.RepeatEdit()->ChangeValue(wxString::FromUTF8(repeat));
        return dialog.TryAccept();
    }

    TempProgramDir dir;
    CPassword dialog;
    // Declared last and so destroyed first: the hook is gone before the dialog and the directory
    // are torn down.
    MessageRecorder recorder;
};

struct RuleCase {
    const char* name;
    // 0 compares the two fields; 1 ignores the repetition but keeps the length and character
    // rules.
    int mode;
    std::string entry;
    std::string repeat;
    std::vector<std::string> messages;  // in the order shown
};

// Lengths count characters, not bytes: "abcd" plus one accented letter is six bytes in UTF-8 but
// five characters, so it is too short. Broken rules add up in a fixed order: length, repetition,
// characters. "a b" against "ab" breaks all three and gives three messages. The literals ending in
// "f" are split because f is a hex digit and would otherwise be read as part of the \xA9 escape.
const RuleCase kRuleCases[] = {
    {"empty", 0, "", "", {"Password too short."}},
    {"five letters, other repetition",
     0,
     "abcde",
     "abcdx",
     {"Password too short.", "The two entries differ."}},
    {"blank inside", 0, "abc de", "abc de", {"Only letters and digits."}},
    {"hyphen inside", 0, "abc-de", "abc-de", {"Only letters and digits."}},
    {"accented letter",
     0,
     "abcd\xC3\xA9"
     "f",
     "abcd\xC3\xA9"
     "f",
     {"Only letters and digits."}},
    {"five characters, one of them accented",
     0,
     "abcd\xC3\xA9",
     "abcd\xC3\xA9",
     {"Password too short.", "Only letters and digits."}},
    {"all three at once",
     0,
     "a b",
     "ab",
     {"Password too short.", "The two entries differ.", "Only letters and digits."}},
    {"repetition differs in letter case", 0, "Secret1", "secret1", {"The two entries differ."}},
    {"five characters", 0, "abc12", "abc12", {"Password too short."}},
    {"exactly six", 0, "abc123", "abc123", {}},
    {"127 characters", 0, std::string(127, 'Z'), std::string(127, 'Z'), {}},
    {"one field ignores the repetition", 1, "Abc123", "something else", {}},
    {"one field still checks the length", 1, "Abc12", "Abc12", {"Password too short."}},
    {"one field still checks the characters", 1, "Abc 123", "", {"Only letters and digits."}},
};

// The character a field shows for each typed one (0 when it cannot be asked).
unsigned ShownCharacter(wxTextCtrl* edit)
{
    using GetInvisibleChar = unsigned (*)(void*);
    // The function is looked up by name at run time, so no toolkit header is needed here. If it is
    // not found, the result is 0, which differs from '*' and fails the comparison instead of
    // crashing.
    const auto get =
        reinterpret_cast<GetInvisibleChar>(dlsym(RTLD_DEFAULT, "gtk_entry_get_invisible_char"));
    return get ? get(edit->GetHandle()) : 0;
}

}  // namespace

TEST_F(PasswordDialogTest, EachBrokenRuleShowsItsMessageInOrder)
{
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.name);
        // All rows share one dialog and one recorder, so without this the messages of earlier rows
        // would count against the current one.
        recorder.messages.clear();
        dialog.m_nMode = c.mode;
        const bool accepted = Press(dialog, c.entry, c.repeat);

        std::vector<Message> expected;
        for (const std::string& text : c.messages) expected.push_back({text, "Sealer says"});
        EXPECT_EQ(recorder.messages, expected);
        // A row without expected messages is one that must be accepted; a single message means
        // refusal.
        EXPECT_EQ(accepted, c.messages.empty());
        EXPECT_EQ(dialog.m_strEntry, c.entry);  // taken even when refused
    }
}

TEST_F(PasswordDialogTest, ShowsTheCallersTextsAndHidesTheRepetitionInOneFieldMode)
{
    dialog.m_strFileLine = "/home/user/Documents/report.odt";
    dialog.m_strFirstLabel = "Password for opening:";
    dialog.m_strSecondLabel = "(not needed)";

    dialog.m_nMode = 0;
    // Runs the dialog's initialisation without showing it, so the labels and the layout can be
    // read at once. The texts and the mode have to be set before this call.
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetTitle(), "Qelvonbox Morvane Sealer");
    EXPECT_EQ(dialog.FileLine()->GetLabel(), "/home/user/Documents/report.odt");
    EXPECT_EQ(dialog.FirstLabel()->GetLabel(), "Password for opening:");
    EXPECT_EQ(dialog.SecondLabel()->GetLabel(), "(not needed)");
    EXPECT_TRUE(dialog.RepeatEdit()->IsShown());
    EXPECT_TRUE(dialog.PasswordEdit()->GetValue().empty());
    EXPECT_EQ(ShownCharacter(dialog.PasswordEdit()), unsigned('*'));
    EXPECT_EQ(ShownCharacter(dialog.RepeatEdit()), unsigned('*'));

    // One field: its repetition and the repetition's label go, and the
    // dialog is smaller by them.
    CPassword oneField;
    oneField.m_nMode = 1;
    oneField.m_strSecondLabel = "not shown";
    oneField.InitDialog();
    EXPECT_FALSE(oneField.RepeatEdit()->IsShown());
    EXPECT_FALSE(oneField.SecondLabel()->IsShown());
    EXPECT_TRUE(oneField.PasswordEdit()->IsShown());
    // The height must drop by more than the repetition field alone, because its label goes too.
    // With a field 30 pixels high and a two-field dialog of 200, the other must be below 170.
    EXPECT_LT(oneField.GetClientSize().y,
              dialog.GetClientSize().y - dialog.RepeatEdit()->GetSize().y);
    // Below the fields: the check box (on) and Stop, in both modes.
    for (CPassword* d : {&dialog, &oneField}) {
        EXPECT_TRUE(d->ForBatchBox()->IsShown());
        EXPECT_TRUE(d->ForBatchBox()->GetValue());
        EXPECT_EQ(d->ForBatchBox()->GetLabel(), d->m_strForBatchLabel);
        EXPECT_EQ(d->StopButton()->GetLabel(), d->m_strStopLabel);
        // Positions grow downwards, so a greater y means the check box lies below the field.
        EXPECT_GT(d->ForBatchBox()->GetPosition().y, d->PasswordEdit()->GetPosition().y);
        EXPECT_EQ(d->StopButton()->GetPosition().y, d->OkButton()->GetPosition().y);
    }
}

TEST_F(PasswordDialogTest, FieldsHideTheirCharactersAndTakeAtMost127)
{
    for (wxTextCtrl* edit : {dialog.PasswordEdit(), dialog.RepeatEdit()}) {
        EXPECT_TRUE(edit->HasFlag(wxTE_PASSWORD));
        edit->ChangeValue(wxString());
        // The last three of the 130 insertions are "X". A value of exactly 127 "k" shows that
        // characters past the limit are dropped and do not push out earlier ones.
        for (int i = 0; i < 130; ++i) edit->WriteText(i < 127 ? "k" : "X");  // typed one by one
        EXPECT_EQ(edit->GetValue(), wxString(127, 'k'));
        edit->WriteText("XYZ");  // a paste that would go beyond
        EXPECT_LE(edit->GetValue().length(), 127u);
    }
}

TEST_F(PasswordDialogTest, ReloadsItsTextsAtEveryPress)
{
    // The same password is refused twice with the file rewritten in between. The recorder is not
    // cleared, so the old and the new wording must both appear, in that order.
    EXPECT_FALSE(Press(dialog, "abc", "abc"));
    WriteCatalogue(Catalogue("Six characters at least, please."));
    EXPECT_FALSE(Press(dialog, "abc", "abc"));

    const std::vector<Message> expected = {{"Password too short.", "Sealer says"},
                                           {"Six characters at least, please.", "Sealer says"}};
    EXPECT_EQ(recorder.messages, expected);
}

// The main window reports a missing translation file; the prompt then
// judges the password with the English texts the program carries.
TEST_F(PasswordDialogTest, MissingTranslationFileLeavesTheRulesInEnglish)
{
    std::filesystem::remove(CataloguePath());
    // The expected wording comes from the built-in texts themselves, so rewording them does not
    // break this test.
    CTranslation english;
    english.LoadBuiltInEnglish();
    EXPECT_FALSE(Press(dialog, "abc", "abc"));
    const std::vector<Message> expected = {
        {english.GetText(TextId::PasswordTooShort), english.GetText(TextId::MessageCaption)}};
    EXPECT_EQ(recorder.messages, expected);

    recorder.messages.clear();
    EXPECT_TRUE(Press(dialog, "abc123", "abc123"));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(dialog.m_strEntry, "abc123");
}

TEST_F(PasswordDialogTest, OkClosesOnlyAnAcceptedPassword)
{
    dialog.Show();

    // A refused password empties both fields for a fresh start.
    dialog.PasswordEdit()->ChangeValue("short");
    dialog.RepeatEdit()->ChangeValue("short");
    ClickButton(dialog.OkButton());
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_TRUE(dialog.PasswordEdit()->IsEmpty());
    EXPECT_TRUE(dialog.RepeatEdit()->IsEmpty());

    dialog.PasswordEdit()->ChangeValue("LongEnough7");
    dialog.RepeatEdit()->ChangeValue("LongEnough7");
    // The box starts out checked, so it is switched off here to see the user's choice arrive in
    // m_bForBatch.
    dialog.ForBatchBox()->SetValue(false);
    ClickButton(dialog.OkButton());
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.m_strEntry, "LongEnough7");
    EXPECT_FALSE(dialog.m_bForBatch);
}

TEST_F(PasswordDialogTest, StopEscapeAndTheCloseBoxCancelWithoutTakingTheFields)
{
    const std::pair<const char*, std::function<void(CPassword&)>> ways[] = {
        {"Stop", [](CPassword& d) { ClickButton(d.StopButton()); }},
        {"Escape", [](CPassword& d) { PressKey(d.PasswordEdit(), WXK_ESCAPE); }},
        {"close box", [](CPassword& d) { d.Close(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        // Each way of closing gets its own dialog, so no state carries over from the one before.
        CPassword d;
        d.m_strEntry = "held";
        d.Show();
        // This pair would pass all the rules, so if closing took the fields, m_strEntry would
        // become "Typed123" instead of staying "held".
        d.PasswordEdit()->ChangeValue("Typed123");
        d.RepeatEdit()->ChangeValue("Typed123");
        close(d);
        EXPECT_FALSE(d.IsShown());
        EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);
        EXPECT_EQ(d.m_strEntry, "held");
    }
    EXPECT_TRUE(recorder.messages.empty());  // OK never ran
}

TEST_F(PasswordDialogTest, F1DoesNothing)
{
    wxFrame owner(nullptr, wxID_ANY, "owner");
    HelpCounter ownerHelp(owner);

    // The owner is given so that a help request passed up to it would be counted. Declared after
    // the owner, the dialog is destroyed first, as a stack window must be before its parent
    // deletes its children.
    CPassword d(&owner);
    d.Show();
    PressF1(d.PasswordEdit());

    EXPECT_TRUE(d.IsShown());
    EXPECT_EQ(ownerHelp.Seen(), 0);
    EXPECT_TRUE(recorder.messages.empty());
    d.Hide();
}

TEST_F(PasswordDialogTest, RealInputTypesBothFieldsAndPressesEnter)
{
    dialog.m_strFileLine = "/tmp/letter.txt";
    // Set up before ShowModal, which does not return until the dialog closes; the function given
    // here does the typing while it is open.
    RunShown run([](wxDialog* shown) {
        auto* d = static_cast<CPassword*>(shown);
        wxUIActionSimulator sim;
        sim.MouseMove(d->GetScreenRect().GetPosition() + wxPoint(10, 10));
        d->PasswordEdit()->SetFocus();
        PumpEvents();
        sim.Text("secret7");
        // Tab has to move the focus straight to the repetition; otherwise the second text would
        // not end up in m_strRepeat.
        sim.Char(WXK_TAB);
        sim.Text("secret7");
        PumpEvents();
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.m_strEntry, "secret7");
    EXPECT_EQ(dialog.m_strRepeat, "secret7");
    EXPECT_TRUE(recorder.messages.empty());
    // The caller has the password; the fields no longer hold it.
    EXPECT_TRUE(dialog.PasswordEdit()->IsEmpty());
    EXPECT_TRUE(dialog.RepeatEdit()->IsEmpty());
}

TEST_F(PasswordDialogTest, WipingZerosEveryByteTheMembersHeldAndEmptiesTheFields)
{
    dialog.m_strEntry = "a much longer password 0123456789";
    dialog.m_strRepeat = "a much longer password 0123456789";
    dialog.TransferDataToWindow();
    // Address and capacity are noted before the wipe, because afterwards the strings no longer
    // tell what they held. The 33 characters exceed the small inline buffer of common string
    // implementations, so the memory watched is on the heap.
    const std::string* members[] = {&dialog.m_strEntry, &dialog.m_strRepeat};
    std::vector<std::pair<const char*, size_t>> buffers;
    for (const std::string* member : members)
        buffers.emplace_back(member->data(), member->capacity());

    dialog.WipePassword();

    for (size_t i = 0; i < buffers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(members[i]->empty());
        EXPECT_EQ(members[i]->data(), buffers[i].first) << "the buffer was given back unwiped";
        // Compares the whole capacity, not just the current size, which is 0 by now, so leftovers
        // beyond the end of the string are noticed too.
        EXPECT_EQ(std::string(buffers[i].first, buffers[i].second),
                  std::string(buffers[i].second, '\0'));
    }
    EXPECT_TRUE(dialog.PasswordEdit()->IsEmpty());
    EXPECT_TRUE(dialog.RepeatEdit()->IsEmpty());
}

TEST_F(PasswordDialogTest, RealInputF1IsIgnoredAndEscapeCancels)
{
    dialog.m_strEntry = "held";
    // Starts as false, so the test also fails if the function below never runs.
    bool stillShownAfterF1 = false;
    RunShown run([&](wxDialog* shown) {
        auto* d = static_cast<CPassword*>(shown);
        wxUIActionSimulator sim;
        sim.MouseMove(d->GetScreenRect().GetPosition() + wxPoint(10, 10));
        d->PasswordEdit()->SetFocus();
        PumpEvents();
        sim.Text("secret7");
        sim.Char(WXK_F1);
        // Gives F1 time to take effect before the dialog is looked at; Escape follows only after
        // that, so the two keys are judged separately.
        for (int i = 0; i < 10; ++i) PumpEvents();
        stillShownAfterF1 = d->IsShown();
        sim.Char(WXK_ESCAPE);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(stillShownAfterF1);
    EXPECT_EQ(dialog.m_strEntry, "held");
    EXPECT_TRUE(recorder.messages.empty());
}
