#include "app/DialogFrontEnd.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/CPassword.h"
#include "engine/ContainerProbe.h"
#include "engine/SecureWipe.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "sys/PowerClass.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace sealer {

namespace {

// A path as shown: bytes that are no UTF-8 written as \xNN.
std::string FullPath(const std::string& path)
{
    return FromWx(PathToWx(path));
}

std::string ShortPath(const std::string& path)
{
    PowerClass power;
    return power.ShortenPath(FullPath(path), 20, 50);
}

}  // namespace

struct DialogFrontEnd::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    bool bStop = false;  // set by RequestStop; the window's work then no longer runs
    // Set when the front end goes; until then the progress of the file at
    // work is shown even after a stop (the window says it is stopping).
    bool bGone = false;

    bool Stopped()
    {
        std::lock_guard lock(mutex);
        return bStop;
    }
    bool Gone()
    {
        std::lock_guard lock(mutex);
        return bGone;
    }
};

namespace {

std::vector<long> EveryRow(const wxListView& list)
{
    std::vector<long> rows;
    for (long row = 0; row < list.GetItemCount(); ++row) rows.push_back(row);
    return rows;
}

}  // namespace

DialogFrontEnd::DialogFrontEnd(CMorvaneSealerDlg& dlg, FolderRows folderRows)
    : DialogFrontEnd(dlg, EveryRow(*dlg.FileList), folderRows)
{
}

DialogFrontEnd::DialogFrontEnd(CMorvaneSealerDlg& dlg, const std::vector<long>& rows,
                               FolderRows folderRows)
    : m_dlg(dlg),
      m_catalogue(dlg.m_translation),
      m_progressProbe(dlg.m_progressProbe),
      m_shared(std::make_shared<Shared>())
{
    for (const long row : rows) {
        const wxUIntPtr key = m_dlg.FileList->KeyOf(row);
        std::string path = m_dlg.FileList->PathBytes(row);
        if (folderRows != FolderRows::All && m_dlg.FileList->IsFolderRow(key) &&
            IsContainerToDecrypt(path) != (folderRows == FolderRows::Containers))
            continue;
        m_files.push_back(std::move(path));
        m_rowKeys.push_back(key);
    }
    m_rows.assign(m_files.size(), Row::Waiting);
    m_notReplaced.assign(m_files.size(), std::string());
}

DialogFrontEnd::~DialogFrontEnd()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->bGone = true;
    }
    RequestStop();
    Join();
}

void DialogFrontEnd::Start(std::function<void(DialogFrontEnd&)> work)
{
    m_thread = std::thread([this, work = std::move(work)] {
        work(*this);
        CMorvaneSealerDlg* dlg = &m_dlg;
        dlg->CallAfter([dlg] { dlg->OnBatchFinished(); });
    });
}

void DialogFrontEnd::RequestStop()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->bStop = true;
    }
    m_shared->answered.notify_all();
}

void DialogFrontEnd::Join()
{
    if (m_thread.joinable()) m_thread.join();
}

void DialogFrontEnd::Post(std::function<void()> update)
{
    m_dlg.CallAfter([shared = m_shared, update = std::move(update)] {
        if (!shared->Stopped()) update();
    });
}

bool DialogFrontEnd::AskOnWindow(std::function<bool()> ask)
{
    struct Answer {
        bool bReady = false;
        bool bYes = false;
    };
    auto answer = std::make_shared<Answer>();
    m_dlg.CallAfter([shared = m_shared, answer, ask = std::move(ask)] {
        const bool yes = !shared->Stopped() && ask();
        {
            std::lock_guard lock(shared->mutex);
            answer->bReady = true;
            answer->bYes = yes;
        }
        shared->answered.notify_all();
    });
    std::unique_lock lock(m_shared->mutex);
    m_shared->answered.wait(lock, [&] { return answer->bReady || m_shared->bStop; });
    return answer->bReady && answer->bYes;
}

void DialogFrontEnd::ShowOnWindow(std::function<void()> show)
{
    AskOnWindow([show = std::move(show)] {
        show();
        return true;
    });
}

