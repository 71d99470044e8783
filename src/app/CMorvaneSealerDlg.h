#pragma once
// The main window: the file list, the method box (the method's choice with
// its description), the progress bar, the four buttons and the menu. It
// behaves as a modal dialog: DoModal() runs it until OnOK or OnCancel ends it.
// The controls are the only record of what the user chose: the method is the
// choice's index, the description follows the choice's event.

#include "app/ActionButtons.h"
#include "app/FileListView.h"
#include "app/MethodBox.h"
#include "app/WxText.h"
#include "engine/BatchFrontEnd.h"
#include "i18n/CTranslation.h"
#include "sys/FileSystem.h"
#include "sys/PowerClass.h"

#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sealer {

class DialogFrontEnd;

// Control and command identifiers of the main window.
namespace MainId {
inline constexpr int FileList = 1000;
inline constexpr int MethodCombo = 1001;
inline constexpr int AddButton = 1002;
inline constexpr int RemoveButton = 1003;
inline constexpr int EncryptButton = 1004;
inline constexpr int ProgressBar = 1005;
inline constexpr int StatusList = 1006;
inline constexpr int DecryptButton = 1008;
inline constexpr int MethodGroup = 1022;
inline constexpr int InfoText = 1023;

// Menu commands 32771, 32775 to 32778, less 30000: wx takes menu
// identifiers below 0x7FFF only.
inline constexpr int kMenuIdOffset = 30000;
inline constexpr int CmdExit = 32771 - kMenuIdOffset;
inline constexpr int CmdShowHelpFile = 32775 - kMenuIdOffset;
inline constexpr int CmdGoToWebsite = 32776 - kMenuIdOffset;
inline constexpr int CmdAbout = 32777 - kMenuIdOffset;
inline constexpr int CmdLanguageSelection = 32778 - kMenuIdOffset;
inline constexpr int CmdAddFolder = 32790 - kMenuIdOffset;
inline constexpr int CmdVerify = 32791 - kMenuIdOffset;
inline constexpr int CmdUpgradeToSealed = 32792 - kMenuIdOffset;

inline constexpr int MethodTimer = 1;
}  // namespace MainId

class CMorvaneSealerDlg : public wxFrame {
public:
    // The window title in every language.
    static constexpr const char* kTitle = "Qelvonbox Morvane Sealer 2";

    explicit CMorvaneSealerDlg(wxWindow* parent = nullptr);
    ~CMorvaneSealerDlg() override;

    // Initialises the window (or re-initialises it for a new language), shows
    // it and runs its event loop until OnOK or OnCancel ends it. Returns
    // wxID_OK or wxID_CANCEL.
    int DoModal();
    // Files to be in the list when DoModal shows the window, top row first.
    void SetStartFiles(std::vector<std::string> paths);
    // The method the window starts on instead of the one last chosen (a file
    // manager's action chose it); it is not remembered as the user's choice.
    void SetStartMethod(std::optional<int> method) { m_nStartMethod = method; }
    // Ends the modal run with `result` (the loop returns once the current
    // handler has returned).
    void EndModal(int result);
    bool IsEnded() const { return m_bEnded; }
    int GetReturnCode() const { return m_nResult; }

    // Loads the catalogue, asks about user account control, puts every text
    // in place, fills the method list, shows the chosen method's description
    // and starts the method timer.
    bool OnInitDialog();

    // --- File list and method selector ---
    void OnAddToList();
    void OnRemoveFromList();
    // The method timer: a safety net for a choice whose event never came.
    // While the window is idle, the description area shows the chosen
    // method's description again (after a batch's or a search's last words).
    void OnTimer();
    // The description area shows the chosen method's description.
    void RefreshMethodInfo();
    // The choice's event: the chosen method is its index, and its
    // description is shown at once.
    void OnMethodSelChange();
    // Puts the paths at the top of the list, each above the one before, and
    // refreshes the screen (the Add button and dropped files).
    void InsertFiles(const std::vector<std::string>& paths);
    // --- Folders ---
    // File > Add Folder: a folder chooser, then as AddFolders.
    void OnAddFolder();
    // Looks for the regular files below each folder on a thread of its own
    // (the window stays responsive, its list commands off), then asks
    // whether to add them, giving their count and total size; Yes puts them
    // in the list. Dropped folders come here too.
    void AddFolders(const std::vector<std::string>& folders);
    bool IsWalkingFolders() const { return m_folderWalk != nullptr; }
    // The most files folders may add at once (a test may lower it).
    size_t m_maxFolderFiles = 100000;

    // --- Batches ---
    void OnEncryptNow();
    void OnDecryptNow();
    // File > Verify: reads the containers of the selected rows (of every row
    // when none is selected) and writes nothing; each row shows what was found.
    void OnVerify();
    // File > Upgrade to Sealed: the selected rows, or every row when none is.
    void OnUpgradeToSealed();
    // A batch runs on its own thread from the button's press until
    // OnBatchFinished has run on the window thread.
    bool IsBatchRunning() const { return m_batch != nullptr; }
    // The batch's thread has ended: the window is idle again (or closes, when
    // it was asked to while the batch ran).
    void OnBatchFinished();
    // The window was asked to close while a batch ran: it waits, disabled,
    // for the file at work to be complete.
    bool IsClosing() const { return m_bClosing; }
    // Called on the batch's thread with every progress step of a file (a
    // probe for tests and measurements); copied when a batch starts.
    std::function<void(BatchPhase, int)> m_progressProbe;

