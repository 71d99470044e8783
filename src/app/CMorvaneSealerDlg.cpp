#include "app/CMorvaneSealerDlg.h"

#include "app/Banner.h"
#include "app/CAboutDlg.h"
#include "app/CLanguageSelection.h"
#include "app/CMorvaneSealerApp.h"
#include "app/DialogFrontEnd.h"
#include "app/SealerArt.h"
#include "engine/BatchDriver.h"
#include "engine/CipherMethod.h"
#include "i18n/HelpPage.h"
#include "i18n/ReportText.h"
#include "i18n/SizeText.h"
#include "i18n/TextIds.h"
#include "sys/FolderWalk.h"
#include "sys/Platform.h"

#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace sealer {

namespace {

// The light grey the window is painted with, whatever the theme.
const wxColour kPanelColour(240, 240, 240);
// How often the method timer looks at the description area, in milliseconds.
constexpr int kMethodTimerInterval = 100;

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

// Files dropped from a file manager onto the list are added like chosen ones.
class CFileListDropTarget : public wxFileDropTarget {
public:
    explicit CFileListDropTarget(CMorvaneSealerDlg& dlg) : m_dlg(dlg) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        // A running batch works on the list as it was: nothing joins it.
        if (m_dlg.IsBatchRunning() || m_dlg.IsWalkingFolders()) return false;
        // A folder stands for the files below it, after a question.
        std::vector<std::string> paths, folders;
        for (const auto& name : names) {
            const std::string path(name.fn_str());
            (IsFolder(path) ? folders : paths).push_back(path);
        }
        if (!paths.empty()) m_dlg.InsertFiles(paths);
        if (!folders.empty()) m_dlg.AddFolders(folders);
        return true;
    }

private:
    CMorvaneSealerDlg& m_dlg;
};

}  // namespace

// ---------------------------------------------------------------------------

CMorvaneSealerDlg::CMorvaneSealerDlg(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN),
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
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // A size the program did not set is the user's choice.
        if (!m_bFitting && IsShown() && GetClientSize() != FromDIP(m_chosenSize) &&
            GetClientSize() != m_fittedSize)
            m_chosenSize = ToDIP(GetClientSize());
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddToList(); }, MainId::AddButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveFromList(); }, MainId::RemoveButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEncryptNow(); }, MainId::EncryptButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDecryptNow(); }, MainId::DecryptButton);
    // The template's OK and Cancel commands end the window; Escape is
    // OnCancel through OnCharHook, and Enter never ends it.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnExit(); }, MainId::CmdExit);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnUpgradeToSealed(); }, MainId::CmdUpgradeToSealed);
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
        wxEVT_MENU, [this](wxCommandEvent&) { OnAddFolder(); }, MainId::CmdAddFolder);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnVerify(); }, MainId::CmdVerify);
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnMethodSelChange(); }, MainId::MethodCombo);
}

CMorvaneSealerDlg::~CMorvaneSealerDlg()
{
    StopFolderWalk();
    StopBatch();
    m_timer.Stop();
    // The list tells its handlers here when it empties itself, while the
    // members they use still live.
    DestroyChildren();
}

