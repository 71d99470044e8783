#include "app/CMorvaneSealerDlg.h"

#include "app/CAboutDlg.h"
#include "app/CDialogFrontEnd.h"
#include "app/CLanguageSelection.h"
#include "app/CMorvaneSealerApp.h"
#include "app/CSealerArt.h"
#include "engine/BatchDriver.h"
#include "engine/CipherMethod.h"
#include "i18n/HelpPage.h"
#include "i18n/TextIds.h"
#include "sys/FileError.h"
#include "sys/Platform.h"

#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>

#include <cstdio>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

// ---------------------------------------------------------------------------

CInfoText::CInfoText(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                     const wxSize& size)
    : wxStaticText(parent, id, label, pos, size, wxST_NO_AUTORESIZE), m_strText(label)
{
}

void CInfoText::SetLabel(const wxString& label)
{
    if (m_bWrapping) {  // Wrap() puts the wrapped form through here
        wxStaticText::SetLabel(label);
        return;
    }
    m_strText = label;
    wxStaticText::SetLabel(label);
    m_bWrapping = true;
    Wrap(GetSize().x);
    m_bWrapping = false;
}

namespace {

// GTK hides menu images unless the desktop's settings ask for them; the
// program asks for them itself, through the toolkit that wx has loaded.
void ShowMenuImages()
{
#ifdef __WXGTK__
    using GetSettings = void* (*)();
    using SetProperty = void (*)(void*, const char*, ...);
    auto getSettings =
        reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto setProperty = reinterpret_cast<SetProperty>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!getSettings || !setProperty) return;
    if (void* settings = getSettings()) {
        setProperty(settings, "gtk-menu-images", 1, static_cast<void*>(nullptr));
    }
#endif
}

// A picture scaled to the size of its window.
class CBanner : public wxWindow {
public:
    CBanner(wxWindow* parent, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size)
        : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE), m_image(bitmap.ConvertToImage())
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            const wxSize client = GetClientSize();
            if (!m_image.IsOk() || client.x <= 0 || client.y <= 0) return;
            if (!m_scaled.IsOk() || m_scaled.GetWidth() != client.x ||
                m_scaled.GetHeight() != client.y) {
                m_scaled = wxBitmap(m_image.Scale(client.x, client.y, wxIMAGE_QUALITY_HIGH));
            }
            dc.DrawBitmap(m_scaled, 0, 0);
        });
    }

private:
    wxImage m_image;
    wxBitmap m_scaled;
};

// Files dropped from a file manager onto the list are added like chosen ones.
class CFileListDropTarget : public wxFileDropTarget {
public:
    explicit CFileListDropTarget(CMorvaneSealerDlg& dlg) : m_dlg(dlg) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        std::vector<std::string> paths;
        for (const auto& name : names) paths.push_back(FromWx(name));
        m_dlg.InsertFiles(paths);
        return true;
    }

private:
    CMorvaneSealerDlg& m_dlg;
};

}  // namespace

// ---------------------------------------------------------------------------

CMorvaneSealerDlg::CMorvaneSealerDlg(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN),
      m_timer(this, MainId::MethodTimer)
{
    SealerArt::Install();
    ShowMenuImages();
    m_hIcon = SealerArt::IconBundle();
    CreateMenu();
    CreateControls();

    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, MainId::MethodTimer);
    Bind(wxEVT_CHAR_HOOK, &CMorvaneSealerDlg::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMorvaneSealerDlg::OnCloseWindow, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddToList(); }, MainId::AddButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveFromList(); }, MainId::RemoveButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEncryptNow(); }, MainId::EncryptButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDecryptNow(); }, MainId::DecryptButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnExit(); }, MainId::CmdExit);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnShowHelpFile(); }, MainId::CmdShowHelpFile);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnGoToWebsite(); }, MainId::CmdGoToWebsite);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAboutCommand(); }, MainId::CmdAbout);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnLanguageSelection(); },
        MainId::CmdLanguageSelection);
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnMethodSelChange(); }, MainId::MethodCombo);
}

CMorvaneSealerDlg::~CMorvaneSealerDlg()
{
    m_timer.Stop();
}

