// Encrypting and decrypting through the main window's buttons, with the
// question, the password prompts and the closing messages answered.

#include "main_window_support.h"

#include "app/DialogFrontEnd.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "support/Environment.h"

#include <atomic>
#include <filesystem>
#include <thread>

using namespace sealer;

namespace fs = std::filesystem;

class MainBatchTest : public MainWindowTest {
protected:
    // Presses `button` and lets events through until the batch it started
    // has ended (its questions and messages are answered meanwhile).
    void RunBatchFrom(wxButton* button)
    {
        ClickButton(button);
        EXPECT_TRUE(WaitFor([&] { return !m_dlg->IsBatchRunning(); }, std::chrono::seconds(60)))
            << "the batch did not end";
    }

    void ExpectIdle()
    {
        EXPECT_FALSE(m_dlg->ProgressBar->IsShown());
        for (wxButton* b :
             {m_dlg->AddButton, m_dlg->RemoveButton, m_dlg->DecryptButton, m_dlg->EncryptButton}) {
            EXPECT_TRUE(b->IsEnabled());
        }
        // The chosen method's description comes back in place of the
        // batch's last words (the method timer finds the window idle).
        const std::string description =
            Text(TextId::MethodInfos[m_dlg->MethodCombo->GetSelection()]);
        EXPECT_TRUE(WaitFor([&] { return Info() == description; })) << Info();
    }
};

TEST_F(MainBatchTest, EncryptsAndDecryptsTwoFilesThroughTheButtons)
{
    const std::string a = m_dir->MakeFile("alpha.txt", "alpha: the first file's text\n");
    std::string binary(5000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 + 3);
    const std::string b = m_dir->MakeFile("beta.bin", binary);

    TestMainDlg& dlg = Start();
    dlg.OnTimer();
    // A new configuration starts on the recommended method.
    ASSERT_EQ(dlg.MethodCombo->GetSelection(), 6);
    dlg.InsertFiles({a, b});

    // Each file a password of its own: the check box is cleared.
    auto prompts = std::make_shared<std::vector<PasswordPrompt>>();
    wxTEST_DIALOG(
        RunBatchFrom(dlg.EncryptButton),
        ExpectMessage(wxID_YES, EncryptQuestion(), Text(TextId::MessageCaption), wxICON_QUESTION),
        ExpectPassword("Secret123", prompts, false), ExpectPassword("Other456", prompts, false),
        ExpectMessage(wxID_OK, Text(TextId::EncryptDone), Text(TextId::MessageCaption)));

    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    ASSERT_TRUE(fs::exists(a + ".enc"));
    ASSERT_TRUE(fs::exists(b + ".enc"));
    EXPECT_EQ(ReadFile(a + ".enc").substr(0, 26), "Qelvonbox Morvane SealeR y");
    EXPECT_EQ(static_cast<int>(ReadFile(a + ".enc")[29]), 6);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Info(), Text(TextId::EncryptDone));
    ExpectIdle();
    ASSERT_EQ(prompts->size(), 2u);
    for (const auto& prompt : *prompts) {
        EXPECT_NE(prompt.mode, 1);
        EXPECT_EQ(prompt.firstLabel, Text(TextId::EncryptPasswordLabel));
        EXPECT_EQ(prompt.secondLabel, Text(TextId::EncryptPasswordRepeat));
    }
    // The batch works on the top row first: beta was added last.
    EXPECT_NE((*prompts)[0].fileLine.find("beta.bin"), std::string::npos);
    EXPECT_NE((*prompts)[1].fileLine.find("alpha.txt"), std::string::npos);

    // The next tick shows the method description again.
    dlg.OnTimer();
    EXPECT_EQ(Info(), Text(TextId::MethodInfos[6]));

    // Back again; the methods come from the containers, whatever is selected.
    dlg.MethodCombo->SetSelection(0);
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles({a + ".enc", b + ".enc"});
    prompts->clear();
    // beta (top row) was sealed with the first password, alpha with the
    // second: the batch's password does not open alpha, so it is asked for.
    wxTEST_DIALOG(RunBatchFrom(dlg.DecryptButton), ExpectPassword("Secret123", prompts),
                  ExpectPassword("Other456", prompts),
                  ExpectMessage(wxID_OK, Text(TextId::DecryptDone), Text(TextId::MessageCaption)));
    EXPECT_EQ(ReadFile(a), "alpha: the first file's text\n");
    EXPECT_TRUE(ReadFile(b) == binary) << "beta.bin differs after the round trip";
    EXPECT_FALSE(fs::exists(a + ".enc"));
    EXPECT_FALSE(fs::exists(b + ".enc"));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Info(), Text(TextId::DecryptDone));
    ExpectIdle();
    ASSERT_EQ(prompts->size(), 2u);
    for (const auto& prompt : *prompts) {
        EXPECT_EQ(prompt.mode, 1);
        EXPECT_EQ(prompt.secondLabel, "");
    }
    EXPECT_EQ((*prompts)[0].firstLabel, Text(TextId::DecryptPasswordLabel));
    EXPECT_EQ((*prompts)[1].firstLabel, Text(TextId::PasswordBatchFailed));
    EXPECT_NE((*prompts)[1].fileLine.find("alpha.txt"), std::string::npos);
    dlg.OnTimer();
    EXPECT_EQ(dlg.MethodCombo->GetSelection(), 0);
    EXPECT_EQ(Info(), Text(TextId::MethodInfoHex));
}

