// The language selection dialog: the list it offers, the language it shows
// first, and the tag that OK hands back for the text in its edit field.

#include "GuiTestSupport.h"

#include "app/CLanguageSelection.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace sealer;

namespace {

// Fixture configuration with [1033] as the current language. Its translation section is the only
// one in kFourLanguages with entries 00205 and 01165, so the tests can expect an English title and
// default-language text whichever language a test opens the dialog for.
const char* const kConfig =
    "Product ID\nMorvaneSealer\nLanguage\n[1033]\nHomepage\nhttps://example.org/\n"
    "Dialects[1031]\n[2055]\nDialects[1036]\n[2060]\n";

// Four languages, not in alphabetical order.
const char* const kFourLanguages =
    "; comment before the first section\n"
    "[1036]\n00001 Choisissez votre langue\n00002 Francais\n00005 Scelleur\n[EOL]\n"
    "[1031]\n00001 Bitte Sprache waehlen\n00002 Deutsch\n[EOL]\n"
    "[1033]\n00001 Please choose your language\n00002 English\n00205 &Language Selection\n"
    "01165 System default language\n[EOL]\n"
    "[1034]\n00001 Elija su idioma\n00002 Espanol\n[EOL]\n";

// Returns the labels in the order the combo box holds them, converted to UTF-8 so they compare
// directly with plain string lists.
std::vector<std::string> Items(const wxComboBox* combo)
{
    std::vector<std::string> items;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        items.push_back(combo->GetString(i).utf8_string());
    return items;
}

// A message box whose text must contain `part`; answered with OK.
class ExpectMessageNaming : public wxExpectModalBase<wxMessageDialog, ExpectMessageNaming> {
public:
    explicit ExpectMessageNaming(std::string part) : m_part(std::move(part)) {}

protected:
    // Runs in place of the real message box. A wrong text is recorded as a non-fatal failure and
    // the box is still answered, so the code that raised it returns normally.
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_NE(box->GetMessage().utf8_string().find(m_part), std::string::npos)
            << box->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string m_part;
};

class LanguageDialogTest : public testing::Test {
protected:
    // Both members already exist when this body runs, so the dialog is constructed before these
    // two files are written. Their content counts from the first LoadLanguages or Show on.
    LanguageDialogTest()
    {
        dir.WriteConfigText(kConfig);
        WriteTranslations(kFourLanguages);
    }

    // Replaces the whole translation file. Call it before Open, which is what reads the sections
    // in.
    void WriteTranslations(const std::string& text) { dir.MakeFile("MorvaneSealertrl.ini", text); }
    std::string TranslationPath() const { return dir.Path() + "/MorvaneSealertrl.ini"; }

    // Opens the dialog for the current language `current` as the menu
    // command does.
    void Open(const std::string& current)
    {
        dialog.m_strPrompt = "Pick one";
        dialog.m_strLanguage = current;
        // ASSERT_TRUE leaves only this helper. The calling test goes on with its own checks even
        // after a failed load.
        ASSERT_TRUE(dialog.LoadLanguages());
    }

    // Types `text` into the edit field and presses OK.
    void TypeAndAccept(const std::string& text)
    {
        // SetValue changes the text without key events, and TakeSelection is called directly, so
        // tests using this helper need no visible window.
        dialog.LanguageCombo()->SetValue(wxString::FromUTF8(text));
        dialog.TakeSelection();
    }

    // Declared before the dialog so that the directory outlives it: members are destroyed in
    // reverse order.
    TempProgramDir dir;
    CLanguageSelection dialog;
};

}  // namespace