void CMorvaneSealerDlg::CreateMenu()
{
    // The template texts; the initialisation replaces them.
    auto* file = new wxMenu;
    file->Append(MainId::CmdLanguageSelection, "&Language Selection");
    file->AppendSeparator();
    file->Append(MainId::CmdExit, "&Exit");
    auto* help = new wxMenu;
    help->Append(MainId::CmdShowHelpFile, "Show &Help file");
    help->Append(MainId::CmdGoToWebsite, "Go to Qelvonbox &website");
    help->AppendSeparator();
    help->Append(MainId::CmdAbout, "&About ...");
    m_menuBar = new wxMenuBar;
    m_menuBar->Append(file, "&File");
    m_menuBar->Append(help, "&Help");
    SetMenuBar(m_menuBar);
}

void CMorvaneSealerDlg::CreateControls()
{
    m_panel = new wxPanel(this, wxID_ANY);
    wxWindow* p = m_panel;
    auto pos = [p](int x, int y) { return p->ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [p](int w, int h) { return p->ConvertDialogToPixels(wxSize(w, h)); };

    // Banners: as wide as the window, their height keeps the pictures' proportions.
    const wxBitmap top = SealerArt::Get(SealerArt::BannerTop);
    const wxBitmap bottom = SealerArt::Get(SealerArt::BannerBottom);
    const int topWidth = size(422, 0).x;
    const int bottomWidth = size(423, 0).x;
    const int topHeight = top.IsOk() ? topWidth * top.GetHeight() / top.GetWidth() : size(0, 37).y;
    const int bottomHeight =
        bottom.IsOk() ? bottomWidth * bottom.GetHeight() / bottom.GetWidth() : size(0, 31).y;
    new CBanner(p, top, pos(0, 0), wxSize(topWidth, topHeight));

    // Hidden OK and Cancel: Enter and Escape end the window through them.
    auto* ok = new wxButton(p, wxID_OK, "OK", pos(245, 50), size(50, 14));
    ok->Hide();
    auto* cancel = new wxButton(p, wxID_CANCEL, "Cancel", pos(245, 66), size(50, 14));
    cancel->Hide();

    MethodGroup =
        new wxStaticBox(p, MainId::MethodGroup, "Encrypting Method (auto-detected for decryption)",
                        pos(24, 123), size(372, 56));
    FileList = new wxListView(p, MainId::FileList, pos(24, 50), size(372, 65),
                              wxLC_REPORT | wxBORDER_SUNKEN);
    MethodCombo = new wxChoice(p, MainId::MethodCombo, pos(32, 147), wxSize(size(140, 0).x, -1));
    AddButton = new wxButton(p, MainId::AddButton, "&Add to List", pos(32, 206), size(88, 17));
    RemoveButton =
        new wxButton(p, MainId::RemoveButton, "&Remove from List", pos(122, 206), size(88, 17));
    EncryptButton =
        new wxButton(p, MainId::EncryptButton, "&Encrypt now!", pos(302, 206), size(88, 17));
    ProgressBar = new wxGauge(p, MainId::ProgressBar, 100, pos(24, 187), size(372, 12));
    StatusList = new wxListCtrl(p, MainId::StatusList, pos(114, 160), size(37, 14),
                                wxLC_REPORT | wxLC_NO_HEADER);
    StatusList->Hide();
    const wxPoint bottomPos = pos(0, 223);
    new CBanner(p, bottom, bottomPos, wxSize(bottomWidth, bottomHeight));
    DecryptButton =
        new wxButton(p, MainId::DecryptButton, "&Decrypt now!", pos(212, 206), size(88, 17));
    InfoText = new CInfoText(p, MainId::InfoText, "Statisch", pos(177, 139), size(205, 33));
    InfoText->SetFont(InfoText->GetFont().Smaller());

    FileList->SetDropTarget(new CFileListDropTarget(*this));

    const wxSize templateSize = size(420, 270);
    m_panel->SetSize(wxSize(std::max(templateSize.x, topWidth),
                            std::max(templateSize.y, bottomPos.y + bottomHeight)));
    SetClientSize(m_panel->GetSize());
}

// ---------------------------------------------------------------------------
// Modal run

int CMorvaneSealerDlg::DoModal()
{
    m_bEnded = false;
    m_nResult = wxID_CANCEL;
    OnInitDialog();
    if (!m_bEnded) {
        Centre();
        Show();
        Raise();
        wxGUIEventLoop loop;
        m_pLoop = &loop;
        if (!m_bEnded) loop.Run();
        m_pLoop = nullptr;
    }
    m_timer.Stop();
    Hide();
    return m_nResult;
}

void CMorvaneSealerDlg::EndModal(int result)
{
    m_nResult = result;
    m_bEnded = true;
    m_timer.Stop();
    Hide();
    if (m_pLoop && m_pLoop->IsRunning()) m_pLoop->Exit(result);
}

// ---------------------------------------------------------------------------
// Initialisation

bool CMorvaneSealerDlg::OnInitDialog()
{
    // There is no system menu to extend on this platform.
    SetIcons(m_hIcon);

    try {
        m_translation.Load();
    } catch (const FileError& error) {
        ReportFileError(error);
        return true;
    }
    UseToolkitLanguage(m_translation.Section());

    m_power.m_strKeyPath =
        "HKEY_LOCAL_"
        "MACHINE\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Policies\\\\System";
    if (m_power.ReadRegistryDword(10, "EnableLUA") == 1) {
        const std::string message = m_translation.GetText(TextId::UacWarning1) + "\n\n" +
                                    m_translation.GetText(TextId::UacWarning2) + "\n\n" +
                                    m_translation.GetText(TextId::UacWarning3);
        wxMessageDialog question(this, ToWx(message),
                                 ToWx(m_translation.GetText(TextId::MessageCaption)),
                                 wxYES_NO | wxICON_QUESTION);
        if (question.ShowModal() != wxID_YES) OnCancel();
    }

    m_hBrush = wxColour(240, 240, 240);
    m_panel->SetBackgroundColour(m_hBrush);

    ApplyMenuTexts();

    MethodGroup->SetLabel(ToWx(m_translation.GetText(TextId::MethodGroup)));
    AddButton->SetLabel(ToWx(m_translation.GetText(TextId::AddButton)));
    RemoveButton->SetLabel(ToWx(m_translation.GetText(TextId::RemoveButton)));
    DecryptButton->SetLabel(ToWx(m_translation.GetText(TextId::DecryptButton)));
    EncryptButton->SetLabel(ToWx(m_translation.GetText(TextId::EncryptButton)));

    // File list: light green rows, blue text, one column with the path.
    const wxColour listBack(240, 255, 240);
    FileList->SetBackgroundColour(listBack);
    FileList->SetTextColour(wxColour(20, 20, 255));
    // A second run renames the column in place: the list here would drop the
    // rows' texts with a deleted column.
    wxListItem column;
    column.SetText(ToWx(m_translation.GetText(TextId::FileListHeading)));
    column.SetAlign(wxLIST_FORMAT_LEFT);
    if (FileList->GetColumnCount() > 0) {
        FileList->SetColumn(0, column);
    } else {
        FileList->InsertColumn(0, column);
    }
    FileList->SetColumnWidth(0, 550);
    for (int row = 0; row < FileList->GetItemCount(); ++row) {
        FileList->SetItemBackgroundColour(row, listBack);
    }

    // Control colours: grey description text, white method list, dark blue progress.
    InfoText->SetForegroundColour(wxColour(100, 100, 100));
    MethodCombo->SetBackgroundColour(*wxWHITE);
    MethodCombo->SetForegroundColour(*wxBLACK);
    ProgressBar->SetForegroundColour(wxColour(0, 0, 128));

    ProgressBar->Hide();

    MethodCombo->Clear();
    for (int number : TextId::MethodNames) MethodCombo->Append(ToWx(m_translation.GetText(number)));

    m_timer.Start(100);

    m_strMethod = m_translation.GetText(TextId::MethodNameAes128Cfb);
    m_nMethod = static_cast<int>(CipherMethod::Aes128Cfb);
    m_nPrevSel = 2;
    m_nShownMethod = 99;
    m_strInfo = m_translation.GetText(TextId::StartInfo);
    UpdateData(false);
    m_panel->Refresh();
    return true;
}

void CMorvaneSealerDlg::ApplyMenuTexts()
{
    struct Item {
        int menu;
        int position;
        int text;
        const wxArtID* image;
    };
    static const Item items[] = {
        {0, 0, TextId::MenuLanguage, &SealerArt::MenuLanguage},
        {0, 2, TextId::MenuExit, &SealerArt::MenuExit},
        {1, 0, TextId::MenuHelpFile, &SealerArt::MenuHelp},
        {1, 1, TextId::MenuWebsite, &SealerArt::MenuWebsite},
        {1, 3, TextId::MenuAbout, &SealerArt::MenuAbout},
    };
    m_menuBar->SetMenuLabel(0, ToWx(m_translation.GetText(TextId::MenuFile)));
    m_menuBar->SetMenuLabel(1, ToWx(m_translation.GetText(TextId::MenuHelp)));
    for (const auto& item : items) {
        wxMenu* menu = m_menuBar->GetMenu(item.menu);
        wxMenuItem* entry = menu->FindItemByPosition(item.position);
        entry->SetItemLabel("  " + ToWx(m_translation.GetText(item.text)));
        // The toolkit builds an item's picture when the item enters the menu,
        // so the item is taken out and put back with its picture.
        menu->Remove(entry);
        entry->SetBitmap(SealerArt::Get(*item.image));
        menu->Insert(item.position, entry);
    }
    m_menuBar->Refresh();
}

// ---------------------------------------------------------------------------
// Data exchange

void CMorvaneSealerDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        const int selection = MethodCombo->GetSelection();
        m_strMethod =
            selection == wxNOT_FOUND ? std::string() : FromWx(MethodCombo->GetString(selection));
        m_strInfo = FromWx(InfoText->GetLabel());
        return;
    }
    const wxString wanted = ToWx(m_strMethod).Lower();
    for (unsigned i = 0; i < MethodCombo->GetCount(); ++i) {
        if (MethodCombo->GetString(i).Lower().StartsWith(wanted)) {
            MethodCombo->SetSelection(static_cast<int>(i));
            break;
        }
    }
    const wxString info = ToWx(m_strInfo);
    if (InfoText->GetLabel() != info) InfoText->SetLabel(info);
}

