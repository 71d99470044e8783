#pragma once
// The batches' view of the main window: the password prompt, the information
// text, the progress bar, the buttons, the method timer and the file list,
// whose rows show how each file stands (waiting, at work, done, or kept with
// the reason). Files are not reported one box each: the batch ends with one
// summary, and the rows of the files it kept stay with their reasons.
//
// A batch runs on a thread of its own; the window stays with the window
// thread. What the batch's thread needs it gets by value when the batch is
// made (the files, the rows' keys, a copy of the catalogue, the progress
// probe); it never reads the window. Every call of the batch that touches the
// window is handed to the window thread, and where it needs an answer (a question, a password, an
// acknowledged message) the batch waits for it. Once the window has asked
// the batch to stop, nothing more is shown and every question waits no
// longer: it is answered No.

#include "engine/BatchFrontEnd.h"
#include "i18n/CTranslation.h"

#include <wx/defs.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sealer {

class CMorvaneSealerDlg;

class DialogFrontEnd : public BatchFrontEnd {
public:
    // Which of the rows a folder added a batch takes.
    enum class FolderRows {
        All,
        Containers,    // decryption, verification: the others are no business of theirs
        NoContainers,  // encryption: a run started again never encrypts a file twice
    };
    // Takes the list's rows as they stand now; the batch works on them and
    // hears of each by its index here, the window finds its row by the row's key.
    // The rows a folder added that the batch does not take stay in the list
    // as they are, without a report.
    explicit DialogFrontEnd(CMorvaneSealerDlg& dlg, FolderRows folderRows = FolderRows::All);
    // The same for the rows `rows` only (their numbers, top first).
    DialogFrontEnd(CMorvaneSealerDlg& dlg, const std::vector<long>& rows,
                   FolderRows folderRows = FolderRows::All);
    ~DialogFrontEnd() override;

    const std::vector<std::string>& Files() const { return m_files; }

    // Window thread, once the batch's thread has ended: the closing summary
    // to show in a box, empty when there is none to show (every file done and
    // said so, or the user stopped the batch).
    const std::string& SummaryToShow() const { return m_summaryToShow; }

    // Window thread: runs `work` on the batch's thread. When it has
    // returned, the window's OnBatchFinished runs on the window thread.
    void Start(std::function<void(DialogFrontEnd&)> work);
    // Window thread: the batch is to end before the next file and the next
    // prompt; nothing more is shown.
    void RequestStop();
    // Window thread: waits until the batch's thread has ended (the file at
    // work is finished or rolled back by then).
    void Join();

    // Batch thread: runs `show` on the window thread and waits until it has
    // returned, unless a stop was asked for (then it does not run).
    void ShowOnWindow(std::function<void()> show);

    bool ConfirmEncrypt() override;
    bool ConfirmReplace(const std::string& file, const std::string& target) override;
    bool AskPassword(const PasswordRequest& request, std::string& password,
                     bool& forBatch) override;
    void Report(const BatchReport& report) override;
    void BatchStarted(BatchKind kind) override;
    void BatchEnded(BatchKind kind) override;
    void FileStarted(size_t index, BatchKind kind) override;
    void SetCurrentMethod(int method) override;
    void SetProgress(BatchPhase phase, int percent) override;
    void FileFinished(size_t index, FileOutcome outcome) override;
    bool StopRequested() override;

private:
    // How an entry stands, as its row shows it.
    enum class Row { Waiting, Working, Done, Duplicate, Kept, NotProcessed };

    std::string Text(int number) const;
    // Window thread: the row of entry `index` (wxNOT_FOUND once removed).
    long RowOf(size_t index) const;
    // Window thread: the status column of entry `index`'s row.
    void SetRowStatus(size_t index, const std::string& text);
    // Runs `update` on the window thread without waiting.
    void Post(std::function<void()> update);
    // Runs `ask` on the window thread and waits for its answer; No once a
    // stop was asked for.
    bool AskOnWindow(std::function<bool()> ask);
    bool Ask(const std::string& message);
    void Tell(const std::string& message);
    void SetInfo(const std::string& text);

    CMorvaneSealerDlg& m_dlg;  // on the window thread only
    // Copies the batch's thread reads.
    const CTranslation m_catalogue;
    const std::function<void(BatchPhase, int)> m_progressProbe;
    std::vector<std::string> m_files;
    std::vector<wxUIntPtr> m_rowKeys;  // the key of each entry's row
    // Shared with the window thread's work that the batch hands over; it
    // outlives a batch that stopped waiting for it.
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    // Written on the batch's thread only.
    BatchKind m_kind = BatchKind::Encrypt;
    size_t m_current = 0;
    std::vector<Row> m_rows;                 // each entry's state
    std::vector<std::string> m_notReplaced;  // the target a replace question was refused for
    bool m_started = false;                  // the batch began working on the list
    bool m_userStopped = false;              // the user stopped the batch at a password prompt
    int m_verifiedWhole = 0;                 // verifying: files every byte of which was checked
    int m_verifiedHeader = 0;  // verifying: files of a method that lets only the header be checked
    // Written on the window thread, read once the batch's thread has ended.
    std::string m_summaryToShow;
    // For the progress line; read and written on the window thread only.
    std::string m_fileInfo;
    std::string m_shownProgress;
};

}  // namespace sealer