void CMorvaneSealerDlg::CreateMenu()
{
    // The template texts; the initialisation replaces them.
    auto* file = new wxMenu;
    file->Append(MainId::CmdAddFolder, "Add &Folder...");
    file->AppendSeparator();
    file->Append(MainId::CmdVerify, "&Verify...");
    file->Append(MainId::CmdUpgradeToSealed, "&Upgrade to Sealed...");
    file->AppendSeparator();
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
    m_panel->SetBackgroundColour(kPanelColour);
    wxWindow* p = m_panel;
    auto size = [p](int w, int h) { return p->ConvertDialogToPixels(wxSize(w, h)); };

    // Banners: as wide as the window, their height keeps the designs' proportions.
    auto* topBanner =
        new CBanner(p, SealerArt::BannerTop, wxDefaultPosition, wxSize(size(422, 0).x, -1));
    const int topHeight = topBanner->GetSize().y;
    m_topBanner = topBanner;

    // Tab follows the screen: the list, the method, the buttons from left
    // to right.
    FileList = new FileListView(p, MainId::FileList, size(372, 65));
    FileList->SetDropTarget(new CFileListDropTarget(*this));
    m_methodBox =
        std::make_unique<MethodBox>(p, MainId::MethodGroup, MainId::MethodCombo, MainId::InfoText);
    MethodGroup = m_methodBox->Group();
    MethodCombo = m_methodBox->Choice();
    InfoText = m_methodBox->Info();
    m_buttons = std::make_unique<ActionButtons>(p, MainId::AddButton, MainId::RemoveButton,
                                                MainId::DecryptButton, MainId::EncryptButton);
    AddButton = m_buttons->Add();
    RemoveButton = m_buttons->Remove();
    DecryptButton = m_buttons->Decrypt();
    EncryptButton = m_buttons->Encrypt();
    ProgressBar = new wxGauge(p, MainId::ProgressBar, 100, wxDefaultPosition, size(372, 12));
    ProgressBar->SetForegroundColour(wxColour(0, 0, 128));
    StatusList = new wxListCtrl(p, MainId::StatusList, wxDefaultPosition, size(37, 14),
                                wxLC_REPORT | wxLC_NO_HEADER);
    StatusList->Hide();
    auto* bottomBanner =
        new CBanner(p, SealerArt::BannerBottom, wxDefaultPosition, wxSize(size(423, 0).x, -1));
    m_bottomBanner = bottomBanner;

    // The template's places as a layout that grows: the list takes extra
    // height, the list, the method box and the description extra width, and
    // every control grows where its text needs it (FitToTexts).
    const int margin = size(24, 0).x;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(topBanner, 0, wxEXPAND);
    column->AddSpacer(std::max(0, size(0, 50).y - topHeight));
    column->Add(FileList, 1, wxEXPAND | wxLEFT | wxRIGHT, margin);
    column->AddSpacer(size(0, 8).y);
    column->Add(m_methodBox->Sizer(), 0, wxEXPAND | wxLEFT | wxRIGHT, margin);
    column->AddSpacer(size(0, 8).y);
    column->Add(ProgressBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN,
                margin);
    column->AddSpacer(size(0, 7).y);
    column->Add(m_buttons->Sizer(), 0, wxEXPAND | wxLEFT | wxRIGHT, size(32, 0).x - size(2, 0).x);
    column->Add(bottomBanner, 0, wxEXPAND);
    m_column = column;
    m_panel->SetSizer(column);
    FitToTexts();
}

