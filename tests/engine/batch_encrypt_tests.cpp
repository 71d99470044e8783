// The Encrypt batch driven through a scripted front end on real files.

#include "batch_support.h"

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace batchtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::string kPassword = "Secret42";

class EncryptBatch : public ::testing::Test {
protected:
    ScratchDir dir;
    ScriptedFrontEnd ui;

    std::string AddFile(const std::string& name, const std::string& content)
    {
        const std::string path = dir.Path(name);
        WriteFile(path, content);
        ui.rows.push_back(path);
        return path;
    }

    BatchOutcome Run(CipherMethod method, FileLayer* files = nullptr)
    {
        BatchOptions options;
        options.files = files;
        return RunEncryptBatch(ui, method, options);
    }

    // Decrypts `container` in a batch of its own and returns the plain file's content.
    std::string DecryptBack(const std::string& container, const std::string& password = kPassword)
    {
        ScriptedFrontEnd back;
        back.rows = {container};
        back.passwords = {password};
        const BatchOutcome outcome = RunDecryptBatch(back);
        EXPECT_EQ(outcome.done, 1);
        return ReadFile(container.substr(0, container.size() - 4));
    }
};

TEST_F(EncryptBatch, EmptyListOnlySaysSoAndLeavesTheTimerRunning)
{
    const BatchOutcome outcome = Run(CipherMethod::Aes128Cfb);
    EXPECT_THAT(ui.events, ElementsAre("Tell:T165"));
    EXPECT_EQ(outcome.done, 0);
}

TEST_F(EncryptBatch, NoTouchesNothingAndReturnsToIdle)
{
    const std::string path = AddFile("a.txt", "hello");
    ui.answerYes = false;
    Run(CipherMethod::Shift3);
    EXPECT_THAT(ui.events, ElementsAre("StopTimer", "Ask:T170\n\nT172", "Info:T186", "Enable", "RestartTimer"));
    EXPECT_EQ(ReadFile(path), "hello");
    EXPECT_FALSE(fs::exists(path + ".enc"));
    EXPECT_EQ(ui.rows.size(), 1u);
}

TEST_F(EncryptBatch, OneFileGoesThroughEveryStepInOrder)
{
    const std::string path = AddFile("a.txt", Pattern(2500));
    const std::string shown = ShortPathForTest(path);
    const BatchOutcome outcome = Run(CipherMethod::Shift3);
    EXPECT_THAT(ui.events,
                ElementsAre("StopTimer", "Ask:T170\n\nT172", "ShowProgress", "Disable",
                            "Info:T176\n" + shown + "\n\nT178", "Progress:0", "Progress:50", "Progress:100",
                            "DeleteRow:0", "Tell:T186", "HideProgress", "Info:T186", "Enable", "RestartTimer"));
    EXPECT_EQ(outcome.done, 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path + ".enc"), 2530u);
}

TEST_F(EncryptBatch, LongPathIsShownShortened)
{
    const std::string path = AddFile(std::string(60, 'n') + ".txt", "x");
    ui.passwords = {kPassword};
    Run(CipherMethod::XorKey);
    const std::string shown = path.substr(0, 20) + " ... " + path.substr(path.size() - 24);
    EXPECT_EQ(ui.Only("Info:").front(), "T176\n" + shown + "\n\nT178");
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].fileLine, shown);
}

