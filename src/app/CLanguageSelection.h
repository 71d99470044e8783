#pragma once
// The language selection dialog: offers every language section of the
// translation file by the language's own name and hands back the section tag
// of the one chosen.

#include "sys/PowerClass.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxButton;
class wxComboBox;
class wxStaticBox;
class wxKeyEvent;
class wxInitDialogEvent;
class wxCloseEvent;

namespace sealer {

// Control identifiers of the language dialog.
namespace LanguageDialogId {
inline constexpr int LanguageCombo = 1020;
inline constexpr int LanguageGroup = 1021;
}  // namespace LanguageDialogId

class CLanguageSelection : public wxDialog {
public:
    explicit CLanguageSelection(wxWindow* parent = nullptr);

    // Caption of the group box: the request to choose a language (text 1 of
    // the caller's catalogue). Left empty, the dialog looks text 1 up itself.
    std::string m_strPrompt;

    // In: the current "Language" value of config.ini (read from there when
    // left empty). Out: the tag of the chosen language; unchanged when the
    // dialog is cancelled or the text names no listed language.
    std::string m_strLanguage;

    // Section tag, language name, tag, name, ... in the order of the file.
    std::vector<std::string> m_languages;

    PowerClass m_power;

    // While the dialog runs: the text of the combo box. Once it has ended
    // (OK or cancel): the resulting section tag, the same as m_strLanguage.
    std::string m_strSelection;

    // Members <-> combo box: towards the control the first item beginning
    // with m_strSelection (any letter case) is selected, else the text is put
    // into the edit field; back, m_strSelection takes the edit field's text.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The set-up done when the dialog opens: the group caption, the language
    // list read from the translation file, the current language shown. A file
    // that cannot be read is reported in a message box naming it, and the
    // dialog is left with an empty list; returns false then.
    bool LoadLanguages();

    // The work of the OK button: takes the text and looks up its tag.
    void TakeSelection();

    wxStaticBox* LanguageGroup() const { return m_group; }
    wxComboBox* LanguageCombo() const { return m_combo; }
    wxButton* OkButton() const { return m_okButton; }

protected:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel();
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    void Finish(int result);

    wxButton* m_okButton = nullptr;
    wxStaticBox* m_group = nullptr;
    wxComboBox* m_combo = nullptr;
};

}  // namespace sealer