TEST_F(LanguageDialogTest, OffersTheLanguagesSortedAndKeepsFileOrder)
{
    Open("[1033]");
    EXPECT_EQ(Items(dialog.LanguageCombo()),
              (std::vector<std::string>{"Deutsch", "English", "Espanol", "Francais"}));
    // m_languages is a flat list of tag and name pairs in file order, while the combo box is
    // sorted. Positions therefore differ: "Deutsch" is item 0 in the box, but its tag stands at
    // index 2 here.
    EXPECT_EQ(dialog.m_languages,
              (std::vector<std::string>{"[1036]", "Francais", "[1031]", "Deutsch", "[1033]",
                                        "English", "[1034]", "Espanol"}));
    EXPECT_EQ(dialog.LanguageGroup()->GetLabel(), "Pick one");
    // The title is entry 00205 of the configured language with its "&" mnemonic mark removed.
    EXPECT_EQ(dialog.GetTitle(), "Language Selection");
}

TEST_F(LanguageDialogTest, ShowsTheCurrentLanguageOrTheSystemDefault)
{
    Open("[1031]");
    EXPECT_EQ(dialog.LanguageCombo()->GetValue(), "Deutsch");
    EXPECT_EQ(dialog.LanguageCombo()->GetStringSelection(), "Deutsch");

    // Three ways of having no matching section: the system default tag, a well-formed tag the file
    // lacks, and text that is no tag at all. The same dialog is loaded again on each pass.
    for (const char* unlisted : {"[----]", "[1049]", "garbage"}) {
        SCOPED_TRACE(unlisted);
        Open(unlisted);
        EXPECT_EQ(dialog.LanguageCombo()->GetValue(), "System default language");
        // The default text is only in the edit field; no list item is selected along with it.
        EXPECT_EQ(dialog.LanguageCombo()->GetSelection(), wxNOT_FOUND);
        // No entry of the list stands for the system's language.
        EXPECT_EQ(dialog.LanguageCombo()->FindString("System default language"), wxNOT_FOUND);

        // OK without a choice keeps what was there.
        dialog.TakeSelection();
        EXPECT_EQ(dialog.m_strLanguage, unlisted);
    }
}

TEST_F(LanguageDialogTest, OkTakesTheTagOfTheExactNameInTheEditField)
{
    struct Case {
        const char* current;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"[1033]", "Deutsch", "[1031]"},                  // another language
        {"[1033]", "English", "[1033]"},                  // the same one: unchanged
        {"[----]", "Francais", "[1036]"},                 // from the system default
        {"[1033]", "deutsch", "[1033]"},                  // letter case matters
        {"[1033]", "Deut", "[1033]"},                     // a beginning is not a name
        {"[1033]", "Deutsch ", "[1033]"},                 // nor is a name with a blank
        {"[1031]", "System default language", "[1031]"},  // cannot go back to it
        {"[1031]", "", "[1031]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + \"" + c.typed + "\"");
        // Opening again for each row resets m_strLanguage, so a tag taken in one row cannot carry
        // over into the next.
        Open(c.current);
        TypeAndAccept(c.typed);
        EXPECT_EQ(dialog.m_strLanguage, c.result);
    }
}

TEST_F(LanguageDialogTest, ChoosingFromTheListGivesItsTag)
{
    Open("[1033]");
    // "Espanol" is item 2 of the sorted box but pair 3 of m_languages. Using the box index on the
    // pairs would give pair 2, which is [1033], so this catches a lookup by position instead of by
    // name.
    dialog.LanguageCombo()->SetSelection(dialog.LanguageCombo()->FindString("Espanol"));
    dialog.TakeSelection();
    EXPECT_EQ(dialog.m_strLanguage, "[1034]");
}

TEST_F(LanguageDialogTest, TheLastOfSeveralMatchesWins)
{
    // [1031] appears twice with different names, and "English" appears under two different tags,
    // so that each direction of the lookup has a duplicate to resolve.
    WriteTranslations(
        "[1033]\n00001 x\n00002 English\n[EOL]\n"
        "[1031]\n00001 x\n00002 Deutsch\n[EOL]\n"
        "[2057]\n00001 x\n00002 English\n[EOL]\n"
        "[1031]\n00001 x\n00002 Deutsch (neu)\n[EOL]\n");
    // By tag: the later section's name is shown.
    Open("[1031]");
    EXPECT_EQ(dialog.LanguageCombo()->GetValue(), "Deutsch (neu)");
    // By name: the later section's tag is chosen.
    TypeAndAccept("English");
    EXPECT_EQ(dialog.m_strLanguage, "[2057]");
}