TEST_F(EncryptBatch, ThreeFilesThreePromptsListEmptyAfterwards)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) paths.push_back(AddFile("f" + std::to_string(i), Pattern(1000 + i * 777, i)));
    ui.passwords = {std::string("abcdef"), std::string("Password2"), std::string("x1y2z3w4")};
    const BatchOutcome outcome = Run(CipherMethod::Aes128Cfb);
    EXPECT_EQ(outcome.done, 3);
    EXPECT_TRUE(ui.rows.empty());
    ASSERT_EQ(ui.requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(ui.requests[i].twoFields);
        EXPECT_EQ(ui.requests[i].fileLine, ShortPathForTest(paths[i]));
        EXPECT_EQ(ui.requests[i].label1, "T180");
        EXPECT_EQ(ui.requests[i].label2, "T182");
        EXPECT_FALSE(fs::exists(paths[i]));
    }
    const char* passwords[] = {"abcdef", "Password2", "x1y2z3w4"};
    for (size_t i = 0; i < 3; ++i) {
        const std::string container = ReadFile(paths[i] + ".enc");
        const PasswordDigest digest = ComputePasswordDigest(passwords[i]);
        EXPECT_EQ(static_cast<uint8_t>(container[26]), digest.digestA);
        EXPECT_EQ(static_cast<uint8_t>(container[27]), digest.digestB);
        EXPECT_EQ(static_cast<uint8_t>(container[28]), std::string(passwords[i]).size());
        EXPECT_EQ(static_cast<uint8_t>(container[29]), 5);
        EXPECT_EQ(DecryptBack(paths[i] + ".enc", passwords[i]), Pattern(1000 + i * 777, i));
    }
}

TEST_F(EncryptBatch, MethodsWithoutPasswordAskNothingAndStoreZeros)
{
    for (CipherMethod method : {CipherMethod::Hex, CipherMethod::Shift3, CipherMethod::Shift9}) {
        SCOPED_TRACE(std::string(MethodName(method)));
        const std::string content = Pattern(333, static_cast<unsigned>(method));
        const std::string path = AddFile("m.bin", content);
        ui.events.clear();
        Run(method);
        EXPECT_TRUE(ui.Only("Password").empty());
        const std::string container = ReadFile(path + ".enc");
        ASSERT_GE(container.size(), 30u);
        EXPECT_EQ(container.substr(0, 26), "Qelvonbox Morvane SealeR y");
        EXPECT_EQ(container.substr(26, 3), std::string(3, '\0'));
        EXPECT_EQ(container[29], static_cast<char>(method));
        EXPECT_EQ(container.size(), 30 + (method == CipherMethod::Hex ? 2 : 1) * content.size());
        EXPECT_EQ(DecryptBack(path + ".enc"), content);
    }
}

TEST_F(EncryptBatch, EmptyFileBecomesBareHeaderAndProgressShowsZeroThenHundred)
{
    const std::string path = AddFile("empty", "");
    ui.passwords = {kPassword};
    Run(CipherMethod::XorKey);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path + ".enc"), 30u);
    EXPECT_THAT(ui.Only("Progress:"), ElementsAre("0", "100"));
}

TEST_F(EncryptBatch, ExistingContainerNameIsReplaced)
{
    const std::string path = AddFile("doc", "new content");
    WriteFile(path + ".enc", std::string(5000, 'o'));
    Run(CipherMethod::Shift9);
    EXPECT_EQ(fs::file_size(path + ".enc"), 30u + 11u);
    EXPECT_EQ(DecryptBack(path + ".enc"), "new content");
}

TEST_F(EncryptBatch, LargeFileStreamsInChunksWithFinalProgress)
{
    const std::string content = Pattern(3 * 1024 * 1024 + 17);
    const std::string path = AddFile("big", content);
    ui.passwords = {kPassword};
    Run(CipherMethod::XorNotKey);
    const auto positions = ui.Only("Progress:");
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), "0");
    EXPECT_EQ(positions.back(), "100");
    // Positions only move forward and are never repeated.
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_LT(std::stoi(positions[i - 1]), std::stoi(positions[i]));
    // Events are let through at least whenever the bar moves.
    EXPECT_GE(ui.pumps, static_cast<int>(positions.size()));
    EXPECT_EQ(DecryptBack(path + ".enc"), content);
}