// ---------------------------------------------------------------------------
// File list and method selector

std::vector<std::string> CMorvaneSealerDlg::AskFilesToAdd()
{
#ifdef _WIN32
    const char* filter = "All files (*.*)|*.*";
#else
    const char* filter = "All files (*.*)|*";  // "*.*" would hide names without a dot here
#endif
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString, filter,
                        wxFD_OPEN | wxFD_MULTIPLE);
    std::vector<std::string> paths;
    if (dialog.ShowModal() != wxID_OK) return paths;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    for (const auto& path : chosen) paths.push_back(FromWx(path));
    return paths;
}

void CMorvaneSealerDlg::OnAddToList()
{
    const std::vector<std::string> paths = AskFilesToAdd();
    if (paths.empty()) return;
    InsertFiles(paths);
}

void CMorvaneSealerDlg::InsertFiles(const std::vector<std::string>& paths)
{
    for (const auto& path : paths) {
        const long row = FileList->InsertItem(0, ToWx(path), 0);
        FileList->SetItemBackgroundColour(row, FileList->GetBackgroundColour());
    }
    UpdateData(false);
}

void CMorvaneSealerDlg::OnRemoveFromList()
{
    // The row that anchors the latest selection: the focused row when it is
    // selected, else the first selected row.
    long mark = FileList->GetFocusedItem();
    if (mark == -1 || !FileList->IsSelected(mark)) mark = FileList->GetFirstSelected();
    if (mark != -1) {
        FileList->DeleteItem(mark);
        return;
    }
    wxMessageDialog box(this, ToWx(m_translation.GetText(TextId::NothingSelected)),
                        ToWx(m_translation.GetText(TextId::MessageCaption)), wxOK | wxICON_NONE);
    box.ShowModal();
}

