#include "app/CPassword.h"
#include "app/WxText.h"

#include "engine/PasswordRules.h"
#include "engine/SecureWipe.h"
#include "i18n/TextIds.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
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
    // Created in tab order: the two fields, OK, then the texts.
    m_passwordEdit = new wxTextCtrl(this, PasswordId::PasswordEdit, wxString(), wxDefaultPosition,
                                    wxDefaultSize, wxTE_PASSWORD);
    m_repeatEdit = new wxTextCtrl(this, PasswordId::RepeatEdit, wxString(), wxDefaultPosition,
                                  wxDefaultSize, wxTE_PASSWORD);
    m_okButton = new wxButton(this, wxID_OK);  // the toolkit's own label, in the user's language
    m_firstLabel = new wxStaticText(this, PasswordId::FirstLabel, wxString(), wxDefaultPosition,
                                    wxDefaultSize, wxST_NO_AUTORESIZE);
    m_secondLabel = new wxStaticText(this, PasswordId::SecondLabel, wxString(), wxDefaultPosition,
                                     wxDefaultSize, wxST_NO_AUTORESIZE);
    m_fileLine =
        new wxStaticText(this, PasswordId::FileLine, wxString(), wxDefaultPosition, wxDefaultSize,
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);

    m_passwordEdit->SetMaxLength(kMaxPasswordLength);
    m_repeatEdit->SetMaxLength(kMaxPasswordLength);

    SetClientSize(ConvertDialogToPixels(wxSize(204, 105)));
    PlaceInDialogUnits(this, m_passwordEdit, 7, 34, 190, 12);
    PlaceInDialogUnits(this, m_repeatEdit, 7, 64, 190, 12);
    PlaceInDialogUnits(this, m_okButton, 76, 84, 50, 14);
    PlaceInDialogUnits(this, m_firstLabel, 7, 23, 190, 10);
    PlaceInDialogUnits(this, m_secondLabel, 7, 53, 190, 10);
    PlaceInDialogUnits(this, m_fileLine, 7, 7, 190, 10);
    m_okButton->SetDefault();

    // No Cancel button: Escape and the close box cancel, and are never taken
    // as OK (which is what the base dialog would do without a Cancel button).
    SetEscapeId(wxID_NONE);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &CPassword::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CPassword::OnOK, this, wxID_OK);
    Bind(wxEVT_HELP, &CPassword::OnHelpInfo, this);
    Bind(wxEVT_CHAR_HOOK, &CPassword::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CPassword::OnClose, this);
}

bool CPassword::TransferDataToWindow()
{
    m_fileLine->SetLabelText(ToWx(m_strFileLine));
    m_firstLabel->SetLabelText(ToWx(m_strFirstLabel));
    m_secondLabel->SetLabelText(ToWx(m_strSecondLabel));
    PutField(m_passwordEdit, m_strEntry);
    PutField(m_repeatEdit, m_strRepeat);
    WidenForTexts(this, {m_firstLabel, m_secondLabel},
                  {m_firstLabel, m_secondLabel, m_fileLine, m_passwordEdit, m_repeatEdit},
                  m_okButton);
    if (IsShown()) CentreOnParent();
    return true;
}

bool CPassword::TransferDataFromWindow()
{
    TakeField(m_passwordEdit, m_strEntry);
    TakeField(m_repeatEdit, m_strRepeat);
    return true;
}

void CPassword::OnInitDialog(wxInitDialogEvent&)
{
    TransferDataToWindow();
    m_repeatEdit->Show(m_nMode != 1);
    SetPasswordChar(m_passwordEdit, L'*');
    SetPasswordChar(m_repeatEdit, L'*');
    m_passwordEdit->SetFocus();
}

bool CPassword::TryAccept()
{
    try {
        m_translation.Load();
    } catch (const std::exception&) {
        // The main window has reported the file; the rules speak English.
        m_translation.LoadBuiltInEnglish();
    }

    TransferDataFromWindow();
    const wxString caption = ToWx(m_translation.GetText(TextId::MessageCaption));
    std::vector<int> broken = PasswordRuleViolations(m_strEntry, m_strRepeat, m_nMode != 1);
    // The length counts characters, not the bytes of their UTF-8 form.
    wxString entry = ToWx(m_strEntry);
    const bool shortInCharacters = entry.length() < kMinPasswordLength;
    WipeWx(entry);
    if (shortInCharacters && (broken.empty() || broken.front() != TextId::PasswordTooShort)) {
        broken.insert(broken.begin(), TextId::PasswordTooShort);
    }
    for (const int text : broken) {
        ShowMessage(ToWx(m_translation.GetText(text)), caption, wxOK);
    }
    return broken.empty();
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
