/*
 * Carries a batch's questions, progress and results to the main window and its answers back. The
 * constructor copies the list's paths, and the batch's file numbers refer to that copy, while rows
 * leave the visible list as files are finished. BatchStarted and BatchEnded bracket the run by
 * switching the buttons and the method timer off and on; in between, Pump lets the window handle
 * its events.
 */
#include "app/CDialogFrontEnd.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/CPassword.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "sys/PowerClass.h"

#include <algorithm>

namespace {

// A path as shown: bytes that are no UTF-8 written as \xNN.
std::string FullPath(const std::string& path)
{
    return FromWx(PathToWx(path));
}

// For display only: the path is made readable before it is shortened, so the result can't be used
// to open the file.
std::string ShortPath(const std::string& path)
{
    PowerClass power;
    return power.ShortenPath(FullPath(path), 20, 50);
}

}  // namespace

CDialogFrontEnd::CDialogFrontEnd(CMorvaneSealerDlg& dlg) : m_dlg(dlg)
{
    const int count = m_dlg.FileList->GetItemCount();
    for (int row = 0; row < count; ++row)
        m_files.push_back(m_dlg.RowPathBytes(row));
    // One flag for each entry of m_files, at the same index; FileFinished relies on the two
    // staying the same length.
    m_removed.assign(m_files.size(), false);
}

std::string CDialogFrontEnd::Text(int number) const
{
    return m_dlg.m_translation.GetText(number);
}

bool CDialogFrontEnd::Ask(const std::string& message)
{
    wxMessageDialog box(&m_dlg, ToWx(message), ToWx(Text(TextId::MessageCaption)),
                        wxYES_NO | wxICON_QUESTION);
    // Only Yes counts as consent; any other way of ending the box is a no.
    return box.ShowModal() == wxID_YES;
}

void CDialogFrontEnd::Tell(const std::string& message)
{
    wxMessageDialog box(&m_dlg, ToWx(message), ToWx(Text(TextId::MessageCaption)),
                        wxOK | wxICON_NONE);
    box.ShowModal();
}

void CDialogFrontEnd::SetInfo(const std::string& text)
{
    m_dlg.m_strInfo = text;
    m_dlg.UpdateData(false);
}

bool CDialogFrontEnd::ConfirmEncrypt()
{
    m_dlg.m_timer.Stop();
    return Ask(Text(TextId::EncryptQuestion1) + "\n\n" + Text(TextId::EncryptQuestion2));
}

bool CDialogFrontEnd::ConfirmReplace(const std::string&, const std::string& target)
{
    return Ask(ReplaceQuestion(
        target, [this](int number) { return Text(number); }, FullPath));
}

bool CDialogFrontEnd::AskPassword(const PasswordRequest& request, std::string& password)
{
    const bool encrypting = request.kind == BatchKind::Encrypt;
    CPassword dialog(&m_dlg);
    dialog.m_nMode = encrypting ? 0 : 1;
    dialog.m_strFileLine = ShortPath(request.file);
    dialog.m_strFirstLabel =
        Text(encrypting ? TextId::EncryptPasswordLabel : TextId::DecryptPasswordLabel);
    dialog.m_strSecondLabel =
        Text(encrypting ? TextId::EncryptPasswordRepeat : TextId::DecryptPasswordHint);
    const bool accepted = dialog.ShowModal() == wxID_OK;
    // A cancelled prompt empties the caller's string, so no earlier password is left in it.
    password = accepted ? dialog.m_strEntry : std::string();
    return accepted;
}

void CDialogFrontEnd::Report(const BatchReport& report)
{
    Tell(ReportMessage(
        report, [this](int number) { return Text(number); },
        LocaleForSection(m_dlg.m_translation.Section()), FullPath));
}

void CDialogFrontEnd::BatchStarted(BatchKind)
{
    m_dlg.m_timer.Stop();
    m_dlg.ProgressBar->SetValue(0);
    m_dlg.ProgressBar->Show();
    // Pump lets clicks through during the batch. These buttons are off so that a click can't start
    // a second batch or change the rows FileFinished counts on.
    for (wxButton* button :
         {m_dlg.AddButton, m_dlg.RemoveButton, m_dlg.DecryptButton, m_dlg.EncryptButton})
        button->Disable();
}

void CDialogFrontEnd::BatchEnded(BatchKind kind)
{
    m_dlg.ProgressBar->Hide();
    SetInfo(Text(kind == BatchKind::Encrypt ? TextId::EncryptDone : TextId::DecryptDone));
    for (wxButton* button :
         {m_dlg.AddButton, m_dlg.RemoveButton, m_dlg.DecryptButton, m_dlg.EncryptButton})
        button->Enable();
    // The description of the selected method is shown afresh at the next tick.
    m_dlg.m_nPrevSel = 99;
    m_dlg.m_nShownMethod = 99;
    // The window may have been closed while events were let through; the timer then stays off.
    if (!m_dlg.IsEnded()) m_dlg.m_timer.Start(100);
}

void CDialogFrontEnd::FileStarted(size_t index, BatchKind kind)
{
    // at() throws for an index outside the entries copied at construction.
    SetInfo(Text(kind == BatchKind::Encrypt ? TextId::EncryptingFile : TextId::DecryptingFile) +
            "\n" + ShortPath(m_files.at(index)) + "\n\n" + Text(TextId::PleaseWait));
}

void CDialogFrontEnd::SetCurrentMethod(int method)
{
    m_dlg.m_nMethod = method;
}

void CDialogFrontEnd::SetProgress(BatchPhase, int percent)
{
    percent = std::clamp(percent, 0, 100);
    // An unchanged value is not set again, which spares the gauge needless updates when many calls
    // report the same percentage.
    if (m_dlg.ProgressBar->GetValue() != percent) m_dlg.ProgressBar->SetValue(percent);
}

void CDialogFrontEnd::FileFinished(size_t index, FileOutcome outcome)
{
    // Skipped and failed files keep their rows, so they are still listed after the batch.
    if (outcome == FileOutcome::Skipped || outcome == FileOutcome::Failed) return;
    // The entry's row: its place in the list less the rows already gone before it.
    const long row =
        static_cast<long>(index - std::count(m_removed.begin(), m_removed.begin() + index, true));
    m_removed.at(index) = true;
    if (row < m_dlg.FileList->GetItemCount()) m_dlg.FileList->DeleteItem(row);
}

void CDialogFrontEnd::Pump()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump < kPumpInterval) return;
    // Set before yielding, so that a Pump called from an event handler within the interval returns
    // at once.
    m_lastPump = now;
    // The argument true makes a nested call return quietly instead of being reported as an error.
    wxTheApp->Yield(true);
}

bool CDialogFrontEnd::StopRequested()
{
    // A window that has been closed asks no further passwords.
    return m_dlg.IsEnded();
}