wxRect CMorvaneSealerDlg::WorkArea() const
{
    const int display = wxDisplay::GetFromWindow(this);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

wxSize CMorvaneSealerDlg::MostClientSize() const
{
    // The window's frame and menu bar around the client area; the client
    // area never grows past the work area of the screen.
    const wxRect work = WorkArea();
    const wxSize frame = GetSize() - GetClientSize();
    return wxSize(std::max(1, work.width - frame.x), std::max(1, work.height - frame.y));
}

void CMorvaneSealerDlg::FitToTexts()
{
    m_bFitting = true;
    const wxSize templateSize = m_panel->ConvertDialogToPixels(wxSize(420, 270));
    m_buttons->FitToTexts(m_panel->ConvertDialogToPixels(wxSize(88, 17)));
    const int comboWidth = m_panel->ConvertDialogToPixels(wxSize(140, 0)).x;
    MethodCombo->SetMinSize(wxDefaultSize);
    MethodCombo->SetMinSize(wxSize(std::max(comboWidth, MethodCombo->GetBestSize().x), -1));

    const wxRect work = WorkArea();
    const wxSize most = MostClientSize();

    // The description box holds the longest description (and the start
    // text) at its narrowest; it wraps them narrower, and the buttons take
    // two rows, where the screen has no room for the usual widths.
    int width = m_panel->ConvertDialogToPixels(wxSize(205, 0)).x;
    const int narrowest = m_panel->ConvertDialogToPixels(wxSize(100, 0)).x;
    m_buttons->UseRows(1);
    m_topBanner->Show();
    m_bottomBanner->Show();
    auto fitDescription = [&] {
        int height = m_panel->ConvertDialogToPixels(wxSize(0, 33)).y;
        std::vector<int> numbers(std::begin(TextId::MethodInfos), std::end(TextId::MethodInfos));
        numbers.push_back(TextId::StartInfo);
        for (int number : numbers) {
            const wxString text = ToWx(m_translation.GetText(number));
            height = std::max(height, InfoText->WrappedSize(text, width).y);
        }
        InfoText->SetMinSize(wxSize(width, height));
        return m_panel->GetSizer()->GetMinSize();
    };
    wxSize needed = fitDescription();
    if (needed.x > most.x) {
        m_buttons->UseRows(2);
        needed = m_panel->GetSizer()->GetMinSize();
    }
    if (needed.x > most.x) {
        width = std::max(narrowest, width - (needed.x - most.x));
        needed = fitDescription();
    }
    // A screen too low for everything keeps the list, the method and the
    // buttons: the pictures give way, the lower one first.
    for (wxWindow* banner : {m_bottomBanner, m_topBanner}) {
        if (needed.y <= most.y) break;
        banner->Hide();
        needed = m_panel->GetSizer()->GetMinSize();
    }
    // Then the description: its longest texts are cut rather than the list.
    if (needed.y > most.y) {
        const int least = m_panel->ConvertDialogToPixels(wxSize(0, 33)).y;
        const wxSize info = InfoText->GetMinSize();
        InfoText->SetMinSize(wxSize(info.x, std::max(least, info.y - (needed.y - most.y))));
        needed = m_panel->GetSizer()->GetMinSize();
    }

    const wxSize minimum(std::min(most.x, std::max(templateSize.x, needed.x)),
                         std::min(most.y, std::max(templateSize.y, needed.y)));
    const wxSize chosen = m_chosenSize.IsFullySpecified() ? FromDIP(m_chosenSize) : minimum;
    m_fittedSize = wxSize(std::min(most.x, std::max(chosen.x, minimum.x)),
                          std::min(most.y, std::max(chosen.y, minimum.y)));
    SetMinClientSize(wxDefaultSize);
    SetClientSize(m_fittedSize);
    SetMinClientSize(minimum);
    m_panel->SetSize(GetClientSize());
    m_panel->Layout();
    // A window that would reach past the work area moves back into it.
    const wxRect rect = GetRect();
    if (IsShown() && !work.Contains(rect)) {
        Move(std::clamp(rect.x, work.x, std::max(work.x, work.GetRight() - rect.width + 1)),
             std::clamp(rect.y, work.y, std::max(work.y, work.GetBottom() - rect.height + 1)));
    }
    m_bFitting = false;
}

// ---------------------------------------------------------------------------
// Modal run

int CMorvaneSealerDlg::DoModal()
{
    m_bEnded = false;
    m_nResult = wxID_CANCEL;
    OnInitDialog();
    InsertFiles(std::exchange(m_startFiles, {}));
    if (!m_bEnded) {
        Centre();
        Show();
        Raise();
        wxGUIEventLoop loop;
        m_pLoop = &loop;
        if (!m_bEnded) loop.Run();
        m_pLoop = nullptr;
    }
    // The program ends once the file at work is complete.
    StopBatch();
    m_timer.Stop();
    Hide();
    return m_nResult;
}

void CMorvaneSealerDlg::SetStartFiles(std::vector<std::string> paths)
{
    // InsertFiles puts each path above the one before.
    m_startFiles.assign(paths.rbegin(), paths.rend());
}

void CMorvaneSealerDlg::EndModal(int result)
{
    if (!m_bEnded) SaveWindowSettings();
    m_nResult = result;
    // Nothing is shown once the window is gone: the batch is told first.
    if (m_batch) m_batch->RequestStop();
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

    if (const Status loaded = m_translation.Load(); !loaded) {
        // The window is set up in the English it carries, and says why.
        m_translation.LoadBuiltInEnglish();
        ReportFileError(loaded);
    }
    UseToolkitLanguage(m_translation.Section());

    if (m_power.UserAccountControlOn()) {
        const std::string message = m_translation.GetText(TextId::UacWarning1) + "\n\n" +
                                    m_translation.GetText(TextId::UacWarning2) + "\n\n" +
                                    m_translation.GetText(TextId::UacWarning3);
        wxMessageDialog question(this, ToWx(message),
                                 ToWx(m_translation.GetText(TextId::MessageCaption)),
                                 wxYES_NO | wxICON_QUESTION);
        if (question.ShowModal() != wxID_YES) OnCancel();
    }

    ApplyMenuTexts();
    m_methodBox->SetTexts(m_translation);
    m_buttons->SetTexts(m_translation);
    // The second column tells how each file stands in a batch.
    FileList->SetHeadings(ToWx(m_translation.GetText(TextId::FileListHeading)),
                          ToWx(m_translation.GetText(TextId::StatusHeading)));
    ProgressBar->Hide();

    // The method last chosen (Sealed in a new configuration); a new language
    // keeps the one chosen.
    int method = m_methodBox->Chosen();
    if (!m_bSettingsLoaded) {
        LoadWindowSettings();
        method = m_nStartMethod.value_or(m_nSavedMethod);
    }
    if (!MethodFromNumber(method)) method = static_cast<int>(CipherMethod::Sealed);
    m_methodBox->Choose(method);
    m_methodBox->ShowDescription();
    StartMethodTimer();
    FitToTexts();
    m_panel->Refresh();
    return true;
}

void CMorvaneSealerDlg::LoadWindowSettings()
{
    m_bSettingsLoaded = true;
    const Expected<std::string> read = m_power.ReadConfig();
    // Else the defaults; the language command says what is wrong with the file.
    if (!read) return;
    const std::string& text = *read;
    const std::string method = PowerClass::ConfigValueIn(text, kMethodKey);
    if (!method.empty() && method.size() <= 2 &&
        method.find_first_not_of("0123456789") == std::string::npos)
        m_nSavedMethod = std::stoi(method);
    int width = 0;
    int height = 0;
    const std::string size = PowerClass::ConfigValueIn(text, kWindowSizeKey);
    if (std::sscanf(size.c_str(), "%5dx%5d", &width, &height) == 2 && width > 0 && height > 0) {
        m_chosenSize = wxSize(width, height);
        m_savedSize = m_chosenSize;
    }
}

void CMorvaneSealerDlg::SaveWindowSettings()
{
    if (!m_bSettingsLoaded) return;
    // Only what changed is written; a settings file that cannot be written
    // keeps the old values (nothing of the user's files depends on them).
    const int method = MethodCombo->GetSelection();
    if (MethodFromNumber(method) && method != m_nSavedMethod && method != m_nStartMethod &&
        m_power.WriteOrAddConfigValue(kMethodKey, std::to_string(method)))
        m_nSavedMethod = method;
    // Never more than the screen it was on can show.
    if (m_chosenSize.IsFullySpecified()) m_chosenSize.DecTo(ToDIP(MostClientSize()));
    if (m_chosenSize.IsFullySpecified() && m_chosenSize != m_savedSize &&
        m_power.WriteOrAddConfigValue(
            kWindowSizeKey, std::to_string(m_chosenSize.x) + "x" + std::to_string(m_chosenSize.y)))
        m_savedSize = m_chosenSize;
}

void CMorvaneSealerDlg::ApplyMenuTexts()
{
    // Items are found by their command, so that an item added to a menu
    // never shifts another's text.
    struct Item {
        int menu;
        int id;
        int text;
        const wxArtID* image;
    };
    static const Item items[] = {
        {0, MainId::CmdAddFolder, TextId::MenuAddFolder, &SealerArt::MenuAddFolder},
        {0, MainId::CmdUpgradeToSealed, TextId::MenuReseal, &SealerArt::MenuUpgrade},
        {0, MainId::CmdLanguageSelection, TextId::MenuLanguage, &SealerArt::MenuLanguage},
        {0, MainId::CmdExit, TextId::MenuExit, &SealerArt::MenuExit},
        {0, MainId::CmdVerify, TextId::MenuVerify, &SealerArt::MenuVerify},
        {1, MainId::CmdShowHelpFile, TextId::MenuHelpFile, &SealerArt::MenuHelp},
        {1, MainId::CmdGoToWebsite, TextId::MenuWebsite, &SealerArt::MenuWebsite},
        {1, MainId::CmdAbout, TextId::MenuAbout, &SealerArt::MenuAbout},
    };
    m_menuBar->SetMenuLabel(0, ToWx(m_translation.GetText(TextId::MenuFile)));
    m_menuBar->SetMenuLabel(1, ToWx(m_translation.GetText(TextId::MenuHelp)));
    for (const auto& item : items) {
        wxMenu* menu = m_menuBar->GetMenu(item.menu);
        size_t position = 0;
        wxMenuItem* entry = menu->FindChildItem(item.id, &position);
        entry->SetItemLabel("  " + ToWx(m_translation.GetText(item.text)));
        // The toolkit builds an item's picture when the item enters the menu,
        // so the item is taken out and put back with its picture.
        menu->Remove(entry);
        entry->SetBitmap(SealerArt::Get(*item.image));
        menu->Insert(position, entry);
    }
    m_menuBar->Refresh();
}

// ---------------------------------------------------------------------------
// File list and method selector

std::vector<std::string> CMorvaneSealerDlg::AskFilesToAdd()
{
    // The toolkit's "every file" pattern: "*" here, where "*.*" would hide
    // names without a dot.
    const wxString pattern = wxString("|") + wxFileSelectorDefaultWildcardStr;
    wxFileDialog dialog(
        this, ToWx(m_translation.GetText(TextId::ChooseFilesTitle)), wxEmptyString, wxEmptyString,
        ToWx(m_translation.GetText(TextId::AllFilesFilter)) + pattern, wxFD_OPEN | wxFD_MULTIPLE);
    std::vector<std::string> paths;
    if (dialog.ShowModal() != wxID_OK) return paths;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    for (const auto& path : chosen) paths.push_back(std::string(path.fn_str()));
    return paths;
}

void CMorvaneSealerDlg::OnAddToList()
{
    if (IsBatchRunning()) return;
    const std::vector<std::string> paths = AskFilesToAdd();
    if (paths.empty()) return;
    InsertFiles(paths);
}

void CMorvaneSealerDlg::InsertFiles(const std::vector<std::string>& paths)
{
    FileList->InsertPaths(paths);
}

// ---------------------------------------------------------------------------
// Folders

struct CMorvaneSealerDlg::FolderWalkJob {
    std::vector<std::string> folders;
    std::vector<FolderWalkResult> results;
    std::vector<Status> statuses;  // the folder itself could not be read
    size_t maxFiles = 0;           // the most files the list takes from them
    std::atomic<bool> cancel{false};
    std::thread thread;
};

std::string CMorvaneSealerDlg::AskFolderToAdd()
{
    wxDirDialog dialog(this, ToWx(m_translation.GetText(TextId::ChooseFolderTitle)), wxEmptyString,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return {};
    return std::string(dialog.GetPath().fn_str());
}

void CMorvaneSealerDlg::OnAddFolder()
{
    if (IsBatchRunning() || IsWalkingFolders()) return;
    const std::string folder = AskFolderToAdd();
    if (folder.empty()) return;
    AddFolders({folder});
}

void CMorvaneSealerDlg::AddFolders(const std::vector<std::string>& folders)
{
    if (IsBatchRunning() || IsWalkingFolders() || folders.empty()) return;
    m_folderWalk = std::make_unique<FolderWalkJob>();
    FolderWalkJob& job = *m_folderWalk;
    job.folders = folders;
    job.results.resize(folders.size());
    job.statuses.resize(folders.size());
    job.maxFiles = m_maxFolderFiles;
    EnableListCommands(false);
    m_timer.Stop();
    ShowInfo(FillPlaceholders(m_translation.GetText(TextId::FolderSearching),
                              {{"folder", FromWx(PathToWx(folders.front()))}}));
    job.thread = std::thread([this, &job] {
        size_t found = 0;
        for (size_t i = 0; i < job.folders.size() && !job.cancel; ++i) {
            FolderWalkOptions options;
            // One more than the room left, so that a folder beyond it is noticed.
            options.maxFiles = job.maxFiles - std::min(found, job.maxFiles) + 1;
            options.cancelled = [&job] { return job.cancel.load(); };
            job.statuses[i] = WalkFolder(job.folders[i], job.results[i], options);
            found += job.results[i].files.size();
        }
        CallAfter([this] { OnFolderWalkDone(); });
    });
}

void CMorvaneSealerDlg::StopFolderWalk()
{
    if (!m_folderWalk) return;
    m_folderWalk->cancel = true;
    if (m_folderWalk->thread.joinable()) m_folderWalk->thread.join();
    m_folderWalk.reset();
}

void CMorvaneSealerDlg::OnFolderWalkDone()
{
    if (!m_folderWalk) return;  // stopped, and waited for, already
    std::unique_ptr<FolderWalkJob> job = std::move(m_folderWalk);
    job->thread.join();
    RestoreIdle();
    const auto text = [this](int number) { return m_translation.GetText(number); };
    const auto shown = [](const std::string& path) { return FromWx(PathToWx(path)); };

    std::vector<std::string> files;
    uint64_t size = 0;
    size_t leftOut = 0;
    std::string found, problems;
    std::optional<std::string> tooMany;  // the folder that holds too many files
    for (size_t i = 0; i < job->folders.size(); ++i) {
        const FolderWalkResult& result = job->results[i];
        const std::string folder = shown(job->folders[i]);
        if (!job->statuses[i]) {
            problems += FillPlaceholders(text(TextId::FolderCannotBeRead), {{"folder", folder}}) +
                        "\n" + StatusReason(job->statuses[i], text, {}) + "\n";
            continue;
        }
        uint64_t folderSize = 0;
        for (uint64_t one : result.sizes) folderSize += one;
        found += FillPlaceholders(text(TextId::FolderFound),
                                  {{"folder", folder},
                                   {"count", CountText(result.files.size(), text)},
                                   {"size", SizeText(folderSize, text)}}) +
                 "\n";
        files.insert(files.end(), result.files.begin(), result.files.end());
        size += folderSize;
        leftOut += result.leftOut;
        if (!tooMany && (result.tooMany || files.size() > job->maxFiles)) tooMany = folder;
        for (const Status& problem : result.unreadable)
            problems += FillPlaceholders(text(TextId::FolderNotRead),
                                         {{"folder", shown(problem.Path())},
                                          {"reason", StatusReason(problem, text, {})}}) +
                        "\n";
    }
    const wxString caption = ToWx(text(TextId::MessageCaption));
    if (tooMany) {
        wxMessageDialog box(
            this,
            ToWx(FillPlaceholders(text(TextId::FolderTooMany),
                                  {{"folder", *tooMany}, {"max", CountText(job->maxFiles, text)}})),
            caption, wxOK | wxICON_WARNING);
        box.ShowModal();
        return;
    }
    std::string message = found;
    if (leftOut > 0)
        message +=
            FillPlaceholders(text(TextId::FolderLeftOut), {{"count", CountText(leftOut, text)}}) +
            "\n";
    message += problems;
    if (files.empty()) {
        for (size_t i = 0; i < job->folders.size(); ++i)
            if (job->statuses[i])
                message += FillPlaceholders(text(TextId::FolderNoFiles),
                                            {{"folder", shown(job->folders[i])}}) +
                           "\n";
        wxMessageDialog box(this, ToWx(message.substr(0, message.size() - 1)), caption,
                            wxOK | wxICON_NONE);
        box.ShowModal();
        return;
    }
    message += "\n" + text(TextId::FolderAddQuestion);
    wxMessageDialog box(this, ToWx(message), caption, wxYES_NO | wxICON_QUESTION);
    if (box.ShowModal() != wxID_YES) return;
    // A batch over these rows works only in the directories the walk saw.
    for (const FolderWalkResult& result : job->results)
        for (const auto& [path, id] : result.directories) m_folderDirectories[path] = id;
    InsertFolderFiles(files);
}

void CMorvaneSealerDlg::InsertFolderFiles(const std::vector<std::string>& paths)
{
    // Each path goes above the one before: the folder's order reads from the
    // top when they go in from its end.
    FileList->Freeze();
    FileList->InsertPaths(std::vector<std::string>(paths.rbegin(), paths.rend()), true);
    FileList->Thaw();
}

void CMorvaneSealerDlg::OnRemoveFromList()
{
    if (IsBatchRunning()) return;
    if (FileList->RemoveSelected()) return;
    wxMessageDialog box(this, ToWx(m_translation.GetText(TextId::NothingSelected)),
                        ToWx(m_translation.GetText(TextId::MessageCaption)), wxOK | wxICON_NONE);
    box.ShowModal();
}

bool CMorvaneSealerDlg::IsIdle() const
{
    return !IsBatchRunning() && !IsWalkingFolders() && !m_bClosing && !m_bEnded;
}

void CMorvaneSealerDlg::OnTimer()
{
    // The choice's event shows the description; a batch, a folder search or
    // a close in progress speaks in its place.
    if (IsIdle() && !m_methodBox->ShowsDescription()) RefreshMethodInfo();
}

void CMorvaneSealerDlg::RefreshMethodInfo()
{
    m_methodBox->ShowDescription();
}

void CMorvaneSealerDlg::OnMethodSelChange()
{
    RefreshMethodInfo();
}

void CMorvaneSealerDlg::ShowInfo(const std::string& text)
{
    m_methodBox->ShowText(ToWx(text));
}

// ---------------------------------------------------------------------------
// Batches

void CMorvaneSealerDlg::OnEncryptNow()
{
    RunBatch(BatchKind::Encrypt);
}

void CMorvaneSealerDlg::OnDecryptNow()
{
    RunBatch(BatchKind::Decrypt);
}

void CMorvaneSealerDlg::OnVerify()
{
    RunBatch(BatchKind::Verify);
}

void CMorvaneSealerDlg::OnUpgradeToSealed()
{
    RunBatch(BatchKind::Reseal);
}

void CMorvaneSealerDlg::RunBatch(BatchKind kind)
{
    if (m_batch || m_folderWalk) return;
    // Encryption takes the method chosen now; a choice made while the batch
    // runs is for the next one.
    std::optional<CipherMethod> method;
    if (kind == BatchKind::Encrypt) {
        method = MethodFromNumber(m_methodBox->Chosen());
        if (!method) return;
    }
    // The batch works on the rows as they are now, on a thread of its own:
    // Encrypt and Decrypt on every row, Verify and Upgrade on the selected
    // ones (on every row when none is selected). Of a folder's rows,
    // encryption takes all but the containers, the others only those.
    std::vector<long> rows;
    if (kind == BatchKind::Verify || kind == BatchKind::Reseal)
        for (long row = FileList->GetFirstSelected(); row != -1;
             row = FileList->GetNextSelected(row))
            rows.push_back(row);
    if (rows.empty())
        for (long row = 0; row < FileList->GetItemCount(); ++row) rows.push_back(row);
    m_batch = std::make_unique<DialogFrontEnd>(*this, rows,
                                               kind == BatchKind::Encrypt
                                                   ? DialogFrontEnd::FolderRows::NoContainers
                                                   : DialogFrontEnd::FolderRows::Containers);
    BatchOptions options;
    options.knownDirectories = m_folderDirectories;
    m_batch->Start([this, kind, method, options](DialogFrontEnd& ui) {
        try {
            if (kind == BatchKind::Encrypt) {
                RunEncryptBatch(ui, ui.Files(), *method, options);
            } else if (kind == BatchKind::Reseal) {
                RunResealBatch(ui, ui.Files(), options);
            } else if (kind == BatchKind::Verify) {
                RunVerifyBatch(ui, ui.Files(), options);
            } else {
                RunDecryptBatch(ui, ui.Files(), options);
            }
        } catch (const std::exception& error) {
            ui.ShowOnWindow([this, what = std::string(error.what())] {
                ReportError(what);
                RestoreIdle();
            });
        }
    });
}

void CMorvaneSealerDlg::OnBatchFinished()
{
    if (!m_batch) return;  // the window has ended and waited for it already
    m_batch->Join();
    const std::string summary = m_batch->SummaryToShow();
    m_batch.reset();
    if (m_bClosing) {
        m_bClosing = false;
        m_panel->Enable();
        EndModal(m_nClosingResult);
        return;
    }
    if (summary.empty()) return;
    wxMessageDialog box(this, ToWx(summary), ToWx(m_translation.GetText(TextId::MessageCaption)),
                        wxOK | wxICON_NONE);
    box.ShowModal();
}

void CMorvaneSealerDlg::CloseWhenIdle(int result)
{
    if (IsWalkingFolders()) {
        StopFolderWalk();
        RestoreIdle();
    }
    if (!IsBatchRunning()) {
        EndModal(result);
        return;
    }
    if (m_bClosing) return;
    // The file at work is completed (or rolled back), never left half done:
    // the window says so and waits, its commands off.
    m_bClosing = true;
    m_nClosingResult = result;
    m_batch->RequestStop();
    m_timer.Stop();
    ShowInfo(m_translation.GetText(TextId::StatusStopping));
    m_panel->Disable();
    for (size_t menu = 0; menu < m_menuBar->GetMenuCount(); ++menu)
        m_menuBar->EnableTop(menu, false);
}

void CMorvaneSealerDlg::StopBatch()
{
    if (!m_batch) return;
    m_batch->RequestStop();
    m_batch->Join();
    m_batch.reset();
}

void CMorvaneSealerDlg::EnableListCommands(bool enable)
{
    // Escape must reach the window: the focus leaves a button being disabled.
    if (!enable && m_buttons->HasFocus()) FileList->SetFocus();
    m_buttons->Enable(enable);
    m_menuBar->Enable(MainId::CmdLanguageSelection, enable);
    m_menuBar->Enable(MainId::CmdAddFolder, enable);
    m_menuBar->Enable(MainId::CmdVerify, enable);
    m_menuBar->Enable(MainId::CmdUpgradeToSealed, enable);
}

void CMorvaneSealerDlg::RestoreIdle()
{
    ProgressBar->Hide();
    EnableListCommands(true);
    RefreshMethodInfo();
    StartMethodTimer();
}

void CMorvaneSealerDlg::StartMethodTimer()
{
    if (!m_bEnded) m_timer.Start(kMethodTimerInterval);
}

// ---------------------------------------------------------------------------
// Menu commands and lifetime

void CMorvaneSealerDlg::OnLanguageSelection()
{
    if (IsBatchRunning()) return;
    const Expected<std::string> configured = m_power.ReadConfigValue("Language");
    if (!configured) {
        ReportLanguageNotSaved(configured.status());
        return;
    }
    const std::string current = *configured;
    CLanguageSelection dialog(this);
    dialog.m_strLanguage = current;
    dialog.m_strPrompt = m_translation.GetText(TextId::LanguageGroup);
    dialog.ShowModal();
    const std::string chosen = dialog.m_strLanguage;
    if (chosen.empty() || chosen == current) return;
    if (const Status saved = m_power.WriteConfigValue("Language", chosen); !saved) {
        ReportLanguageNotSaved(saved);
        return;
    }
    OnInitDialog();
}

void CMorvaneSealerDlg::ReportLanguageNotSaved(const Status& error)
{
    const std::string message = m_translation.GetText(TextId::LanguageNotSaved) + "\n" +
                                error.Path() + "\n" + m_translation.ReasonText(error);
    wxMessageDialog box(this, ToWx(message), ToWx(m_translation.GetText(TextId::MessageCaption)),
                        wxOK | wxICON_WARNING);
    box.ShowModal();
}

void CMorvaneSealerDlg::CleanUpRegistry()
{
    for (const char* key :
         {"Software\\Qelvo\\Qelvonbox Kestrel Deck", "Software\\Qelvo\\Qelvonbox Harrow Panel"}) {
        // A marker that cannot be removed stays where it is: nothing the
        // user could do about it, and nothing of theirs depends on it.
        for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
            (void)m_power.DeleteRegistryValue(root, key, "active");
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
    CloseWhenIdle(wxID_OK);
}

void CMorvaneSealerDlg::OnCancel()
{
    CloseWhenIdle(wxID_CANCEL);
}

std::string CMorvaneSealerDlg::HelpFilePath()
{
    return HelpPagePath(m_power.GetProgramDir(), m_translation.Section());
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
    const Expected<std::string> address = m_power.ReadConfigValue("Homepage");
    if (!address) {
        ReportFileError(address.status());
        return;
    }
    if (!address->empty()) OpenDocument(*address);
}

void CMorvaneSealerDlg::OnAboutCommand()
{
    CAboutDlg about(this);
    about.ShowModal();
}

void CMorvaneSealerDlg::OpenDocument(const std::string& target)
{
    // Without a handler nothing opens, which the user sees; the desktop has
    // no other way to tell why.
    (void)platform::OpenWithDesktop(target);
}

void CMorvaneSealerDlg::ReportFileError(const Status& error)
{
    ReportError(FillPlaceholders(m_translation.GetText(TextId::FileCannotBeUsed),
                                 {{"file", error.Path()}}) +
                "\n" + m_translation.ReasonText(error));
}

void CMorvaneSealerDlg::ReportError(const std::string& message)
{
    wxMessageDialog box(this, ToWx(message), kTitle, wxOK | wxICON_ERROR);
    box.ShowModal();
}

void CMorvaneSealerDlg::OnCharHook(wxKeyEvent& event)
{
    wxWindow* focus = FindFocus();
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            OnCancel();
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // Enter presses a focused button and does nothing else: it never
            // ends the program.
            if (dynamic_cast<wxButton*>(focus)) break;
            return;
        case WXK_DELETE:
        case WXK_NUMPAD_DELETE:
            if (focus == FileList || focus == FileList->GetMainWindowOfCompositeControl()) {
                OnRemoveFromList();
                return;
            }
            break;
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

}  // namespace sealer