TEST_F(EncryptBatch, ClosedPasswordPromptKeepsFileAndRowAndMovesOn)
{
    const std::string first = AddFile("first", "one");
    const std::string second = AddFile("second", "two");
    ui.passwords = {std::nullopt, kPassword};
    const BatchOutcome outcome = Run(CipherMethod::Aes128Cfb);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(ReadFile(first), "one");
    EXPECT_FALSE(fs::exists(first + ".enc"));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_THAT(ui.rows, ElementsAre(first));
    // The second file was row 1, since row 0 stayed.
    EXPECT_THAT(ui.Only("DeleteRow:"), ElementsAre("1"));
    EXPECT_EQ(ui.requests.size(), 2u);
    // Not every file was encrypted: no closing message.
    EXPECT_TRUE(ui.Only("Tell:").empty());
}

TEST_F(EncryptBatch, FrontEndCanStopTheBatchAtAPrompt)
{
    const std::string path = AddFile("a", "aaa");
    AddFile("b", "bbb");
    ui.stopAfterPrompt = true;
    const BatchOutcome outcome = Run(CipherMethod::XorKey);
    EXPECT_TRUE(outcome.aborted);
    EXPECT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ReadFile(path), "aaa");
    EXPECT_TRUE(ui.Only("Tell:").empty());
    EXPECT_THAT(ui.events.back(), "RestartTimer");
}

TEST_F(EncryptBatch, PasswordIsWipedOnceTheFileIsDone)
{
    AddFile("a", "secret data");
    ui.passwords = {kPassword};
    bool checked = false;
    ui.onDeleteRow = [&] {
        ASSERT_NE(ui.lastPassword, nullptr);
        EXPECT_TRUE(ui.lastPassword->empty());
        const char* buffer = ui.lastPassword->data();
        for (size_t i = 0; i < kPassword.size(); ++i) EXPECT_EQ(buffer[i], '\0');
        checked = true;
    };
    Run(CipherMethod::XorKey);
    EXPECT_TRUE(checked);
}

TEST_F(EncryptBatch, OnlyRegularFilesAreProcessed)
{
    const std::string folder = dir.Path("folder");
    fs::create_directory(folder);
    const std::string fifo = dir.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string target = AddFile("target", "linked");
    const std::string link = dir.Path("link");
    fs::create_symlink(target, link);
    ui.rows = {folder, fifo, link, target};

    const BatchOutcome outcome = Run(CipherMethod::Shift3);
    EXPECT_EQ(outcome.reported, 3);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(ui.rows.empty());
    const auto told = ui.Only("Tell:");
    ASSERT_EQ(told.size(), 3u);  // no closing message after a report
    EXPECT_THAT(told[0], HasSubstr(folder));
    EXPECT_THAT(told[0], HasSubstr("directory"));
    EXPECT_THAT(told[1], HasSubstr(fifo));
    EXPECT_THAT(told[2], HasSubstr(link));
    EXPECT_THAT(told[2], HasSubstr("symbolic link"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(dir.Path("link.enc")));
    EXPECT_FALSE(fs::exists(folder + ".enc"));
}

}  // namespace

namespace {

// A run killed between writing its temporary file and renaming it leaves that
// file behind; the next run for the same target clears it, and nothing else.
TEST_F(EncryptBatch, ClearsWhatAnInterruptedRunLeftForTheSameTargetOnly)
{
    const std::string plain = AddFile("report.txt", "contents");
    const std::string stale = dir.Path(".report.txt.enc.sealer-tmp-Ab3xY9");
    const std::vector<std::string> kept = {
        dir.Path(".report.txt.enc.sealer-tmp-Ab3xY9z"),  // not a name we give
        dir.Path(".other.txt.enc.sealer-tmp-Ab3xY9"),    // another target's
        dir.Path("report.txt.enc.sealer-tmp-Ab3xY9"),    // not hidden
    };
    WriteFile(stale, "half a container");
    for (const auto& path : kept) WriteFile(path, "not ours to remove");

    EXPECT_EQ(Run(CipherMethod::Shift3).done, 1);

    EXPECT_FALSE(fs::exists(stale));
    for (const auto& path : kept) EXPECT_EQ(ReadFile(path), "not ours to remove") << path;
    EXPECT_EQ(DecryptBack(plain + ".enc"), "contents");
}

}  // namespace