TEST_F(LanguageDialogTest, OddTagLinesAndShortSections)
{
    // The first tag has one digit too many, and the last section ends without a name line or an
    // [EOL].
    WriteTranslations(
        "[10311]\n00001 x\n00002 Five digits\n[EOL]\n"
        "[1031]\n00001 x\n00002 Deutsch\n[EOL]\n"
        "[1036]\n00001 x\n");
    Open("[1036]");
    // The five-digit tag is not offered; the tag near the end has an empty name.
    EXPECT_EQ(dialog.m_languages, (std::vector<std::string>{"[1031]", "Deutsch", "[1036]", ""}));
    // An empty name selects nothing rather than whatever item comes first.
    EXPECT_EQ(dialog.LanguageCombo()->GetValue(), "");
    EXPECT_EQ(dialog.LanguageCombo()->GetSelection(), wxNOT_FOUND);
    dialog.TakeSelection();
    EXPECT_EQ(dialog.m_strLanguage, "[1036]");
}

TEST_F(LanguageDialogTest, TextTowardsTheFieldSelectsTheFirstItemItBegins)
{
    Open("[1033]");
    const std::pair<const char*, const char*> cases[] = {
        {"english", "English"}, {"ES", "Espanol"}, {"E", "English"}, {"Klingon", "Klingon"}};
    // Unlike OK, this direction ignores letter case and accepts a beginning. "E" fits both English
    // and Espanol and takes the first in sorted order, "ES" fits only Espanol, and "Klingon" fits
    // nothing and stays as plain text.
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        dialog.m_strSelection = text;
        dialog.TransferDataToWindow();
        EXPECT_EQ(dialog.LanguageCombo()->GetValue(), shown);
    }
}

TEST_F(LanguageDialogTest, MissingTranslationFileIsReportedAndNothingChanges)
{
    std::filesystem::remove(TranslationPath());
    dialog.m_strLanguage = "[1031]";
    // Starts as true so that the false checked below can only come from LoadLanguages.
    bool loaded = true;
    wxTEST_DIALOG(loaded = dialog.LoadLanguages(), ExpectMessageNaming(TranslationPath()));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(dialog.LanguageCombo()->GetCount(), 0u);
    EXPECT_TRUE(dialog.m_languages.empty());
    EXPECT_EQ(dialog.LanguageCombo()->GetValue(), "");
    // With no names loaded no text can match, so OK leaves the language as it was.
    TypeAndAccept("Deutsch");
    EXPECT_EQ(dialog.m_strLanguage, "[1031]");
}

TEST_F(LanguageDialogTest, UnsetPromptAndLanguageComeFromTheProgramsFiles)
{
    // Open is not used here because it would set the prompt and language. Left unset, the language
    // comes from this configuration and the label from entry 00001 of its section.
    dir.WriteConfigText("Product ID\nMorvaneSealer\nLanguage\n[1036]\n");
    ASSERT_TRUE(dialog.LoadLanguages());
    EXPECT_EQ(dialog.LanguageGroup()->GetLabel(), "Choisissez votre langue");
    EXPECT_EQ(dialog.LanguageCombo()->GetValue(), "Francais");
}

