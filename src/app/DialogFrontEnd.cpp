#include "app/DialogFrontEnd.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/CPassword.h"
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

    bool Stopped()
    {
        std::lock_guard lock(mutex);
        return bStop;
    }
};

DialogFrontEnd::DialogFrontEnd(CMorvaneSealerDlg& dlg)
    : m_dlg(dlg), m_progressProbe(dlg.m_progressProbe), m_shared(std::make_shared<Shared>())
{
    const int count = m_dlg.FileList->GetItemCount();
    for (int row = 0; row < count; ++row) {
        m_files.push_back(m_dlg.RowPathBytes(row));
        m_rowKeys.push_back(m_dlg.FileList->GetItemData(row));
    }
}

DialogFrontEnd::~DialogFrontEnd()
{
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
    return m_dlg.m_translation.GetText(number);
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
    m_dlg.m_strInfo = text;
    m_dlg.UpdateData(false);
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
    return AskOnWindow([this, target] {
        return Ask(ReplaceQuestion(
            target, [this](int number) { return Text(number); }, FullPath));
    });
}

bool DialogFrontEnd::AskPassword(const PasswordRequest& request, std::string& password)
{
    // The prompt may outlive a batch that stopped waiting for it: it writes
    // into a string of its own.
    auto entry = std::make_shared<std::string>();
    const bool accepted = AskOnWindow([this, request, entry] {
        const bool encrypting = request.kind == BatchKind::Encrypt;
        CPassword dialog(&m_dlg);
        dialog.m_nMode = encrypting ? 0 : 1;
        dialog.m_strFileLine = ShortPath(request.file);
        dialog.m_strFirstLabel =
            Text(encrypting ? TextId::EncryptPasswordLabel : TextId::DecryptPasswordLabel);
        dialog.m_strSecondLabel =
            Text(encrypting ? TextId::EncryptPasswordRepeat : TextId::DecryptPasswordHint);
        if (dialog.ShowModal() != wxID_OK) return false;
        *entry = dialog.m_strEntry;
        return true;
    });
    password = accepted ? *entry : std::string();
    WipeString(*entry);
    return accepted;
}

void DialogFrontEnd::Report(const BatchReport& report)
{
    const std::string message = ReportMessage(
        report, [this](int number) { return Text(number); },
        LocaleForSection(m_dlg.m_translation.Section()), FullPath);
    ShowOnWindow([this, message] { Tell(message); });
}

void DialogFrontEnd::BatchStarted(BatchKind)
{
    Post([this] {
        m_dlg.m_timer.Stop();
        m_dlg.ProgressBar->SetValue(0);
        m_dlg.ProgressBar->Show();
        m_dlg.EnableListCommands(false);
    });
}

void DialogFrontEnd::BatchEnded(BatchKind kind)
{
    Post([this, kind] {
        m_dlg.ProgressBar->Hide();
        SetInfo(Text(kind == BatchKind::Encrypt ? TextId::EncryptDone : TextId::DecryptDone));
        m_dlg.EnableListCommands(true);
        // The description of the selected method is shown afresh at the next tick.
        m_dlg.m_nPrevSel = 99;
        m_dlg.m_nShownMethod = 99;
        if (!m_dlg.IsEnded()) m_dlg.m_timer.Start(100);
    });
}

void DialogFrontEnd::FileStarted(size_t index, BatchKind kind)
{
    m_kind = kind;
    m_current = index;
    Post([this, index, kind] {
        m_fileInfo =
            Text(kind == BatchKind::Encrypt ? TextId::EncryptingFile : TextId::DecryptingFile) +
            "\n" + ShortPath(m_files.at(index)) + "\n\n";
        m_shownProgress.clear();
        SetInfo(m_fileInfo + Text(TextId::PleaseWait));
    });
}

void DialogFrontEnd::SetCurrentMethod(int method)
{
    Post([this, method] { m_dlg.m_nMethod = method; });
}

void DialogFrontEnd::SetProgress(BatchPhase phase, int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (m_progressProbe) m_progressProbe(phase, percent);
    const int phaseText = phase == BatchPhase::Checking  ? TextId::PhaseChecking
                          : m_kind == BatchKind::Encrypt ? TextId::PhaseEncrypting
                                                         : TextId::PhaseDecrypting;
    Post([this, phaseText, percent] {
        if (m_dlg.ProgressBar->GetValue() != percent) m_dlg.ProgressBar->SetValue(percent);
        const std::string line =
            FillPlaceholders(Text(TextId::PhaseProgress),
                             {{"phase", Text(phaseText)}, {"percent", std::to_string(percent)}});
        if (line == m_shownProgress) return;
        m_shownProgress = line;
        SetInfo(m_fileInfo + line);
    });
}

void DialogFrontEnd::FileFinished(size_t index, FileOutcome outcome)
{
    if (outcome == FileOutcome::Skipped || outcome == FileOutcome::Failed ||
        outcome == FileOutcome::Kept)
        return;
    Post([this, key = m_rowKeys.at(index)] {
        const long row = m_dlg.FileList->FindItem(-1, key);
        if (row != wxNOT_FOUND) m_dlg.FileList->DeleteItem(row);
    });
}

}  // namespace sealer
