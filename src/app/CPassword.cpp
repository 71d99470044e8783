#include "app/CPassword.h"
#include "app/WxText.h"

#include "engine/PasswordRules.h"
#include "engine/SecureWipe.h"
#include "i18n/PasswordRuleText.h"
#include "i18n/TextIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace sealer {

namespace {

constexpr const char* kCaption = "Qelvonbox Morvane Sealer";

// Zeros the characters of a wx string that held the password.
void WipeWx(wxString& text)
{
    WipeBytes(const_cast<wchar_t*>(text.wc_str()), text.length() * sizeof(wchar_t));
    text.clear();
}

// The field's text as UTF-8, with no other copy left behind than the result.
void TakeField(wxTextCtrl* edit, std::string& target)
{
    WipeString(target);
    wxString value = edit->GetValue();
    const size_t size = wxConvUTF8.FromWChar(nullptr, 0, value.wc_str(), value.length());
    if (size != wxCONV_FAILED) {
        target.resize(size);
        wxConvUTF8.FromWChar(target.data(), size, value.wc_str(), value.length());
    }
    WipeWx(value);
}

// Puts the password into a field without leaving a wx copy behind.
void PutField(wxTextCtrl* edit, const std::string& text)
{
    wxString value = ToWx(text);
    edit->ChangeValue(value);
    WipeWx(value);
}

}  // namespace

void CPassword::SetPasswordChar(wxTextCtrl* edit, wchar_t character)
{
#ifdef __WXGTK__
    // The toolkit's own entry widget; looked up at run time so that no GTK
    // headers or link flags are needed. Without it the toolkit's dot stays.
    using EntryType = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using SetInvisibleChar = void (*)(void*, unsigned int);
    static const auto entryType =
        reinterpret_cast<EntryType>(dlsym(RTLD_DEFAULT, "gtk_entry_get_type"));
    static const auto isA =
        reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto setInvisibleChar =
        reinterpret_cast<SetInvisibleChar>(dlsym(RTLD_DEFAULT, "gtk_entry_set_invisible_char"));
    void* widget = edit->GetHandle();
    if (widget && entryType && isA && setInvisibleChar && isA(widget, entryType())) {
        setInvisibleChar(widget, character);
    }
#else
    (void)edit;
    (void)character;
#endif
}

CPassword::CPassword(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, kCaption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // Created in tab order: the two fields, the check box, OK, Stop, then the texts.
    m_passwordEdit = new wxTextCtrl(this, PasswordId::PasswordEdit, wxString(), wxDefaultPosition,
                                    wxDefaultSize, wxTE_PASSWORD);
    m_repeatEdit = new wxTextCtrl(this, PasswordId::RepeatEdit, wxString(), wxDefaultPosition,
                                  wxDefaultSize, wxTE_PASSWORD);
    m_forBatch = new wxCheckBox(this, PasswordId::ForBatch, wxString());
    m_okButton = new wxButton(this, wxID_OK);  // the toolkit's own label, in the user's language
    m_stopButton = new wxButton(this, wxID_CANCEL, wxString());
    m_firstLabel = new wxStaticText(this, PasswordId::FirstLabel, wxString());
    m_secondLabel = new wxStaticText(this, PasswordId::SecondLabel, wxString());
    m_fileLine =
        new wxStaticText(this, PasswordId::FileLine, wxString(), wxDefaultPosition, wxDefaultSize,
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);

    m_passwordEdit->SetMaxLength(kMaxPasswordLength);
    m_repeatEdit->SetMaxLength(kMaxPasswordLength);

    // The file line is shortened in its middle, never widening the dialog.
    const wxSize line = ConvertDialogToPixels(wxSize(190, 10));
    m_fileLine->SetMinSize(wxSize(line.x, std::max(line.y, m_fileLine->GetBestSize().y)));
    const int gap = ConvertDialogToPixels(wxSize(0, 4)).y;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_fileLine, 0, wxEXPAND | wxBOTTOM, 2 * gap);
    column->Add(m_firstLabel, 0, wxEXPAND | wxBOTTOM, gap / 2);
    column->Add(m_passwordEdit, 0, wxEXPAND | wxBOTTOM, 2 * gap);
    column->Add(m_secondLabel, 0, wxEXPAND | wxBOTTOM, gap / 2);
    column->Add(m_repeatEdit, 0, wxEXPAND | wxBOTTOM, 2 * gap);
    column->Add(m_forBatch, 0, wxEXPAND | wxBOTTOM, 2 * gap);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_okButton, 0, wxRIGHT, 2 * gap);
    buttons->Add(m_stopButton);
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, ConvertDialogToPixels(wxSize(7, 0)).x);
    SetSizer(outer);
    m_okButton->SetDefault();
    Fit();

    // No Cancel button: Escape and the close box cancel, and are never taken
    // as OK (which is what the base dialog would do without a Cancel button).
    SetEscapeId(wxID_NONE);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &CPassword::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CPassword::OnOK, this, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_HELP, &CPassword::OnHelpInfo, this);
    Bind(wxEVT_CHAR_HOOK, &CPassword::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CPassword::OnClose, this);
}