// Without its translation file or its config.ini the program reports the
// file, then runs in the English texts it carries: a complete window that
// adds a file and encrypts it.
TEST_F(MainBatchTest, WithoutADataFileTheWindowRunsInEnglishAndEncrypts)
{
    CTranslation english;
    english.LoadBuiltInEnglish();
    auto text = [&](int number) { return english.GetText(number); };
    for (const char* missing : {"MorvaneSealertrl.ini", "config.ini"}) {
        SCOPED_TRACE(missing);
        m_dlg.reset();
        m_dir.reset();
        m_dir = std::make_unique<TempProgramDir>("[1031]");
        fs::remove(fs::path(m_dir->Path()) / missing);
        const std::string file = m_dir->MakeFile("plain.txt", "plain text");

        m_dlg = std::make_unique<TestMainDlg>();
        TestMainDlg& dlg = *m_dlg;
        wxTEST_DIALOG(dlg.OnInitDialog(),
                      ExpectMessageContaining(wxID_OK, {missing}, wxICON_ERROR));
        EXPECT_EQ(dlg.AddButton->GetLabel().utf8_string(), text(TextId::AddButton));
        EXPECT_EQ(dlg.GetMenuBar()->GetMenuLabel(0).utf8_string(), text(TextId::MenuFile));
        EXPECT_EQ(dlg.MethodCombo->GetCount(), 7u);
        EXPECT_EQ(dlg.FileList->GetColumnCount(), 2);
        dlg.OnTimer();
        EXPECT_EQ(Info(), text(TextId::MethodInfos[6]));

        dlg.MethodCombo->SetSelection(0);
        dlg.OnMethodSelChange();
        dlg.OnTimer();
        dlg.m_filesToAdd = {file};
        ClickButton(dlg.AddButton);
        EXPECT_EQ(Rows(), (std::vector<std::string>{file}));
        wxTEST_DIALOG(
            RunBatchFrom(dlg.EncryptButton),
            ExpectMessage(wxID_YES,
                          text(TextId::EncryptQuestion1) + "\n\n" + text(TextId::EncryptQuestion2),
                          text(TextId::MessageCaption)),
            ExpectMessage(wxID_OK, text(TextId::EncryptDone), text(TextId::MessageCaption)));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadFile(file + ".enc").substr(0, 24), "Qelvonbox Morvane SealeR");
        EXPECT_TRUE(Rows().empty());
    }
}