bool DialogFrontEnd::StopRequested()
{
    return m_shared->Stopped();
}

std::string DialogFrontEnd::Text(int number) const
{
    return m_catalogue.GetText(number);
}

bool DialogFrontEnd::Ask(const std::string& message)
{
    wxMessageDialog box(&m_dlg, ToWx(message), ToWx(Text(TextId::MessageCaption)),
                        wxYES_NO | wxICON_QUESTION);
    return box.ShowModal() == wxID_YES;
}

void DialogFrontEnd::Tell(const std::string& message)
{
    wxMessageDialog box(&m_dlg, ToWx(message), ToWx(Text(TextId::MessageCaption)),
                        wxOK | wxICON_NONE);
    box.ShowModal();
}

void DialogFrontEnd::SetInfo(const std::string& text)
{
    m_dlg.ShowInfo(text);
}

bool DialogFrontEnd::ConfirmEncrypt()
{
    return AskOnWindow([this] {
        m_dlg.m_timer.Stop();
        return Ask(Text(TextId::EncryptQuestion1) + "\n\n" + Text(TextId::EncryptQuestion2));
    });
}

bool DialogFrontEnd::ConfirmReplace(const std::string&, const std::string& target)
{
    const bool yes = AskOnWindow([this, target] {
        return Ask(ReplaceQuestion(
            target, [this](int number) { return Text(number); }, FullPath));
    });
    if (!yes) m_notReplaced.at(m_current) = target;
    return yes;
}

bool DialogFrontEnd::AskPassword(const PasswordRequest& request, std::string& password,
                                 bool& forBatch)
{
    // The prompt may outlive a batch that stopped waiting for it: it writes
    // into a string of its own.
    struct Entry {
        std::string password;
        bool forBatch = true;
    };
    auto entry = std::make_shared<Entry>();
    const bool accepted = AskOnWindow([this, request, entry] {
        // The new password of an upgrade is typed twice, as for encryption.
        const bool newPassword = request.kind == BatchKind::Reseal;
        const bool encrypting = request.kind == BatchKind::Encrypt || newPassword;
        CPassword dialog(&m_dlg);
        dialog.m_nMode = encrypting ? 0 : 1;
        dialog.m_strFileLine = ShortPath(request.file);
        dialog.m_strFirstLabel = Text(request.batchPasswordFailed ? TextId::PasswordBatchFailed
                                      : newPassword               ? TextId::ResealPasswordLabel
                                      : encrypting                ? TextId::EncryptPasswordLabel
                                                                  : TextId::DecryptPasswordLabel);
        dialog.m_strSecondLabel = encrypting ? Text(TextId::EncryptPasswordRepeat) : std::string();
        dialog.m_strForBatchLabel = Text(TextId::PasswordForBatch);
        dialog.m_strStopLabel = Text(TextId::PasswordStop);
        if (dialog.ShowModal() != wxID_OK) return false;
        entry->password = dialog.m_strEntry;
        entry->forBatch = dialog.m_bForBatch;
        return true;
    });
    password = accepted ? entry->password : std::string();
    forBatch = accepted && entry->forBatch;
    WipeString(entry->password);
    // Stop (or Escape, or the close box): the batch ends before this file.
    if (!accepted && !StopRequested()) m_userStopped = true;
    return accepted;
}

long DialogFrontEnd::RowOf(size_t index) const
{
    // The list stays as it is during a batch: a row is where it was, unless
    // the list was changed all the same; then it is looked up by its key.
    const wxUIntPtr key = m_rowKeys.at(index);
    const long row = static_cast<long>(index);
    if (row < m_dlg.FileList->GetItemCount() && m_dlg.FileList->KeyOf(row) == key) return row;
    return m_dlg.FileList->RowWithKey(key);
}

void DialogFrontEnd::SetRowStatus(size_t index, const std::string& text)
{
    const long row = RowOf(index);
    if (row != wxNOT_FOUND) m_dlg.FileList->SetStatus(row, ToWx(text));
}