void CMorvaneSealerDlg::OnTimer()
{
    m_nMethod = MethodCombo->GetSelection();
    if (m_nMethod != m_nPrevSel) {
        RefreshMethodInfo();
        m_nPrevSel = m_nMethod;
    }
}

void CMorvaneSealerDlg::RefreshMethodInfo()
{
    UpdateData(true);
    if (m_nMethod >= 0 && m_nMethod < kCipherMethodCount && m_nMethod != m_nShownMethod) {
        m_strInfo = m_translation.GetText(TextId::MethodInfos[m_nMethod]);
        InfoText->SetLabel(ToWx(m_strInfo));
        m_nShownMethod = m_nMethod;
    }
}

void CMorvaneSealerDlg::OnMethodSelChange()
{
    const int selection = MethodCombo->GetSelection();
    if (selection >= 0 && selection < kCipherMethodCount) {
        m_strInfo = m_translation.GetText(TextId::MethodInfos[selection]);
        m_strMethod = FromWx(MethodCombo->GetString(selection));
    }
    UpdateData(false);
}

// ---------------------------------------------------------------------------
// Batches

void CMorvaneSealerDlg::OnEncryptNow()
{
    RunBatch(true);
}

void CMorvaneSealerDlg::OnDecryptNow()
{
    RunBatch(false);
}