// The window is idle again the moment the message has been read: the real
// method timer, running meanwhile, has nothing left to change.
TEST_F(MainBatchTest, EmptyListIsReportedAndNothingStops)
{
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(2);
    dlg.OnMethodSelChange();
    dlg.Show();
    for (auto [button, message] : {std::pair{dlg.EncryptButton, TextId::EncryptEmptyList},
                                   {dlg.DecryptButton, TextId::DecryptEmptyList}}) {
        SCOPED_TRACE(message);
        wxTEST_DIALOG(RunBatchFrom(button),
                      ExpectMessage(wxID_OK, Text(message), Text(TextId::MessageCaption)));
        EXPECT_EQ(Info(), Text(TextId::MethodInfoShift9));
        EXPECT_EQ(dlg.MethodCombo->GetSelection(), 2);
        EXPECT_FALSE(dlg.ProgressBar->IsShown());
        for (wxButton* b : {dlg.AddButton, dlg.RemoveButton, dlg.DecryptButton, dlg.EncryptButton})
            EXPECT_TRUE(b->IsEnabled());
        EXPECT_TRUE(dlg.GetMenuBar()->IsEnabled(MainId::CmdLanguageSelection));
    }
}

TEST_F(MainBatchTest, NoToTheQuestionTouchesNothing)
{
    const std::string a = m_dir->MakeFile("keep.txt", "keep me");
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({a});
    wxTEST_DIALOG(RunBatchFrom(dlg.EncryptButton), ExpectMessage(wxID_NO, EncryptQuestion()));
    EXPECT_EQ(ReadFile(a), "keep me");
    EXPECT_FALSE(fs::exists(a + ".enc"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{a}));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{""}));
    ExpectIdle();
}

// A mixed decryption: the files done leave the list, the others stay with
// their reasons, and one summary ends the batch instead of a box a file.
TEST_F(MainBatchTest, FilesKeptStayInTheListWithTheirReasonsAndOneSummary)
{
    const std::string a = m_dir->MakeFile("secret.txt", "the secret");
    const std::string b = m_dir->MakeFile("other.txt", "the other secret");
    const std::string plain = m_dir->MakeFile("plain.txt", "just text, not a container");
    const std::string folder = m_dir->Path() + "/folder.enc";
    fs::create_directory(folder);
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(3);  // XorKey
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles({a, b});
    auto prompts = std::make_shared<std::vector<PasswordPrompt>>();
    // b (the top row) gets one password, a another.
    wxTEST_DIALOG(RunBatchFrom(dlg.EncryptButton), ExpectMessage(wxID_YES, EncryptQuestion()),
                  ExpectPassword("RightOne1", prompts, false),
                  ExpectPassword("OtherOne3", prompts, false),
                  ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));
    ASSERT_TRUE(fs::exists(a + ".enc"));
    const std::string container = ReadFile(a + ".enc");

    // Rows, top first: folder, the container of b, plain, the container of a.
    dlg.InsertFiles({a + ".enc", plain, b + ".enc", folder});
    prompts->clear();
    wxTEST_DIALOG(RunBatchFrom(dlg.DecryptButton), ExpectPassword("RightOne1", prompts),
                  ExpectPassword("WrongOne2", prompts),
                  ExpectMessage(wxID_OK, Summary(false, 1, 3)));
    EXPECT_EQ(ReadFile(a + ".enc"), container);
    EXPECT_EQ(ReadFile(plain), "just text, not a container");
    EXPECT_EQ(ReadFile(b), "the other secret");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(Rows(), (std::vector<std::string>{folder, plain, a + ".enc"}));
    std::string directory = Text(TextId::RowNotRegular);
    directory.replace(directory.find("{kind}"), 6, Text(TextId::KindDirectory));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{directory, Text(TextId::RowNotAContainer),
                                                    Text(TextId::RowPasswordRejected)}));
    EXPECT_EQ(Info(), Summary(false, 1, 3));
    ExpectIdle();
}

