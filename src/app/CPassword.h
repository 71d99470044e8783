#pragma once
// The password prompt: asks for the password of one file, once (opening a
// container) or twice (sealing a file), and checks it before it is handed back.
// A check box offers the password for the batch's other files, and Stop (or
// Escape, or the close box) ends the batch instead.

#include "i18n/CTranslation.h"

#include <wx/dialog.h>

#include <string>

class wxStaticText;
class wxTextCtrl;
class wxButton;
class wxCheckBox;
class wxKeyEvent;
class wxHelpEvent;
class wxInitDialogEvent;
class wxCloseEvent;

namespace sealer {

// Control identifiers of the password dialog.
namespace PasswordId {
inline constexpr int PasswordEdit = 1008;
inline constexpr int RepeatEdit = 1009;
inline constexpr int FirstLabel = 1010;
inline constexpr int SecondLabel = 1011;
inline constexpr int FileLine = 1012;
inline constexpr int ForBatch = 1013;
}  // namespace PasswordId

class CPassword : public wxDialog {
public:
    explicit CPassword(wxWindow* parent = nullptr);
    ~CPassword() override;

    // 1: one field (the repetition and its label are hidden and not
    // compared); anything else: the password is typed twice. Set before the
    // dialog opens.
    int m_nMode = 0;

    // UTF-8 texts. The caller fills the first ones; m_strEntry holds the
    // password afterwards.
    std::string m_strFileLine;
    std::string m_strFirstLabel;
    std::string m_strSecondLabel;
    std::string m_strForBatchLabel = "&Use this password for the other files of this batch";
    std::string m_strStopLabel = "&Stop";
    // The check box: the password is for the batch's other files too.
    bool m_bForBatch = true;
    std::string m_strEntry;
    std::string m_strRepeat;

    // The dialog's own catalogue, reloaded at every press of OK for its messages.
    CTranslation m_translation;

    // Members -> controls (file line, labels, fields) and back (fields only).
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The work of the OK button: reloads the catalogue, takes the fields and
    // reports every broken rule in its own message box, in order. True when
    // the password is accepted, i.e. when OK would close the dialog.
    bool TryAccept();

    // Overwrites every copy of the password the dialog holds: both members
    // and both fields. The fields are wiped when the dialog ends, the members
    // when it is destroyed (the caller reads m_strEntry in between).
    void WipePassword();

    wxTextCtrl* PasswordEdit() const { return m_passwordEdit; }
    wxTextCtrl* RepeatEdit() const { return m_repeatEdit; }
    wxStaticText* FirstLabel() const { return m_firstLabel; }
    wxStaticText* SecondLabel() const { return m_secondLabel; }
    wxStaticText* FileLine() const { return m_fileLine; }
    wxButton* OkButton() const { return m_okButton; }
    wxButton* StopButton() const { return m_stopButton; }
    wxCheckBox* ForBatchBox() const { return m_forBatch; }

protected:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel();
    void OnHelpInfo(wxHelpEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    // Shows every typed character of `edit` as `character`.
    static void SetPasswordChar(wxTextCtrl* edit, wchar_t character);
    void ShowMessage(const wxString& text, const wxString& caption, long style);
    void WipeFields();
    void Finish(int result);

    wxTextCtrl* m_passwordEdit = nullptr;
    wxTextCtrl* m_repeatEdit = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_stopButton = nullptr;
    wxCheckBox* m_forBatch = nullptr;
    wxStaticText* m_firstLabel = nullptr;
    wxStaticText* m_secondLabel = nullptr;
    wxStaticText* m_fileLine = nullptr;
};

}  // namespace sealer