bool CPassword::TransferDataToWindow()
{
    m_fileLine->SetLabelText(ToWx(m_strFileLine));
    // Long labels wrap rather than widen the dialog past a readable measure.
    const int widest = ConvertDialogToPixels(wxSize(300, 0)).x;
    for (auto [label, text] :
         {std::pair{m_firstLabel, &m_strFirstLabel}, std::pair{m_secondLabel, &m_strSecondLabel}}) {
        label->SetLabelText(ToWx(*text));
        label->Wrap(widest);
    }
    m_forBatch->SetLabel(ToWx(m_strForBatchLabel));
    m_forBatch->SetValue(m_bForBatch);
    m_stopButton->SetLabel(ToWx(m_strStopLabel));
    PutField(m_passwordEdit, m_strEntry);
    PutField(m_repeatEdit, m_strRepeat);
    const bool twoFields = m_nMode != 1;
    m_secondLabel->Show(twoFields);
    m_repeatEdit->Show(twoFields);
    SetMinClientSize(wxDefaultSize);
    Fit();
    if (IsShown()) CentreOnParent();
    return true;
}

bool CPassword::TransferDataFromWindow()
{
    TakeField(m_passwordEdit, m_strEntry);
    TakeField(m_repeatEdit, m_strRepeat);
    m_bForBatch = m_forBatch->GetValue();
    return true;
}

void CPassword::OnInitDialog(wxInitDialogEvent&)
{
    TransferDataToWindow();
    SetPasswordChar(m_passwordEdit, L'*');
    SetPasswordChar(m_repeatEdit, L'*');
    m_passwordEdit->SetFocus();
}

bool CPassword::TryAccept()
{
    // The main window has reported the file; the rules then speak English.
    if (!m_translation.Load()) m_translation.LoadBuiltInEnglish();

    TransferDataFromWindow();
    const wxString caption = ToWx(m_translation.GetText(TextId::MessageCaption));
    std::vector<PasswordRule> broken =
        PasswordRuleViolations(m_strEntry, m_strRepeat, m_nMode != 1);
    // The length counts characters, not the bytes of their UTF-8 form.
    wxString entry = ToWx(m_strEntry);
    const bool shortInCharacters = entry.length() < kMinPasswordLength;
    WipeWx(entry);
    if (shortInCharacters && (broken.empty() || broken.front() != PasswordRule::TooShort)) {
        broken.insert(broken.begin(), PasswordRule::TooShort);
    }
    for (const PasswordRule rule : broken) {
        ShowMessage(ToWx(m_translation.GetText(PasswordRuleText(rule))), caption, wxOK);
    }
    if (broken.empty()) return true;
    // Both fields are typed afresh after a refusal, the first one first.
    WipeFields();
    m_passwordEdit->SetFocus();
    return false;
}

CPassword::~CPassword()
{
    WipePassword();
}

void CPassword::WipePassword()
{
    WipeString(m_strEntry);
    WipeString(m_strRepeat);
    WipeFields();
}

void CPassword::WipeFields()
{
    // The toolkit zeros the text it removes from a password field.
    m_passwordEdit->Clear();
    m_repeatEdit->Clear();
}

void CPassword::OnOK(wxCommandEvent&)
{
    if (!TryAccept()) return;
    Finish(wxID_OK);
}

void CPassword::OnCancel()
{
    Finish(wxID_CANCEL);
}

void CPassword::Finish(int result)
{
    WipeFields();
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}

void CPassword::OnHelpInfo(wxHelpEvent&)
{
    // F1 has no effect here; above all it does not open the help file.
}

void CPassword::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            OnCancel();
            return;
        case WXK_F1:
        case WXK_HELP:
            return;
        default:
            event.Skip();
    }
}

void CPassword::OnClose(wxCloseEvent&)
{
    OnCancel();
}

void CPassword::ShowMessage(const wxString& text, const wxString& caption, long style)
{
    wxMessageDialog box(this, text, caption, style);
    box.ShowModal();
}

}  // namespace sealer