// A decrypted container that no trash takes stays where it was and in the
// list, with a message that says so and why; no closing message claims
// success.
TEST_F(MainBatchTest, AContainerNoTrashTakesStaysInTheList)
{
    const std::string a = m_dir->MakeFile("report.txt", "figures");
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(1);  // Shift3: no password
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles({a});
    wxTEST_DIALOG(RunBatchFrom(dlg.EncryptButton), ExpectMessage(wxID_YES, EncryptQuestion()),
                  ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));
    const std::string container = ReadFile(a + ".enc");

    const std::string dataHome = m_dir->Path() + "/data-home";
    fs::create_directories(dataHome);
    testsupport::WriteFile(dataHome + "/Trash", "a file where the trash should be");
    testsupport::EnvScope trash{"XDG_DATA_HOME", dataHome.c_str()};
    dlg.InsertFiles({a + ".enc"});
    wxTEST_DIALOG(RunBatchFrom(dlg.DecryptButton), ExpectMessage(wxID_OK, Summary(false, 0, 1)));
    EXPECT_EQ(ReadFile(a), "figures");
    EXPECT_EQ(ReadFile(a + ".enc"), container);
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{FillPlaceholders(Text(TextId::RowTrashUnavailable),
                                                         {{"reason", "Not a directory"}})}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{a + ".enc"}));
    ExpectIdle();
}

// The batch works with what the window gave it when it began (a copy of the
// catalogue among it), never with the window's own: a language chosen
// meanwhile is for the next batch.
TEST_F(MainBatchTest, TheBatchKeepsTheLanguageItBeganIn)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/k/0"});
    const std::string english = Text(TextId::StatusEncrypted);
    DialogFrontEnd ui(dlg);
    wxTEST_DIALOG(dlg.OnLanguageSelection(), ExpectLanguage("[1031]"));
    ASSERT_NE(Text(TextId::StatusEncrypted), english);
    ASSERT_EQ(dlg.AddButton->GetLabel().utf8_string(), Text(TextId::AddButton));
    ui.BatchStarted(BatchKind::Encrypt);
    ui.FileStarted(0, BatchKind::Encrypt);
    ui.FileFinished(0, FileOutcome::Done);
    PumpEvents();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{english}));
}

