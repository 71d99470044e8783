/*
 * Builds a small dialog from catalogue texts, the program's icon and one OK button. The
 * constructor does nearly all the work: it loads the catalogue, creates the controls, places them
 * in dialog units, then fits the width to the texts and the button to the width. The icon and
 * catalogue helpers fall back to another source when the first yields nothing. Afterwards only
 * help and key events are handled here.
 */
#include "app/CAboutDlg.h"
#include "app/WxText.h"
#include "i18n/CTranslation.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"

#include <Version.h>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/iconbndl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <string>

namespace sealer {

namespace {

// The program's icon as its main window carries it, at about `size`.
wxBitmap ProgramIcon(wxWindow* parent, const wxSize& size)
{
    // Without a parent the application's top window stands in. If there is none, or it is no
    // top-level window, the cast gives null, the icon stays invalid and the art provider is asked
    // next.
    wxWindow* owner = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (!owner && wxTheApp) owner = wxTheApp->GetTopWindow();
    wxIcon icon;
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(owner)) {
        icon = frame->GetIcons().GetIcon(size, wxIconBundle::FALLBACK_NEAREST_LARGER);
    }
    wxBitmap bitmap;
    if (icon.IsOk()) bitmap.CopyFromIcon(icon);
    // The program's own picture when its art provider is installed.
    if (!bitmap.IsOk()) bitmap = wxArtProvider::GetBitmap("sealer-icon", wxART_OTHER, size);
    if (!bitmap.IsOk())
        bitmap = wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, size);
    if (bitmap.IsOk() && bitmap.GetSize() != size) {
        // Both sides take the shorter length asked for, so the result is square: a request of 42
        // by 40 gives 40 by 40.
        const int side = std::min(size.x, size.y);
        wxImage image = bitmap.ConvertToImage();
        bitmap = wxBitmap(image.Rescale(side, side, wxIMAGE_QUALITY_HIGH));
    }
    return bitmap;
}

// The catalogue of the configured language; the built-in English where the
// translation file cannot be used (the main window reports that).
CTranslation Catalogue()
{
    CTranslation catalogue;
    if (!catalogue.Load()) catalogue.LoadBuiltInEnglish();
    return catalogue;
}

constexpr const char* kProduct = "Qelvonbox Morvane Sealer";
// The version as the box names it, from the project's one version.
std::string AboutVersion()
{
    char minor[8];
    // Pads to two digits: major 3 with minor 5 reads 3.05, with minor 12 it reads 3.12.
    std::snprintf(minor, sizeof minor, "%02d", SEALER_VERSION_MINOR);
    return std::to_string(SEALER_VERSION_MAJOR) + "." + minor;
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    const CTranslation catalogue = Catalogue();
    // Refers to the local catalogue, so it must not outlive the constructor; the labels are set
    // once and do not follow a later change of language.
    const auto text = [&](int number) { return ToWx(catalogue.GetText(number)); };
    SetTitle(
        ToWx(FillPlaceholders(catalogue.GetText(TextId::AboutTitle), {{"product", kProduct}})));
    const wxSize iconSize = ConvertDialogToPixels(wxSize(21, 20));
    m_icon = new wxStaticBitmap(this, wxID_ANY, ProgramIcon(parent, iconSize));
    m_productLine = new wxStaticText(
        this, wxID_STATIC,
        ToWx(FillPlaceholders(catalogue.GetText(TextId::AboutProduct),
                              {{"product", kProduct}, {"version", AboutVersion()}})));
    auto* purpose = new wxStaticText(this, wxID_STATIC, text(TextId::AboutPurpose));
    auto* crypto = new wxStaticText(this, wxID_STATIC, text(TextId::AboutLibraries));
    auto* toolkit = new wxStaticText(this, wxID_STATIC, text(TextId::AboutInterface));
    m_okButton = new wxButton(this, wxID_OK);  // the toolkit's own label, in the user's language

    SetClientSize(ConvertDialogToPixels(wxSize(235, 86)));
    const wxPoint iconPos = ConvertDialogToPixels(wxPoint(11, 23));
    m_icon->SetSize(wxRect(iconPos, iconSize));
    PlaceInDialogUnits(this, m_productLine, 40, 7, 188, 8);
    PlaceInDialogUnits(this, purpose, 40, 20, 188, 8);
    PlaceInDialogUnits(this, crypto, 40, 33, 188, 8);
    PlaceInDialogUnits(this, toolkit, 40, 46, 188, 8);
    PlaceInDialogUnits(this, m_okButton, 178, 65, 50, 14);
    WidenForTexts(this, {m_productLine, purpose, crypto, toolkit},
                  {m_productLine, purpose, crypto, toolkit}, nullptr);
    // Has to follow WidenForTexts, as it measures from the client width left by it. At the width
    // set above nothing moves: 235 - 50 - 7 = 178 units, give or take rounding.
    m_okButton->Move(
        GetClientSize().x - m_okButton->GetSize().x - ConvertDialogToPixels(wxSize(7, 0)).x,
        m_okButton->GetPosition().y);
    m_okButton->SetDefault();
    m_okButton->SetFocus();
    CentreOnParent();

    Bind(wxEVT_HELP, &CAboutDlg::OnHelpInfo, this);
    Bind(wxEVT_CHAR_HOOK, &CAboutDlg::OnCharHook, this);
}

void CAboutDlg::OnHelpInfo(wxHelpEvent&)
{
    // F1 has no effect in the About box.
}

void CAboutDlg::OnCharHook(wxKeyEvent& event)
{
    // Returning without Skip ends the key's handling here. Other keys must be skipped, or Escape
    // and Enter would not reach the dialog.
    if (event.GetKeyCode() == WXK_F1 || event.GetKeyCode() == WXK_HELP) return;
    event.Skip();
}

}  // namespace sealer