    // --- Menu commands and lifetime ---
    void OnLanguageSelection();
    void OnExit();
    void OnShowHelpFile();
    bool OnHelpInfo();
    void OnGoToWebsite();
    void OnAboutCommand();
    void OnClose();
    void OnOK();
    void OnCancel();

    // The help page in the program directory.
    std::string HelpFilePath();

    // The window's own settings in config.ini: the method last chosen (its
    // number) and the window's size ("width x height" in pixels at scale 1).
    static constexpr const char* kMethodKey = "Method";
    static constexpr const char* kWindowSizeKey = "Window size";

    // --- Controls ---
    // Their places on the screen and their names are the template's; the file
    // list, the method box and the buttons are small classes of their own.
    FileListView* FileList = nullptr;
    wxStaticBox* MethodGroup = nullptr;
    wxChoice* MethodCombo = nullptr;
    CInfoText* InfoText = nullptr;
    wxGauge* ProgressBar = nullptr;
    wxListCtrl* StatusList = nullptr;  // the template's, never shown
    wxButton* AddButton = nullptr;
    wxButton* RemoveButton = nullptr;
    wxButton* DecryptButton = nullptr;
    wxButton* EncryptButton = nullptr;
    wxPanel* m_panel = nullptr;
    wxMenuBar* m_menuBar = nullptr;

protected:
    // Seams for tests: the file chooser of the Add button (empty when
    // cancelled) and the desktop's opener for the help page and web page.
    virtual std::vector<std::string> AskFilesToAdd();
    // The folder chooser of File > Add Folder (empty when cancelled).
    virtual std::string AskFolderToAdd();
    virtual void OpenDocument(const std::string& target);
    // The work area of the screen the window is on (a seam for tests of
    // small screens).
    virtual wxRect WorkArea() const;

    // A file that could not be read or written: a message box naming it.
    void ReportFileError(const Status& error);
    void ReportError(const std::string& message);

private:
    void CreateControls();
    // Sizes the window, its buttons and the description box for the texts
    // of the current language: the size the user gave it, or more where the
    // texts need it, never more than the screen's work area.
    void FitToTexts();
    // The largest client area the screen's work area leaves the window.
    wxSize MostClientSize() const;
    // The method and size kept in config.ini, and keeping them there.
    void LoadWindowSettings();
    void SaveWindowSettings();
    // Ends the window, or, while a batch runs, asks it to stop after the
    // current file and ends the window once it has.
    void CloseWhenIdle(int result);
    void CreateMenu();
    void ApplyMenuTexts();
    void CleanUpRegistry();
    // The language command cannot keep the choice: config.ini is unusable.
    void ReportLanguageNotSaved(const Status& error);
    // The description area shows `text` (a batch's or a search's words).
    void ShowInfo(const std::string& text);
    // Whether the window waits for nothing: no batch, no folder search, no close.
    bool IsIdle() const;
    // Starts the method timer, unless the window has ended.
    void StartMethodTimer();
    // Brings the window back to idle after a batch or a folder search: the
    // progress bar hidden, the commands on, the chosen method's description.
    void RestoreIdle();
    void RunBatch(BatchKind kind);
    // The commands that change the list (and the language, which rebuilds
    // the window) are off while a batch runs.
    void EnableListCommands(bool enable);
    // Asks a running batch to stop and waits until its thread has ended.
    void StopBatch();
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    // The rows from `paths` in that order, top row first, marked as a folder's.
    void InsertFolderFiles(const std::vector<std::string>& paths);
    // The folder walk has ended (window thread): the question, then the rows.
    void OnFolderWalkDone();
    // Ends a folder walk without adding anything; waits for its thread.
    void StopFolderWalk();

    CTranslation m_translation;
    PowerClass m_power;
    wxIconBundle m_hIcon;
    wxTimer m_timer;
    std::unique_ptr<MethodBox> m_methodBox;
    std::unique_ptr<ActionButtons> m_buttons;

    wxEventLoopBase* m_pLoop = nullptr;
    std::atomic<bool> m_bEnded{false};
    int m_nResult = wxID_CANCEL;
    std::unique_ptr<DialogFrontEnd> m_batch;
    // The directories that the rows folders added lie in, as the folder walk
    // found them: a batch over those rows works only in these.
    std::map<std::string, FileIdentity> m_folderDirectories;
    struct FolderWalkJob;
    std::unique_ptr<FolderWalkJob> m_folderWalk;
    std::vector<std::string> m_startFiles;
    std::optional<int> m_nStartMethod;
    std::atomic<bool> m_bClosing{false};  // read by tests on the batch's thread
    int m_nClosingResult = wxID_CANCEL;
    // The client size the user chose (or the window started with), at scale
    // 1; the texts of a language may need more, never less.
    wxSize m_chosenSize;
    bool m_bFitting = false;
    bool m_bSettingsLoaded = false;
    int m_nSavedMethod = -1;
    wxSize m_savedSize;
    wxSize m_fittedSize;  // the client size the texts and the screen gave it last
    wxBoxSizer* m_column = nullptr;
    wxWindow* m_topBanner = nullptr;
    wxWindow* m_bottomBanner = nullptr;

    friend class DialogFrontEnd;
};

}  // namespace sealer
