#pragma once
// Shared pieces of the main window tests: a main window whose file chooser and
// desktop opener are scripted, and expectations that answer the window's modal
// dialogs.

#include "GuiTestSupport.h"

#include "app/CLanguageSelection.h"
#include "app/CMorvaneSealerDlg.h"
#include "app/CPassword.h"
#include "i18n/CTranslation.h"
#include "i18n/TextIds.h"
#include "support/FakeRegistry.h"
#include "support/Files.h"
#include "sys/Registry.h"

#include <memory>
#include <string>
#include <vector>

using namespace sealer;

inline const char* kPolicyKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
inline const char* kMarkerKeys[] = {"Software\\Qelvo\\Qelvonbox Kestrel Deck",
                                    "Software\\Qelvo\\Qelvonbox Harrow Panel"};

using testsupport::FakeRegistry;
using testsupport::ReadFile;

// The main window with a scripted file chooser and a recording desktop opener.
class TestMainDlg : public CMorvaneSealerDlg {
public:
    std::vector<std::string> m_filesToAdd;  // what the chooser returns (empty: cancelled)
    int m_nChooserRuns = 0;
    std::vector<std::string> m_opened;  // documents handed to the desktop
    wxRect m_workArea;                  // the screen's work area, when not empty

protected:
    std::vector<std::string> AskFilesToAdd() override
    {
        ++m_nChooserRuns;
        return m_filesToAdd;
    }
    void OpenDocument(const std::string& target) override { m_opened.push_back(target); }
    wxRect WorkArea() const override
    {
        return m_workArea.IsEmpty() ? CMorvaneSealerDlg::WorkArea() : m_workArea;
    }
};

// Answers a message box and checks its text (and, when given, its caption and style bits).
class ExpectMessage : public wxExpectModal<wxMessageDialog> {
public:
    ExpectMessage(int answer, std::string text, std::string caption = {}, long style = 0)
        : wxExpectModal<wxMessageDialog>(answer),
          m_strText(std::move(text)),
          m_strCaption(std::move(caption)),
          m_nStyle(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage().utf8_string(), m_strText);
        if (!m_strCaption.empty()) {
            EXPECT_EQ(dlg->GetCaption().utf8_string(), m_strCaption);
        }
        if (m_nStyle) {
            EXPECT_EQ(dlg->GetMessageDialogStyle() & m_nStyle, m_nStyle);
        }
        return wxExpectModal<wxMessageDialog>::OnInvoked(dlg);
    }

private:
    std::string m_strText;
    std::string m_strCaption;
    long m_nStyle;
};

// Answers a message box whose text must contain every given part.
class ExpectMessageContaining : public wxExpectModal<wxMessageDialog> {
public:
    ExpectMessageContaining(int answer, std::vector<std::string> parts, long style = 0)
        : wxExpectModal<wxMessageDialog>(answer), m_parts(std::move(parts)), m_nStyle(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        const std::string text = dlg->GetMessage().utf8_string();
        for (const auto& part : m_parts) {
            EXPECT_NE(text.find(part), std::string::npos) << text;
        }
        if (m_nStyle) {
            EXPECT_EQ(dlg->GetMessageDialogStyle() & m_nStyle, m_nStyle);
        }
        return wxExpectModal<wxMessageDialog>::OnInvoked(dlg);
    }

private:
    std::vector<std::string> m_parts;
    long m_nStyle;
};

// What a password prompt was asked with.
struct PasswordPrompt {
    int mode = -1;
    std::string fileLine, firstLabel, secondLabel;
};