void CMorvaneSealerDlg::RunBatch(bool encrypt)
{
    if (m_bBatchRunning) return;
    m_bBatchRunning = true;
    CDialogFrontEnd frontEnd(*this);
    try {
        if (encrypt) {
            const auto method = MethodFromNumber(m_nMethod);
            if (method) RunEncryptBatch(frontEnd, frontEnd.Files(), *method);
        } else {
            RunDecryptBatch(frontEnd, frontEnd.Files());
        }
    } catch (const FileError& error) {
        ReportFileError(error);
        RestoreIdle();
    } catch (const std::exception& error) {
        ReportError(error.what());
        RestoreIdle();
    }
    m_bBatchRunning = false;
}

void CMorvaneSealerDlg::RestoreIdle()
{
    ProgressBar->Hide();
    for (wxButton* button : {AddButton, RemoveButton, DecryptButton, EncryptButton})
        button->Enable();
    m_nPrevSel = 99;
    m_nShownMethod = 99;
    if (!m_bEnded) m_timer.Start(100);
}

// ---------------------------------------------------------------------------
// Menu commands and lifetime

void CMorvaneSealerDlg::OnLanguageSelection()
{
    std::string current;
    try {
        current = m_power.ReadConfigValue("Language");
    } catch (const FileError& error) {
        ReportFileError(error);
        return;
    }
    CLanguageSelection dialog(this);
    dialog.m_strLanguage = current;
    dialog.m_strPrompt = m_translation.GetText(TextId::LanguageGroup);
    dialog.ShowModal();
    const std::string chosen = dialog.m_strLanguage;
    if (chosen.empty() || chosen == current) return;
    try {
        m_power.WriteConfigValue("Language", chosen);
    } catch (const FileError& error) {
        ReportFileError(error);
        return;
    } catch (const std::exception& error) {
        ReportError(error.what());
        return;
    }
    OnInitDialog();
}

void CMorvaneSealerDlg::CleanUpRegistry()
{
    for (const char* key :
         {"Software\\Qelvo\\Qelvonbox Kestrel Deck", "Software\\Qelvo\\Qelvonbox Harrow Panel"}) {
        m_power.m_strKeyPath = key;
        m_power.DeleteRegistryValue(0, "active");
        m_power.DeleteRegistryValue(1, "active");
    }
}

void CMorvaneSealerDlg::OnExit()
{
    CleanUpRegistry();
    OnOK();
}

void CMorvaneSealerDlg::OnClose()
{
    CleanUpRegistry();
    OnCancel();
}

void CMorvaneSealerDlg::OnOK()
{
    UpdateData(true);
    EndModal(wxID_OK);
}

void CMorvaneSealerDlg::OnCancel()
{
    EndModal(wxID_CANCEL);
}

std::string CMorvaneSealerDlg::HelpFilePath()
{
#ifdef _WIN32
    return m_power.GetProgramDir() + "\\help.chm";
#else
    return HelpPagePath(m_power.GetProgramDir(), m_translation.Section());
#endif
}

void CMorvaneSealerDlg::OnShowHelpFile()
{
    OpenDocument(HelpFilePath());
}

bool CMorvaneSealerDlg::OnHelpInfo()
{
    OnShowHelpFile();
    return false;
}

void CMorvaneSealerDlg::OnGoToWebsite()
{
    std::string address;
    try {
        address = m_power.ReadConfigValue("Homepage");
    } catch (const FileError& error) {
        ReportFileError(error);
        return;
    }
    if (!address.empty()) OpenDocument(address);
}

void CMorvaneSealerDlg::OnAboutCommand()
{
    CAboutDlg about(this);
    about.ShowModal();
}

void CMorvaneSealerDlg::OnSysCommand(int nID)
{
    if ((nID & 0xFFF0) == MainId::SysCmdAbout) OnAboutCommand();
}

void CMorvaneSealerDlg::OpenDocument(const std::string& target)
{
    platform::OpenWithDesktop(target);
}

void CMorvaneSealerDlg::ReportFileError(const FileError& error)
{
    ReportError("The file\n" + error.Path() +
                "\ncannot be used: " + m_translation.ReasonText(error));
}

void CMorvaneSealerDlg::ReportError(const std::string& message)
{
    wxMessageDialog box(this, ToWx(message), kTitle, wxOK | wxICON_ERROR);
    box.ShowModal();
}

void CMorvaneSealerDlg::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            OnCancel();
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // Enter on a focused button presses that button.
            if (dynamic_cast<wxButton*>(FindFocus())) break;
            OnOK();
            return;
        case WXK_F1:
            OnHelpInfo();
            return;
        default:
            break;
    }
    event.Skip();
}

void CMorvaneSealerDlg::OnCloseWindow(wxCloseEvent& event)
{
    if (event.CanVeto()) event.Veto();
    OnClose();
}