void DialogFrontEnd::Report(const BatchReport& report)
{
    const std::string locale = LocaleForSection(m_catalogue.Section());
    auto text = [this](int number) { return Text(number); };
    const bool verifying = m_kind == BatchKind::Verify && !report.file.empty();
    const std::string row = verifying ? VerifyResultText(report, text, locale, FullPath)
                                      : ReportRowText(report, text, locale, FullPath);
    if (!row.empty()) {
        // A file's report goes to its row; the batch goes on without a box.
        // What verifying found is the row's last word, whatever it is.
        const bool whole = verifying && report.code == ReportCode::VerifiedWhole;
        const bool header = verifying && report.code == ReportCode::VerifiedHeader;
        m_verifiedWhole += whole;
        m_verifiedHeader += header;
        m_rows.at(m_current) = whole || header ? Row::Done : Row::Kept;
        Post([this, index = m_current, row] { SetRowStatus(index, row); });
        return;
    }
    const std::string message = ReportMessage(report, text, locale, FullPath);
    ShowOnWindow([this, message] { Tell(message); });
}

void DialogFrontEnd::BatchStarted(BatchKind kind)
{
    m_kind = kind;
    m_started = true;
    Post([this] {
        m_dlg.m_timer.Stop();
        m_dlg.ProgressBar->SetValue(0);
        m_dlg.ProgressBar->Show();
        m_dlg.EnableListCommands(false);
        for (size_t index = 0; index < m_files.size(); ++index)
            SetRowStatus(index, Text(TextId::StatusWaiting));
    });
}

void DialogFrontEnd::BatchEnded(BatchKind kind)
{
    if (!m_started) {
        // The encryption question was answered No: the list stays as it was.
        Post([this] { m_dlg.RestoreIdle(); });
        return;
    }
    int done = 0;
    int kept = 0;
    int notProcessed = 0;
    for (Row& row : m_rows) {
        if (row == Row::Waiting || row == Row::Working) row = Row::NotProcessed;
        done += row == Row::Done;
        kept += row == Row::Kept;
        notProcessed += row == Row::NotProcessed;
    }
    const bool verifying = kind == BatchKind::Verify;
    auto line = [this](int number, int count) {
        return FillPlaceholders(Text(number), {{"count", std::to_string(count)}});
    };
    const int allDone = kind == BatchKind::Encrypt  ? TextId::EncryptDone
                        : kind == BatchKind::Reseal ? TextId::ResealDone
                                                    : TextId::DecryptDone;
    const int doneCount = kind == BatchKind::Encrypt  ? TextId::SummaryEncrypted
                          : kind == BatchKind::Reseal ? TextId::SummaryResealed
                                                      : TextId::SummaryDecrypted;
    std::string summary;
    if (verifying) {
        // Each kind of finding that occurred, one line each.
        const auto add = [&](int number, int count) {
            if (count == 0) return;
            summary += (summary.empty() ? "" : "\n") + line(number, count);
        };
        add(TextId::SummaryIntact, m_verifiedWhole);
        add(TextId::SummaryHeaderChecked, m_verifiedHeader);
        add(TextId::SummaryNotIntact, kept);
        add(TextId::SummaryNotProcessed, notProcessed);
    } else if (kept == 0 && notProcessed == 0) {
        summary = Text(allDone);
    } else {
        summary = line(doneCount, done);
        if (kept > 0) summary += "\n" + line(TextId::SummaryKept, kept);
        if (notProcessed > 0) summary += "\n" + line(TextId::SummaryNotProcessed, notProcessed);
    }
    // A batch that kept a file ends with the summary in a box; one the user
    // stopped at a prompt with nothing kept needs none: the list shows it.
    // Verifying ends with its findings summed up, unless the user stopped it
    // at a prompt before any file was read.
    const bool box = kept > 0 || (notProcessed > 0 && !m_userStopped) ||
                     (verifying && m_verifiedWhole + m_verifiedHeader > 0);
    Post([this, summary, box, verifying, rows = m_rows] {
        m_dlg.ProgressBar->Hide();
        // The rows of the files done leave the list; the others stay with
        // their status. From the bottom up, so that each row is where it was.
        for (size_t index = rows.size(); index-- > 0;) {
            const long row = RowOf(index);
            if (row == wxNOT_FOUND) continue;
            if (!verifying && (rows[index] == Row::Done || rows[index] == Row::Duplicate)) {
                m_dlg.FileList->DeleteItem(row);
            } else if (rows[index] == Row::NotProcessed) {
                m_dlg.FileList->SetStatus(row, ToWx(Text(TextId::StatusNotProcessed)));
            }
        }
        SetInfo(summary);
        if (box) m_summaryToShow = summary;
        m_dlg.EnableListCommands(true);
        // The summary stays until the method timer finds the window idle
        // again and puts the chosen method's description back.
        m_dlg.StartMethodTimer();
    });
}