TEST_F(LanguageDialogTest, AfterTheDialogTheSelectionHoldsTheTag)
{
    dialog.m_strLanguage = "[1033]";
    dialog.Show();  // runs the set-up
    dialog.LanguageCombo()->SetValue("Deutsch");
    ClickButton(dialog.OkButton());
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.m_strLanguage, "[1031]");
    // While the dialog is open, m_strSelection carries the text for the field; once it has closed,
    // it holds the tag.
    EXPECT_EQ(dialog.m_strSelection, "[1031]");

    // Cancelled (Escape, close box): the caller's value comes back.
    CLanguageSelection cancelled;
    cancelled.m_strLanguage = "[1033]";
    cancelled.Show();
    cancelled.LanguageCombo()->SetValue("Deutsch");
    // Escape goes through the dialog's cancel path, so the "Deutsch" already in the field is
    // dropped.
    PressKey(cancelled.LanguageCombo(), WXK_ESCAPE);
    EXPECT_FALSE(cancelled.IsShown());
    EXPECT_EQ(cancelled.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(cancelled.m_strLanguage, "[1033]");
    EXPECT_EQ(cancelled.m_strSelection, "[1033]");

    CLanguageSelection closed;
    closed.m_strLanguage = "[----]";
    closed.Show();
    closed.LanguageCombo()->SetValue("English");
    // The close box must end the same way as Escape, even when the value to restore is a tag with
    // no entry in the list.
    closed.Close();
    EXPECT_FALSE(closed.IsShown());
    EXPECT_EQ(closed.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(closed.m_strSelection, "[----]");
}

TEST_F(LanguageDialogTest, RealInputTypesANameAndPressesEnter)
{
    dialog.m_strLanguage = "[1033]";
    // Must be set up before ShowModal, which blocks until the dialog ends; the callback does its
    // work on the open dialog in the meantime.
    RunShown run([](wxDialog* shown) {
        auto* d = static_cast<CLanguageSelection*>(shown);
        wxUIActionSimulator sim;
        sim.MouseMove(d->GetScreenRect().GetPosition() + wxPoint(10, 10));
        d->LanguageCombo()->SetFocus();
        // Selecting the old text makes the typed name replace "English" instead of being added to
        // it, which would match no language.
        d->LanguageCombo()->SelectAll();
        // Lets the focus and selection changes take effect before the simulated keys arrive.
        PumpEvents();
        sim.Text("Espanol");
        PumpEvents();
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.m_strLanguage, "[1034]");
    EXPECT_EQ(dialog.m_strSelection, "[1034]");
}

TEST(LanguageDialogShipped, OffersTheShippedLanguagesByTheirOwnNames)
{
    TempProgramDir shipped("[1036]");
    CLanguageSelection dialog;
    ASSERT_TRUE(dialog.LoadLanguages());
    // The literal is split because "a" is a hexadecimal digit: written in one piece, the escape
    // would read on as \xA7a.
    EXPECT_EQ(dialog.LanguageCombo()->GetValue().utf8_string(),
              "Fran\xC3\xA7"
              "ais");
    EXPECT_NE(dialog.LanguageCombo()->FindString(wxString::FromUTF8("Espa\xC3\xB1ol")),
              wxNOT_FOUND);
    EXPECT_NE(dialog.LanguageCombo()->FindString("English"), wxNOT_FOUND);
    EXPECT_EQ(dialog.m_languages.size() % 2, 0u);
    // One item for each pair, so no shipped language is lost or listed twice.
    EXPECT_EQ(dialog.LanguageCombo()->GetCount(), dialog.m_languages.size() / 2);
}

TEST_F(LanguageDialogTest, RealInputReturnAfterChoosingFromTheDropDownPressesOk)
{
    dialog.m_strLanguage = "[1033]";
    RunShown run([](wxDialog* shown) {
        auto* d = static_cast<CLanguageSelection*>(shown);
        wxComboBox* combo = d->LanguageCombo();
        wxUIActionSimulator sim;
        // The arrow at the right end of the field opens the list.
        const wxRect field = combo->GetScreenRect();
        // Aims half a field height in from the right edge, at mid-height. A field 30 pixels high
        // is clicked about 15 pixels from its right end.
        sim.MouseMove(field.GetRight() - field.GetHeight() / 2,
                      field.GetTop() + field.GetHeight() / 2);
        sim.MouseClick();
        PumpEvents();
        sim.Char(WXK_DOWN);    // English -> Espanol
        sim.Char(WXK_RETURN);  // takes the entry and closes the list
        // The list closes asynchronously. The second Return may only be sent once the field shows
        // the new name, so that it reaches the dialog's OK and not the open list.
        ASSERT_TRUE(WaitFor([&] { return combo->GetValue() == "Espanol"; }));
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.m_strLanguage, "[1034]");
}
