// Whole folders in the main window: File > Add Folder and folders dropped on
// the list, the question with the files' count and size, and decryption of
// a folder's rows.

#include "main_window_support.h"

#include "i18n/ReportText.h"
#include "i18n/SizeText.h"
#include "i18n/TextIds.h"
#include "support/TempDir.h"

#include <wx/dnd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

class TestFolderDlg : public TestMainDlg {
public:
    std::string m_folderToAdd;  // what the folder chooser returns (empty: cancelled)

protected:
    std::string AskFolderToAdd() override { return m_folderToAdd; }
};

class MainFolderTest : public MainWindowTest {
protected:
    TestFolderDlg& StartFolders()
    {
        m_dlg = std::make_unique<TestFolderDlg>();
        m_dlg->OnInitDialog();
        return static_cast<TestFolderDlg&>(*m_dlg);
    }

    std::string Fill(int number,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> values)
    {
        return FillPlaceholders(Text(number), values);
    }
    TextLookup Lookup()
    {
        return [this](int number) { return Text(number); };
    }
    std::string Found(const std::string& folder, uint64_t count, uint64_t size)
    {
        return Fill(TextId::FolderFound, {{"folder", folder},
                                          {"count", CountText(count, Lookup())},
                                          {"size", SizeText(size, Lookup())}});
    }

    bool Drop(const std::vector<std::string>& paths)
    {
        auto* target = dynamic_cast<wxFileDropTarget*>(m_dlg->FileList->GetDropTarget());
        wxArrayString names;
        for (const auto& path : paths) names.Add(wxString::FromUTF8(path));
        return target->OnDropFiles(5, 5, names);
    }

    testsupport::TempDir m_files;
};

// 1,000 files in ten folders of ten subfolders each, with a link and one of
// the program's own hidden work files beside them: one question with their
// count and size, then one row for each, in the folder's order.
TEST_F(MainFolderTest, ADroppedFolderOfAThousandFilesBecomesRowsAfterOneQuestion)
{
    const fs::path tree = m_files.Path() / "tree";
    std::vector<std::string> expected;
    uint64_t size = 0;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const fs::path file = tree / ("d" + std::to_string(a)) / ("s" + std::to_string(b)) /
                                      ("f" + std::to_string(c));
                fs::create_directories(file.parent_path());
                const std::string content(static_cast<size_t>(c * 100 + b), 'x');
                testsupport::WriteFile(file, content);
                size += content.size();
                expected.push_back(file.string());
            }
    testsupport::WriteFile(tree / ".sealer-Ab3dEfGh9J.tmp", "work file");
    fs::create_symlink(m_files.Path(), tree / "d5" / "link");
    const std::string loose = m_files.File("loose");
    testsupport::WriteFile(loose, "loose");

    TestFolderDlg& dlg = StartFolders();
    dlg.InsertFiles({"/data/old"});
    const std::string question = Found(tree.string(), 1000, size) + "\n" +
                                 Fill(TextId::FolderLeftOut, {{"count", "2"}}) + "\n\n" +
                                 Text(TextId::FolderAddQuestion);
    wxTEST_DIALOG(
        {
            EXPECT_TRUE(Drop({tree.string(), loose}));
            // The walk runs on its own: the list commands wait for it, and
            // the window says what it is doing.
            EXPECT_TRUE(dlg.IsWalkingFolders());
            EXPECT_FALSE(dlg.AddButton->IsEnabled());
            EXPECT_FALSE(dlg.EncryptButton->IsEnabled());
            EXPECT_EQ(Info(), Fill(TextId::FolderSearching, {{"folder", tree.string()}}));
            EXPECT_FALSE(Drop({loose}));
            EXPECT_TRUE(WaitFor([&] { return dlg.FileList->GetItemCount() == 1002; },
                                std::chrono::seconds(30)));
        },
        ExpectMessage(wxID_YES, question, Text(TextId::MessageCaption), wxICON_QUESTION));

    expected.push_back(loose);
    expected.push_back("/data/old");
    EXPECT_EQ(Rows(), expected);
    EXPECT_FALSE(dlg.IsWalkingFolders());
    EXPECT_TRUE(dlg.AddButton->IsEnabled());
    EXPECT_TRUE(dlg.EncryptButton->IsEnabled());
}

