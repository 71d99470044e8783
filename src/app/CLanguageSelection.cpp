#include "app/CLanguageSelection.h"
#include "app/WxText.h"

#include "i18n/CTranslation.h"
#include "i18n/LanguageList.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>

namespace sealer {

namespace {

}  // namespace

CLanguageSelection::CLanguageSelection(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    m_group = new wxStaticBox(this, LanguageDialogId::LanguageGroup, wxString());
    m_combo = new wxComboBox(this, LanguageDialogId::LanguageCombo, wxString(), wxDefaultPosition,
                             wxDefaultSize, 0, nullptr, wxCB_DROPDOWN | wxCB_SORT);
    m_okButton = new wxButton(this, wxID_OK);  // the toolkit's own label, in the user's language

    SetClientSize(ConvertDialogToPixels(wxSize(226, 81)));
    PlaceInDialogUnits(this, m_group, 7, 7, 212, 67);
    PlaceInDialogUnits(this, m_combo, 15, 25, 198, 13);
    PlaceInDialogUnits(this, m_okButton, 88, 50, 50, 14);
    m_okButton->SetDefault();
    m_combo->MoveBeforeInTabOrder(m_okButton);

    // No Cancel button: Escape and the close box cancel, never accept.
    SetEscapeId(wxID_NONE);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &CLanguageSelection::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CLanguageSelection::OnOK, this, wxID_OK);
    Bind(wxEVT_CHAR_HOOK, &CLanguageSelection::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CLanguageSelection::OnClose, this);
}

bool CLanguageSelection::TransferDataToWindow()
{
    // An empty text would "begin" every item and so pick an arbitrary
    // language; it selects nothing instead.
    if (!m_strSelection.empty()) {
        const wxString wanted = ToWx(m_strSelection).Lower();
        for (unsigned i = 0; i < m_combo->GetCount(); ++i) {
            if (m_combo->GetString(i).Lower().StartsWith(wanted)) {
                m_combo->SetSelection(static_cast<int>(i));
                return true;
            }
        }
    }
    m_combo->SetSelection(wxNOT_FOUND);
    m_combo->ChangeValue(ToWx(m_strSelection));
    return true;
}

bool CLanguageSelection::TransferDataFromWindow()
{
    m_strSelection = m_combo->GetValue().utf8_string();
    return true;
}

bool CLanguageSelection::LoadLanguages()
{
    m_languages.clear();
    m_combo->Clear();
    std::string path;
    // The request and the reason of an error in the user's language, as far as
    // the catalogue can be loaded.
    CTranslation catalogue;
    // The list below reports the file, in the built-in English.
    if (!catalogue.Load()) catalogue.LoadBuiltInEnglish();
    // The dialog is named like the menu command that opens it.
    SetTitle(wxStripMenuCodes(ToWx(catalogue.GetText(TextId::MenuLanguage))));
    // The caller may leave the request out: the catalogue has it.
    if (m_strPrompt.empty() && !catalogue.Section().empty())
        m_strPrompt = catalogue.GetText(TextId::LanguageGroup);
    if (!m_strPrompt.empty()) m_group->SetLabel(ToWx(m_strPrompt));
    const Status listed = [&]() -> Status {
        if (m_strLanguage.empty()) {
            const Expected<std::string> configured = m_power.ReadConfigValue("Language");
            if (!configured) return configured.status();
            m_strLanguage = *configured;
        }
        const Expected<std::string> file = TranslationFilePath(m_power);
        if (!file) return file.status();
        path = *file;
        const Expected<std::vector<LanguageInfo>> languages = ReadLanguageList(path);
        if (!languages) return languages.status();
        for (const LanguageInfo& language : *languages) {
            m_languages.push_back(language.tag);
            m_languages.push_back(language.name);
            m_combo->Append(ToWx(language.name));
        }
        return Status::Ok();
    }();
    if (const Status& error = listed; !error) {
        wxMessageDialog box(this,
                            ToWx(FillPlaceholders(catalogue.GetText(TextId::LanguageListUnreadable),
                                                  {{"file", error.Path()}}) +
                                 "\n" + catalogue.ReasonText(error)),
                            GetTitle(), wxOK | wxICON_ERROR);
        box.ShowModal();
        m_languages.clear();
        m_combo->Clear();
        return false;
    }

    WidenForTexts(this, {m_group, m_combo}, {m_group, m_combo}, m_okButton);
    if (IsShown()) CentreOnParent();

    m_strSelection = catalogue.GetText(TextId::SystemDefaultLanguage);
    for (size_t i = 0; i + 1 < m_languages.size(); i += 2) {
        if (m_languages[i] == m_strLanguage) m_strSelection = m_languages[i + 1];  // last one wins
    }
    TransferDataToWindow();
    return true;
}

void CLanguageSelection::TakeSelection()
{
    TransferDataFromWindow();
    for (size_t i = 0; i + 1 < m_languages.size(); i += 2) {
        if (m_languages[i + 1] == m_strSelection) m_strLanguage = m_languages[i];  // last one wins
    }
}

void CLanguageSelection::OnInitDialog(wxInitDialogEvent&)
{
    LoadLanguages();
    m_combo->SetFocus();
}

void CLanguageSelection::OnOK(wxCommandEvent&)
{
    TakeSelection();
    Finish(wxID_OK);
}

void CLanguageSelection::OnCancel()
{
    Finish(wxID_CANCEL);
}

void CLanguageSelection::Finish(int result)
{
    // From here on the caller reads the tag, whichever way the dialog ended.
    m_strSelection = m_strLanguage;
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}

void CLanguageSelection::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            OnCancel();
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: {
            // Return presses OK wherever the focus is; the toolkit would
            // otherwise hand it to the field's drop-down arrow once a
            // language has been picked from the list, and reopen the list.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(m_okButton);
            m_okButton->ProcessWindowEvent(ok);
            return;
        }
        default:
            event.Skip();
    }
}

void CLanguageSelection::OnClose(wxCloseEvent&)
{
    OnCancel();
}

}  // namespace sealer
