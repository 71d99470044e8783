// File > Verify in the main window: the rows it reads, what each row then
// says, and the one summary at the end; no file is written, no row leaves.

#include "main_window_support.h"

#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "support/Files.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

std::string Sample(const std::string& relative)
{
    return ReadFile(std::string(SEALER_TEST_DATA_DIR) + "/" + relative);
}

class MainVerifyTest : public MainWindowTest {
protected:
    // Chooses File > Verify and lets events through until the batch it
    // started has ended (its prompts and messages are answered meanwhile).
    void Verify()
    {
        wxCommandEvent choose(wxEVT_MENU, MainId::CmdVerify);
        m_dlg->ProcessWindowEvent(choose);
        EXPECT_TRUE(WaitFor([&] { return !m_dlg->IsBatchRunning(); }, std::chrono::seconds(60)))
            << "the batch did not end";
    }

    // A file in a folder of the test's own, beside the program's.
    std::string Add(const std::string& name, const std::string& content)
    {
        const fs::path folder = fs::path(m_dir->Path()) / "files";
        fs::create_directories(folder);
        testsupport::WriteFile(folder / name, content);
        return (folder / name).string();
    }

    std::string Filled(int number, const std::string& name = {}, const std::string& value = {})
    {
        return FillPlaceholders(Text(number), {{name, value}});
    }
};

TEST_F(MainVerifyTest, TheFileMenuOffersVerifyAboveTheLanguage)
{
    TestMainDlg& dlg = Start();
    wxMenu* file = dlg.m_menuBar->GetMenu(0);
    size_t at = 0;
    wxMenuItem* verify = file->FindChildItem(MainId::CmdVerify, &at);
    ASSERT_NE(verify, nullptr);
    ASSERT_GE(file->GetMenuItemCount(), at + 4);
    const wxMenuItemList& items = file->GetMenuItems();
    EXPECT_TRUE(items[at - 1]->IsSeparator());
    EXPECT_EQ(items[at + 1]->GetId(), MainId::CmdUpgradeToSealed);
    EXPECT_TRUE(items[at + 2]->IsSeparator());
    EXPECT_EQ(items[at + 3]->GetId(), MainId::CmdLanguageSelection);
    std::string label = Text(TextId::MenuVerify);
    label.erase(label.find('&'), 1);
    EXPECT_EQ(verify->GetItemLabelText().Trim(false).utf8_string(), label);
}

TEST_F(MainVerifyTest, EachRowSaysWhatWasFoundAndOneSummaryEndsTheBatch)
{
    std::string flipped = Sample("sealed/plain-65537.enc");
    flipped.at(65660) ^= 1;  // in the last chunk, which starts at byte 65,649
    const std::string sealed = Add("sealed.enc", Sample("sealed/plain-1.enc"));
    const std::string damaged = Add("damaged.enc", flipped);
    const std::string xorKey = Add("xor.enc", Sample("containers/y-XorKey-100.enc"));
    const std::string hex = Add("hex.enc", Sample("containers/x-Hex-101.enc"));
    const std::string plain = Add("notes.txt", "plain words, no container");
    const auto before = testsupport::Snapshot(fs::path(m_dir->Path()) / "files");

    TestMainDlg& dlg = Start();
    // Rows, top first: notes.txt, hex, xor, damaged, sealed.
    dlg.InsertFiles({sealed, damaged, xorKey, hex, plain});
    const std::vector<std::string> rows = Rows();
    auto prompts = std::make_shared<std::vector<PasswordPrompt>>();

    // The selected row only: the others are not touched.
    dlg.FileList->Select(3);
    wxTEST_DIALOG(Verify(), ExpectPassword("Sample2024pass", prompts),
                  ExpectMessage(wxID_OK, Filled(TextId::SummaryNotIntact, "count", "1"),
                                Text(TextId::MessageCaption)));
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{
                              "", "", "", Filled(TextId::VerifyDamagedAt, "offset", "65649"), ""}));

    // No row selected: every row. One password for the batch, asked once,
    // as decryption asks it.
    dlg.FileList->Select(3, false);
    prompts->clear();
    const std::string summary = Filled(TextId::SummaryIntact, "count", "1") + "\n" +
                                Filled(TextId::SummaryHeaderChecked, "count", "2") + "\n" +
                                Filled(TextId::SummaryNotIntact, "count", "2");
    wxTEST_DIALOG(Verify(), ExpectPassword("Sample2024pass", prompts),
                  ExpectMessage(wxID_OK, summary, Text(TextId::MessageCaption)));
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{Text(TextId::VerifyNotAContainer),
                                        Filled(TextId::VerifiedHeaderOnly, "method", "Hex"),
                                        Filled(TextId::VerifiedHeader, "method", "XorKey"),
                                        Filled(TextId::VerifyDamagedAt, "offset", "65649"),
                                        Filled(TextId::VerifiedWhole, "method", "Sealed")}));
    ASSERT_EQ(prompts->size(), 1u);
    EXPECT_EQ((*prompts)[0].mode, 1);
    EXPECT_EQ((*prompts)[0].firstLabel, Text(TextId::DecryptPasswordLabel));
    EXPECT_NE((*prompts)[0].fileLine.find("xor.enc"), std::string::npos);
    EXPECT_EQ(Info(), summary);
    EXPECT_TRUE(dlg.m_menuBar->IsEnabled(MainId::CmdVerify));
    EXPECT_TRUE(dlg.DecryptButton->IsEnabled());

    // Nothing was written.
    EXPECT_EQ(testsupport::Snapshot(fs::path(m_dir->Path()) / "files"), before);
}

TEST_F(MainVerifyTest, StopAtThePromptLeavesTheRowsWithoutASummary)
{
    const std::string shift = Add("shift.enc", Sample("containers/y-Shift3-1.enc"));
    const std::string aes = Add("aes.enc", Sample("containers/y-Aes128Cfb-1.enc"));
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({shift, aes});  // aes on top: the prompt comes first
    wxTEST_DIALOG(Verify(), ExpectStop());
    EXPECT_EQ(Rows(), (std::vector<std::string>{aes, shift}));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{Text(TextId::StatusNotProcessed),
                                                    Text(TextId::StatusNotProcessed)}));
}

TEST_F(MainVerifyTest, AnEmptyListIsReported)
{
    Start();
    wxTEST_DIALOG(Verify(), ExpectMessage(wxID_OK, Text(TextId::VerifyEmptyList),
                                          Text(TextId::MessageCaption)));
}

}  // namespace