TEST_F(MainFolderTest, AnswersAndFoldersThatAddNothing)
{
    fs::create_directories(m_files.Path() / "full" / "sub");
    testsupport::WriteFile(m_files.Path() / "full" / "sub" / "one", "12345");
    fs::create_directories(m_files.Path() / "empty" / "sub");
    const std::string full = m_files.File("full");
    const std::string empty = m_files.File("empty");

    TestFolderDlg& dlg = StartFolders();
    // No: the list stays as it is.
    dlg.m_folderToAdd = full;
    wxTEST_DIALOG(
        {
            dlg.OnAddFolder();
            EXPECT_TRUE(WaitFor([&] { return !dlg.IsWalkingFolders(); }));
        },
        ExpectMessage(wxID_NO, Found(full, 1, 5) + "\n\n" + Text(TextId::FolderAddQuestion)));
    EXPECT_TRUE(Rows().empty());

    // A folder without files says so, and asks nothing.
    dlg.m_folderToAdd = empty;
    wxTEST_DIALOG(
        {
            dlg.OnAddFolder();
            EXPECT_TRUE(WaitFor([&] { return !dlg.IsWalkingFolders(); }));
        },
        ExpectMessage(
            wxID_OK, Found(empty, 0, 0) + "\n" + Fill(TextId::FolderNoFiles, {{"folder", empty}})));
    EXPECT_TRUE(Rows().empty());

    // The chooser cancelled: no walk, no question.
    dlg.m_folderToAdd.clear();
    dlg.OnAddFolder();
    EXPECT_FALSE(dlg.IsWalkingFolders());

    // More files than the list takes: said so, nothing added. Two folders
    // count together.
    dlg.m_maxFolderFiles = 1;
    for (const std::vector<std::string>& dropped :
         {std::vector<std::string>{full, full}, std::vector<std::string>{empty, full, full}}) {
        wxTEST_DIALOG(
            {
                EXPECT_TRUE(Drop(dropped));
                EXPECT_TRUE(WaitFor([&] { return !dlg.IsWalkingFolders(); }));
            },
            ExpectMessage(wxID_OK, Fill(TextId::FolderTooMany, {{"folder", full}, {"max", "1"}})));
    }
    EXPECT_TRUE(Rows().empty());
    dlg.m_maxFolderFiles = 100000;

    // Yes through the menu command.
    dlg.m_folderToAdd = full;
    wxTEST_DIALOG(
        {
            wxCommandEvent command(wxEVT_MENU, MainId::CmdAddFolder);
            dlg.ProcessWindowEvent(command);
            EXPECT_TRUE(WaitFor([&] { return dlg.FileList->GetItemCount() == 1; }));
        },
        ExpectMessage(wxID_YES, Found(full, 1, 5) + "\n\n" + Text(TextId::FolderAddQuestion)));
    EXPECT_EQ(Rows(), std::vector<std::string>{m_files.File("full/sub/one")});
}

// Decrypting a folder's rows takes the containers among them and leaves the
// other files alone without a word; a file named on its own that is no
// container is still reported.
TEST_F(MainFolderTest, DecryptionTakesOnlyTheContainersOfAFolder)
{
    const fs::path folder = m_files.Path() / "mixed";
    fs::create_directories(folder / "sub");
    const fs::path samples = SEALER_TEST_DATA_DIR "/containers";
    fs::copy_file(samples / "x-Hex-100.enc", folder / "sub" / "report.enc");
    testsupport::WriteFile(folder / "notes.txt", "plain notes");
    const std::string named = m_files.File("named.txt");
    testsupport::WriteFile(named, "named on its own");

    TestFolderDlg& dlg = StartFolders();
    dlg.InsertFiles({named});
    wxTEST_DIALOG(
        {
            EXPECT_TRUE(Drop({folder.string()}));
            EXPECT_TRUE(WaitFor([&] { return dlg.FileList->GetItemCount() == 3; }));
        },
        ExpectMessageContaining(wxID_YES, {Text(TextId::FolderAddQuestion)}));

    wxTEST_DIALOG(
        {
            ClickButton(dlg.DecryptButton);
            EXPECT_TRUE(WaitFor([&] { return !dlg.IsBatchRunning(); }, std::chrono::seconds(60)));
        },
        ExpectMessage(wxID_OK, Summary(false, 1, 1)));

    EXPECT_EQ(ReadFile((folder / "sub" / "report").string()),
              ReadFile((samples / "plain-100").string()));
    EXPECT_FALSE(fs::exists(folder / "sub" / "report.enc"));
    EXPECT_EQ(ReadFile((folder / "notes.txt").string()), "plain notes");
    // The folder's plain file keeps its row without a status; the file named
    // on its own has its reason.
    EXPECT_EQ(Rows(), (std::vector<std::string>{(folder / "notes.txt").string(), named}));
    const std::vector<std::string> statuses = Statuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "");
    EXPECT_NE(statuses[1], "");
}

// Encrypting a folder's rows leaves the containers among them as they are
// (a run started again never encrypts a file twice); their rows stay
// without a status.
TEST_F(MainFolderTest, EncryptionLeavesTheContainersOfAFolder)
{
    const fs::path folder = m_files.Path() / "mixed";
    fs::create_directories(folder / "sub");
    const fs::path samples = SEALER_TEST_DATA_DIR "/containers";
    fs::copy_file(samples / "x-Hex-100.enc", folder / "sub" / "report.enc");
    testsupport::WriteFile(folder / "notes.txt", "plain notes");
    auto prompts = std::make_shared<std::vector<PasswordPrompt>>();

    TestFolderDlg& dlg = StartFolders();
    wxTEST_DIALOG(
        {
            EXPECT_TRUE(Drop({folder.string()}));
            EXPECT_TRUE(WaitFor([&] { return dlg.FileList->GetItemCount() == 2; }));
        },
        ExpectMessageContaining(wxID_YES, {Text(TextId::FolderAddQuestion)}));

    wxTEST_DIALOG(
        {
            ClickButton(dlg.EncryptButton);
            EXPECT_TRUE(WaitFor([&] { return !dlg.IsBatchRunning(); }, std::chrono::seconds(60)));
        },
        ExpectMessage(wxID_YES, EncryptQuestion(), Text(TextId::MessageCaption), wxICON_QUESTION),
        ExpectPassword("Secret123", prompts),
        ExpectMessage(wxID_OK, Text(TextId::EncryptDone), Text(TextId::MessageCaption)));

    EXPECT_EQ(prompts->size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt.enc"));
    EXPECT_EQ(ReadFile((folder / "sub" / "report.enc").string()),
              ReadFile((samples / "x-Hex-100.enc").string()));
    EXPECT_FALSE(fs::exists(folder / "sub" / "report.enc.enc"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{(folder / "sub" / "report.enc").string()}));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{""}));
}

}  // namespace