TEST_F(MainBatchTest, FrontEndDrivesTheWindowsControls)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/f/2", "/f/1", "/f/0"});
    DialogFrontEnd ui(dlg);
    EXPECT_EQ(ui.Files(), (std::vector<std::string>{"/f/0", "/f/1", "/f/2"}));

    // The window's part of each call runs once the window thread lets events through.
    ui.BatchStarted(BatchKind::Encrypt);
    PumpEvents();
    EXPECT_TRUE(dlg.ProgressBar->IsShown());
    for (wxButton* b : {dlg.AddButton, dlg.RemoveButton, dlg.DecryptButton, dlg.EncryptButton}) {
        EXPECT_FALSE(b->IsEnabled());
    }
    EXPECT_FALSE(dlg.GetMenuBar()->IsEnabled(MainId::CmdLanguageSelection));
    EXPECT_TRUE(dlg.MethodCombo->IsEnabled());
    for (auto [given, shown] : {std::pair{0, 0}, {50, 50}, {100, 100}, {130, 100}, {-4, 0}}) {
        ui.SetProgress(BatchPhase::Transforming, given);
        PumpEvents();
        EXPECT_EQ(dlg.ProgressBar->GetValue(), shown) << given;
    }

    // Under the file's name: what the work is busy with, and how far it has come.
    const std::string waiting = Text(TextId::PleaseWait);
    const struct {
        BatchKind kind;
        BatchPhase phase;
        int percent;
        int fileText, phaseText;
    } steps[] = {
        {BatchKind::Encrypt, BatchPhase::Transforming, 40, TextId::EncryptingFile,
         TextId::PhaseEncrypting},
        {BatchKind::Encrypt, BatchPhase::Checking, 90, TextId::EncryptingFile,
         TextId::PhaseChecking},
        {BatchKind::Decrypt, BatchPhase::Transforming, 7, TextId::DecryptingFile,
         TextId::PhaseDecrypting},
    };
    for (const auto& step : steps) {
        ui.FileStarted(1, step.kind);
        PumpEvents();
        EXPECT_EQ(Info(), Text(step.fileText) + "\n/f/1\n\n" + waiting);
        ui.SetProgress(step.phase, step.percent);
        PumpEvents();
        EXPECT_EQ(Info(), Text(step.fileText) + "\n/f/1\n\n" + Text(step.phaseText) + ": " +
                              std::to_string(step.percent) + "%");
    }
    // While the batch speaks, the method timer leaves its words alone.
    const std::string said = Info();
    wxMilliSleep(250);
    PumpEvents();
    EXPECT_EQ(Info(), said);
    // A container's own method is the batch's business: the window keeps
    // the user's choice and the batch's words.
    const int chosen = dlg.MethodCombo->GetSelection();
    ui.SetCurrentMethod(chosen == 2 ? 3 : 2);
    PumpEvents();
    EXPECT_EQ(dlg.MethodCombo->GetSelection(), chosen);
    EXPECT_EQ(Info(), said);

    // Each row shows how its entry stands, found by its key whatever came
    // or went meanwhile; the rows done leave the list when the batch ends.
    dlg.InsertFiles({"/g/new"});
    ui.FileFinished(0, FileOutcome::Skipped);  // stopped at its prompt
    ui.FileStarted(1, BatchKind::Encrypt);
    ui.FileFinished(1, FileOutcome::Done);
    PumpEvents();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/g/new", "/f/0", "/f/1", "/f/2"}));
    EXPECT_EQ(Statuses()[2], Text(TextId::StatusEncrypted));
    dlg.FileList->DeleteItem(0);
    BatchReport kept;
    kept.code = ReportCode::InUse;
    kept.file = "/f/2";
    ui.FileStarted(2, BatchKind::Encrypt);
    ui.Report(kept);
    ui.FileFinished(2, FileOutcome::Reported);
    PumpEvents();
    EXPECT_EQ(Statuses()[2], Text(TextId::RowInUse));

    ui.BatchEnded(BatchKind::Encrypt);
    PumpEvents();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/f/0", "/f/2"}));
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{Text(TextId::StatusNotProcessed), Text(TextId::RowInUse)}));
    EXPECT_EQ(Info(), Summary(true, 1, 1, 1));
    EXPECT_EQ(ui.SummaryToShow(), Summary(true, 1, 1, 1));
    EXPECT_TRUE(dlg.GetMenuBar()->IsEnabled(MainId::CmdLanguageSelection));
    ExpectIdle();

    // Once the window asks the batch to stop, nothing more reaches it: no
    // question, no prompt, no message (an unexpected dialog fails the test).
    EXPECT_FALSE(ui.StopRequested());
    ui.RequestStop();
    EXPECT_TRUE(ui.StopRequested());
    EXPECT_FALSE(ui.ConfirmEncrypt());
    std::string password = "left over";
    bool forBatch = true;
    EXPECT_FALSE(ui.AskPassword({BatchKind::Decrypt, "/f/0"}, password, forBatch));
    EXPECT_EQ(password, "");
    EXPECT_FALSE(forBatch);
    BatchReport done;
    done.code = ReportCode::EncryptDone;
    ui.Report(done);
    ui.FileFinished(0, FileOutcome::Done);
    PumpEvents();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"/f/0", "/f/2"}));
}