// Types a password into the prompt and confirms it, with the check box that
// offers it for the batch's other files as `forBatch` says.
class ExpectPassword : public wxExpectModalBase<CPassword, ExpectPassword> {
public:
    ExpectPassword(std::string password, std::shared_ptr<std::vector<PasswordPrompt>> log,
                   bool forBatch = true)
        : m_strPassword(std::move(password)), m_log(std::move(log)), m_bForBatch(forBatch)
    {
    }

protected:
    int OnInvoked(CPassword* dlg) const override
    {
        m_log->push_back(
            {dlg->m_nMode, dlg->m_strFileLine, dlg->m_strFirstLabel, dlg->m_strSecondLabel});
        dlg->m_strEntry = m_strPassword;
        dlg->m_strRepeat = dlg->m_nMode == 1 ? std::string() : m_strPassword;
        dlg->m_bForBatch = m_bForBatch;
        return wxID_OK;
    }

private:
    std::string m_strPassword;
    std::shared_ptr<std::vector<PasswordPrompt>> m_log;
    bool m_bForBatch;
};

// Presses Stop in the password prompt.
class ExpectStop : public wxExpectModalBase<CPassword, ExpectStop> {
protected:
    int OnInvoked(CPassword*) const override { return wxID_CANCEL; }
};

// Chooses a language (by section tag) in the language dialog.
class ExpectLanguage : public wxExpectModalBase<CLanguageSelection, ExpectLanguage> {
public:
    explicit ExpectLanguage(std::string tag, std::shared_ptr<std::string> offered = nullptr)
        : m_strTag(std::move(tag)), m_offered(std::move(offered))
    {
    }

protected:
    int OnInvoked(CLanguageSelection* dlg) const override
    {
        if (m_offered) *m_offered = dlg->m_strLanguage;
        dlg->m_strLanguage = m_strTag;
        return wxID_OK;
    }

private:
    std::string m_strTag;
    std::shared_ptr<std::string> m_offered;
};

// A temporary program directory, a fake registry and one main window.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { m_dir = std::make_unique<TempProgramDir>("[1033]"); }
    void TearDown() override
    {
        m_dlg.reset();
        PumpEvents();
        m_dir.reset();
    }

    // A window, initialised as when the program starts (no question asked).
    TestMainDlg& Start()
    {
        m_dlg = std::make_unique<TestMainDlg>();
        m_dlg->OnInitDialog();
        return *m_dlg;
    }

    // Text of the catalogue that config.ini currently selects.
    std::string Text(int number)
    {
        CTranslation catalogue;
        EXPECT_TRUE(catalogue.Load());
        return catalogue.GetText(number);
    }

    // The question the window asks before it encrypts.
    std::string EncryptQuestion()
    {
        return Text(TextId::EncryptQuestion1) + "\n\n" + Text(TextId::EncryptQuestion2);
    }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_dlg->FileList->GetItemCount(); ++i) {
            rows.push_back(m_dlg->FileList->GetItemText(i).utf8_string());
        }
        return rows;
    }

    std::string Info() { return m_dlg->InfoText->GetLabel().utf8_string(); }

    // Each row's status column, top row first.
    std::vector<std::string> Statuses()
    {
        std::vector<std::string> statuses;
        for (int i = 0; i < m_dlg->FileList->GetItemCount(); ++i)
            statuses.push_back(m_dlg->FileList->Status(i).utf8_string());
        return statuses;
    }

    // The closing summary of a batch that did not do every file.
    std::string Summary(bool encrypting, int done, int kept, int notProcessed = 0)
    {
        auto line = [&](int number, int count) {
            std::string text = Text(number);
            return text.replace(text.find("{count}"), 7, std::to_string(count));
        };
        std::string summary =
            line(encrypting ? TextId::SummaryEncrypted : TextId::SummaryDecrypted, done);
        if (kept > 0) summary += "\n" + line(TextId::SummaryKept, kept);
        if (notProcessed > 0) summary += "\n" + line(TextId::SummaryNotProcessed, notProcessed);
        return summary;
    }

    FakeRegistry m_registry;
    std::unique_ptr<TempProgramDir> m_dir;
    std::unique_ptr<TestMainDlg> m_dlg;
};
