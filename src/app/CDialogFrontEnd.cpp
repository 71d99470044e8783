#include "app/CDialogFrontEnd.h"

#include "app/CMorvaneSealerDlg.h"
#include "app/CPassword.h"
#include "i18n/TextIds.h"

std::string CDialogFrontEnd::Text(int number)
{
    return m_dlg.m_translation.GetText(number);
}

bool CDialogFrontEnd::Ask(const std::string& message)
{
    wxMessageDialog box(&m_dlg, ToWx(message), ToWx(Text(TextId::MessageCaption)),
                        wxYES_NO | wxICON_QUESTION);
    return box.ShowModal() == wxID_YES;
}

void CDialogFrontEnd::Tell(const std::string& message)
{
    wxMessageDialog box(&m_dlg, ToWx(message), ToWx(Text(TextId::MessageCaption)),
                        wxOK | wxICON_NONE);
    box.ShowModal();
}

bool CDialogFrontEnd::AskPassword(const PasswordRequest& request, std::string& password)
{
    CPassword dialog(&m_dlg);
    dialog.m_nMode = request.twoFields ? 0 : 1;
    dialog.m_strFileLine = request.fileLine;
    dialog.m_strFirstLabel = request.label1;
    dialog.m_strSecondLabel = request.label2;
    const bool accepted = dialog.ShowModal() == wxID_OK;
    password = accepted ? dialog.m_strEntry : std::string();
    return accepted;
}

void CDialogFrontEnd::SetInfo(const std::string& text)
{
    m_dlg.m_strInfo = text;
    m_dlg.UpdateData(false);
}

void CDialogFrontEnd::ShowProgress(bool show)
{
    m_dlg.ProgressBar->Show(show);
}

void CDialogFrontEnd::SetProgress(int position)
{
    if (position < 0) position = 0;
    if (position > 100) position = 100;
    if (m_dlg.ProgressBar->GetValue() != position) m_dlg.ProgressBar->SetValue(position);
}

void CDialogFrontEnd::EnableButtons(bool enable)
{
    for (wxButton* button :
         {m_dlg.AddButton, m_dlg.RemoveButton, m_dlg.DecryptButton, m_dlg.EncryptButton}) {
        button->Enable(enable);
    }
}

void CDialogFrontEnd::StopMethodTimer()
{
    m_dlg.m_timer.Stop();
}

void CDialogFrontEnd::RestartMethodTimer()
{
    m_dlg.m_nPrevSel = 99;
    m_dlg.m_nShownMethod = 99;
    if (!m_dlg.IsEnded()) m_dlg.m_timer.Start(100);
}

void CDialogFrontEnd::SetCurrentMethod(int method)
{
    m_dlg.m_nMethod = method;
}

void CDialogFrontEnd::Pump()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPump < kPumpInterval) return;
    m_lastPump = now;
    wxTheApp->Yield(true);
}

bool CDialogFrontEnd::StopRequested()
{
    // A window that has been closed asks no further passwords.
    return m_dlg.IsEnded();
}

int CDialogFrontEnd::RowCount()
{
    return m_dlg.FileList->GetItemCount();
}

std::string CDialogFrontEnd::RowPath(int row)
{
    return FromWx(m_dlg.FileList->GetItemText(row, 0));
}

void CDialogFrontEnd::DeleteRow(int row)
{
    m_dlg.FileList->DeleteItem(row);
}