// Stop at a prompt ends the batch without a box, unless the batch had kept a
// file before: then its summary is shown, the rows after the stop not processed.
TEST_F(MainBatchTest, AStoppedBatchIsSummedUpOnlyWhenItKeptAFile)
{
    for (const bool keptBefore : {false, true}) {
        SCOPED_TRACE(keptBefore);
        m_dlg.reset();
        TestMainDlg& dlg = Start();
        dlg.InsertFiles({"/s/2", "/s/1", "/s/0"});
        DialogFrontEnd ui(dlg);
        ui.BatchStarted(BatchKind::Decrypt);
        size_t next = 0;
        if (keptBefore) {
            BatchReport kept;
            kept.code = ReportCode::NotAContainer;
            kept.file = "/s/0";
            ui.FileStarted(next, BatchKind::Decrypt);
            ui.Report(kept);
            ui.FileFinished(next++, FileOutcome::Reported);
        }
        ui.FileStarted(next, BatchKind::Decrypt);
        // The prompt is asked from a thread of its own, as the batch asks it.
        std::atomic<int> answer{-1};
        wxTEST_DIALOG(
            {
                std::thread batch([&] {
                    std::string password;
                    bool forBatch = true;
                    answer = ui.AskPassword({BatchKind::Decrypt, "/s/x"}, password, forBatch);
                });
                EXPECT_TRUE(WaitFor([&] { return answer >= 0; }));
                batch.join();
            },
            ExpectStop());
        EXPECT_EQ(answer, 0);
        ui.FileFinished(next, FileOutcome::Skipped);
        ui.BatchEnded(BatchKind::Decrypt);
        PumpEvents();
        const int notProcessed = keptBefore ? 2 : 3;
        EXPECT_EQ(ui.SummaryToShow(), keptBefore ? Summary(false, 0, 1, notProcessed) : "");
        EXPECT_EQ(Info(), Summary(false, 0, keptBefore ? 1 : 0, notProcessed));
        EXPECT_EQ(Rows().size(), 3u);
        EXPECT_EQ(Statuses().back(), Text(TextId::StatusNotProcessed));
    }
}