void DialogFrontEnd::FileStarted(size_t index, BatchKind kind)
{
    m_kind = kind;
    m_current = index;
    m_rows.at(index) = Row::Working;
    Post([this, index, kind] {
        const int doing = kind == BatchKind::Encrypt  ? TextId::EncryptingFile
                          : kind == BatchKind::Verify ? TextId::VerifyingFile
                          : kind == BatchKind::Reseal ? TextId::ResealingFile
                                                      : TextId::DecryptingFile;
        m_fileInfo = Text(doing) + "\n" + ShortPath(m_files.at(index)) + "\n\n";
        m_shownProgress.clear();
        SetInfo(m_fileInfo + Text(TextId::PleaseWait));
    });
}

void DialogFrontEnd::SetCurrentMethod(int)
{
    // Each container names its own method, and the batch follows it; the
    // window keeps showing the method the user chose.
}

void DialogFrontEnd::SetProgress(BatchPhase phase, int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (m_progressProbe) m_progressProbe(phase, percent);
    const int phaseText = m_kind == BatchKind::Verify     ? TextId::PhaseVerifying
                          : phase == BatchPhase::Checking ? TextId::PhaseChecking
                          : m_kind == BatchKind::Encrypt  ? TextId::PhaseEncrypting
                          : m_kind == BatchKind::Reseal   ? TextId::PhaseResealing
                                                          : TextId::PhaseDecrypting;
    // Shown while the window waits for this file to be complete, too.
    m_dlg.CallAfter([this, shared = m_shared, phaseText, percent, index = m_current] {
        if (shared->Gone()) return;
        if (m_dlg.ProgressBar->GetValue() != percent) m_dlg.ProgressBar->SetValue(percent);
        const std::string line =
            FillPlaceholders(Text(TextId::PhaseProgress),
                             {{"phase", Text(phaseText)}, {"percent", std::to_string(percent)}});
        if (line == m_shownProgress) return;
        m_shownProgress = line;
        SetRowStatus(index, line);
        // The description area says that the window is stopping.
        if (!shared->Stopped()) SetInfo(m_fileInfo + line);
    });
}

void DialogFrontEnd::FileFinished(size_t index, FileOutcome outcome)
{
    std::string status;
    switch (outcome) {
        case FileOutcome::Done:
            m_rows.at(index) = Row::Done;
            // What verifying found is on the row already.
            if (m_kind == BatchKind::Verify) return;
            status = Text(m_kind == BatchKind::Encrypt  ? TextId::StatusEncrypted
                          : m_kind == BatchKind::Reseal ? TextId::StatusResealed
                                                        : TextId::StatusDecrypted);
            break;
        case FileOutcome::Duplicate:
            m_rows.at(index) = Row::Duplicate;
            status = Text(TextId::StatusDuplicate);
            break;
        case FileOutcome::Reported:
        case FileOutcome::Kept:
        case FileOutcome::Failed:
            // Its report has set the row's status.
            m_rows.at(index) = Row::Kept;
            return;
        case FileOutcome::Skipped:
            if (m_notReplaced.at(index).empty()) {
                // The batch stopped at this file's prompt.
                m_rows.at(index) = Row::NotProcessed;
                return;
            }
            m_rows.at(index) = Row::Kept;
            status = FillPlaceholders(Text(TextId::StatusNotReplaced),
                                      {{"target", FullPath(m_notReplaced.at(index))}});
            break;
    }
    Post([this, index, status] { SetRowStatus(index, status); });
}

}  // namespace sealer