// A file of the new file's name is replaced only when the user says Yes; No
// keeps both files and the row.
TEST_F(MainBatchTest, AnExistingFileOfTheNewNameIsReplacedOnlyOnYes)
{
    const std::string a = m_dir->MakeFile("report.txt", "the report");
    const std::string older = m_dir->MakeFile("report.txt.enc", "an older container");
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(0);  // Hex
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles({a});
    const std::string question = older + "\n\n" + Text(TextId::ConfirmReplace);
    wxTEST_DIALOG(RunBatchFrom(dlg.EncryptButton), ExpectMessage(wxID_YES, EncryptQuestion()),
                  ExpectMessage(wxID_NO, question, Text(TextId::MessageCaption), wxICON_QUESTION),
                  ExpectMessage(wxID_OK, Summary(true, 0, 1)));
    EXPECT_EQ(ReadFile(a), "the report");
    EXPECT_EQ(ReadFile(older), "an older container");
    EXPECT_EQ(Rows(), std::vector<std::string>{a});
    EXPECT_EQ(Statuses(), std::vector<std::string>{FillPlaceholders(Text(TextId::StatusNotReplaced),
                                                                    {{"target", older}})});
    ExpectIdle();

    wxTEST_DIALOG(RunBatchFrom(dlg.EncryptButton), ExpectMessage(wxID_YES, EncryptQuestion()),
                  ExpectMessage(wxID_YES, question, Text(TextId::MessageCaption), wxICON_QUESTION),
                  ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(ReadFile(older).substr(0, 30),
              std::string("Qelvonbox Morvane SealeR y") + std::string(3, '\0') + '\0');
    EXPECT_TRUE(Rows().empty());
}

// A name that is no UTF-8 is shown escaped and processed exactly: through the
// list, the batch and the file layer, and back.
TEST_F(MainBatchTest, ANameThatIsNoUtf8TravelsByteForByte)
{
    const std::string name = std::string("caf\xE9-") + '\xFF' + ".txt";  // Latin-1, not UTF-8
    const std::string file = m_dir->MakeFile(name, "bytes");
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(1);  // Shift3
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.m_filesToAdd = {file};
    ClickButton(dlg.AddButton);
    ASSERT_EQ(dlg.FileList->GetItemCount(), 1);
    EXPECT_NE(dlg.FileList->GetItemText(0).utf8_string().find("caf\\xE9-\\xFF.txt"),
              std::string::npos);
    EXPECT_EQ(dlg.FileList->PathBytes(0), file);

    wxTEST_DIALOG(RunBatchFrom(dlg.EncryptButton), ExpectMessage(wxID_YES, EncryptQuestion()),
                  ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(fs::exists(file + ".enc"));

    dlg.m_filesToAdd = {file + ".enc"};
    ClickButton(dlg.AddButton);
    wxTEST_DIALOG(RunBatchFrom(dlg.DecryptButton),
                  ExpectMessage(wxID_OK, Text(TextId::DecryptDone)));
    EXPECT_EQ(ReadFile(file), "bytes");
    EXPECT_TRUE(Rows().empty());
}

// File > Upgrade to Sealed works on the selected rows: the new password is
// asked once, typed twice; the upgraded row leaves the list, the other stays
// as it was.
TEST_F(MainBatchTest, UpgradeToSealedWorksOnTheSelectedRows)
{
    const std::string a = m_dir->MakeFile("one.txt", "the first file");
    const std::string b = m_dir->MakeFile("two.txt", "the second file");
    TestMainDlg& dlg = Start();
    dlg.MethodCombo->SetSelection(1);  // Shift3: no password
    dlg.OnMethodSelChange();
    dlg.OnTimer();
    dlg.InsertFiles({a, b});
    wxTEST_DIALOG(RunBatchFrom(dlg.EncryptButton), ExpectMessage(wxID_YES, EncryptQuestion()),
                  ExpectMessage(wxID_OK, Text(TextId::EncryptDone)));
    const std::string second = ReadFile(b + ".enc");

    dlg.InsertFiles({a + ".enc", b + ".enc"});
    ASSERT_EQ(Rows(), (std::vector<std::string>{b + ".enc", a + ".enc"}));
    dlg.FileList->Select(1);  // one.txt.enc only
    auto prompts = std::make_shared<std::vector<PasswordPrompt>>();
    wxTEST_DIALOG(
        {
            wxCommandEvent command(wxEVT_MENU, MainId::CmdUpgradeToSealed);
            dlg.GetEventHandler()->ProcessEvent(command);
            EXPECT_TRUE(
                WaitFor([&] { return !m_dlg->IsBatchRunning(); }, std::chrono::seconds(60)));
        },
        ExpectPassword("NewSeal77", prompts),
        ExpectMessage(wxID_OK, Text(TextId::ResealDone), Text(TextId::MessageCaption)));

    ASSERT_EQ(prompts->size(), 1u);
    EXPECT_EQ((*prompts)[0].mode, 0);
    EXPECT_EQ((*prompts)[0].firstLabel, Text(TextId::ResealPasswordLabel));
    EXPECT_EQ((*prompts)[0].secondLabel, Text(TextId::EncryptPasswordRepeat));
    EXPECT_NE((*prompts)[0].fileLine.find("one.txt.enc"), std::string::npos);
    EXPECT_EQ(static_cast<int>(ReadFile(a + ".enc")[29]), 6);  // Sealed now
    EXPECT_EQ(ReadFile(b + ".enc"), second);
    EXPECT_EQ(Rows(), (std::vector<std::string>{b + ".enc"}));
    EXPECT_TRUE(dlg.GetMenuBar()->IsEnabled(MainId::CmdUpgradeToSealed));
    ExpectIdle();
}
