// The Encrypt batch driven through a scripted front end on real files.

#include "batch_support.h"

#include "engine/ContainerHeader.h"
#include "engine/PasswordDigest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace sealer;

using namespace batchtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Encrypts real files through a scripted front end and checks the order of events, the header
// bytes, the entries left in the list and what remains on disk. `AddFile` writes a file and lists
// it, `Run` encrypts the list, and `DecryptBack` opens a container again with a second front end,
// so the proof of a good container is its content and not only its size. `DecryptBack` uses up the
// container, so whatever a test wants to know about its bytes or size must be read beforehand.
const std::string kPassword = "Secret42";

// The directory and the front end are new for each test, and both belong to the fixture, so the
// files are there for as long as the test body runs.
class EncryptBatch : public ::testing::Test {
protected:
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;

    // The order of calls is the order of the batch. A test that replaces `ui` must do so before
    // adding files, or the entries are lost with the old front end.
    std::string AddFile(const std::string& name, const std::string& content)
    {
        const std::string path = dir.File(name);
        WriteFile(path, content);
        ui.rows.push_back(path);
        return path;
    }

    BatchOutcome Run(CipherMethod method, FileSystem* files = nullptr)
    {
        return Encrypt(ui, method, files);
    }

    // Decrypts `container` in a batch of its own and returns the plain file's content.
    std::string DecryptBack(const std::string& container, const std::string& password = kPassword)
    {
        // Uses its own front end, so `ui` keeps only what the encryption did and can still be
        // compared afterwards.
        ScriptedFrontEnd back;
        back.rows = {container};
        back.passwords = {password};
        const BatchOutcome outcome = Decrypt(back);
        EXPECT_EQ(outcome.done, 1);
        // Removes the four characters of ".enc" to find the plain file. No file of that name may
        // exist before the call: this front end gives no consent to replace, so the container
        // would be skipped and `done` would be 0.
        return ReadFile(container.substr(0, container.size() - 4));
    }
};

// The list is looked at before the question is put: no "Ask:Encrypt" may come before the message,
// and no "Ended" after it.
TEST_F(EncryptBatch, EmptyListOnlySaysSoAndLeavesTheTimerRunning)
{
    const BatchOutcome outcome = Run(CipherMethod::Aes128Cfb);
    EXPECT_THAT(ui.events, ElementsAre("Tell:EncryptEmptyList"));
    EXPECT_EQ(outcome.done, 0);
}

// Even a refused batch ends with "Ended", but without "Started". The entry stays in the list, so
// the user can start again without choosing the file anew.
TEST_F(EncryptBatch, NoTouchesNothingAndReturnsToIdle)
{
    const std::string path = AddFile("a.txt", "hello");
    ui.answerYes = false;
    Run(CipherMethod::Shift3);
    EXPECT_THAT(ui.events, ElementsAre("Ask:Encrypt", "Ended"));
    EXPECT_EQ(ReadFile(path), "hello");
    EXPECT_FALSE(fs::exists(path + ".enc"));
    EXPECT_EQ(ui.rows.size(), 1u);
}

// Shift3 keeps the length, so 2,500 bytes plus the 30 of the header give 2,530. The three phases
// belong to the three progress events: the one at 50 still counts as transforming, and only the
// one at 100 as checking.
TEST_F(EncryptBatch, OneFileGoesThroughEveryStepInOrder)
{
    const std::string path = AddFile("a.txt", Pattern(2500));
    const BatchOutcome outcome = Run(CipherMethod::Shift3);
    // Half the work is the encryption, half the check of the written container.
    EXPECT_THAT(ui.events,
                ElementsAre("Ask:Encrypt", "Started", "File:0", "Progress:0", "Progress:50",
                            "Progress:100", "Finished:0 Done", "Tell:EncryptDone", "Ended"));
    EXPECT_THAT(ui.phases, ElementsAre(BatchPhase::Transforming, BatchPhase::Transforming,
                                       BatchPhase::Checking));
    EXPECT_EQ(outcome.done, 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path + ".enc"), 2530u);
}

// Each file has its own length, pattern and password, so a mix-up between files would show. The
// lengths are 1,000, 1,777 and 2,554 bytes.
TEST_F(EncryptBatch, ThreeFilesThreePromptsListEmptyAfterwards)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(AddFile("f" + std::to_string(i), Pattern(1000 + i * 777, i)));
    ui.passwords = {std::string("abcdef"), std::string("Password2"), std::string("x1y2z3w4")};
    const BatchOutcome outcome = Run(CipherMethod::Aes128Cfb);
    EXPECT_EQ(outcome.done, 3);
    EXPECT_TRUE(ui.rows.empty());
    ASSERT_EQ(ui.requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.requests[i].kind, BatchKind::Encrypt);
        EXPECT_EQ(ui.requests[i].file, paths[i]);
        EXPECT_FALSE(fs::exists(paths[i]));
    }
    const char* passwords[] = {"abcdef", "Password2", "x1y2z3w4"};
    for (size_t i = 0; i < 3; ++i) {
        // Read before `DecryptBack` removes the container. The header holds the two digests at 26
        // and 27, the password's length at 28 (6, 9 and 8 here) and the method at 29.
        const std::string container = ReadFile(paths[i] + ".enc");
        const PasswordDigest digest = ComputePasswordDigest(passwords[i]);
        EXPECT_EQ(static_cast<uint8_t>(container[26]), digest.digestA);
        EXPECT_EQ(static_cast<uint8_t>(container[27]), digest.digestB);
        EXPECT_EQ(static_cast<uint8_t>(container[28]), std::string(passwords[i]).size());
        EXPECT_EQ(static_cast<uint8_t>(container[29]), 5);
        EXPECT_EQ(DecryptBack(paths[i] + ".enc", passwords[i]), Pattern(1000 + i * 777, i));
    }
}

// The three turns can share the name "m.bin": encrypting takes the plain file away, `DecryptBack`
// turns the container back into it, and `AddFile` then overwrites it. No container is left over to
// raise a question about replacing.
TEST_F(EncryptBatch, MethodsWithoutPasswordAskNothingAndStoreZeros)
{
    for (CipherMethod method : {CipherMethod::Hex, CipherMethod::Shift3, CipherMethod::Shift9}) {
        SCOPED_TRACE(std::string(MethodName(method)));
        const std::string content = Pattern(333, static_cast<unsigned>(method));
        const std::string path = AddFile("m.bin", content);
        // Only the events are cleared; the list is already empty, because a finished entry is
        // taken out of it.
        ui.events.clear();
        Run(method);
        EXPECT_TRUE(ui.Only("Password").empty());
        const std::string container = ReadFile(path + ".enc");
        ASSERT_GE(container.size(), 30u);
        EXPECT_EQ(container.substr(0, 26), "Qelvonbox Morvane SealeR y");
        EXPECT_EQ(container.substr(26, 3), std::string(3, '\0'));
        EXPECT_EQ(container[29], static_cast<char>(method));
        // Hex doubles the body, the others keep its length: 333 bytes give 30 + 666 = 696 for Hex
        // and 30 + 333 = 363 for the two shifts.
        EXPECT_EQ(container.size(), 30 + (method == CipherMethod::Hex ? 2 : 1) * content.size());
        EXPECT_EQ(DecryptBack(path + ".enc"), content);
    }
}

// An empty file is encrypted like any other and its source removed. The 30 bytes show that nothing
// is added after the header for this method.
TEST_F(EncryptBatch, EmptyFileBecomesBareHeaderAndProgressShowsZeroThenHundred)
{
    const std::string path = AddFile("empty", "");
    ui.passwords = {kPassword};
    Run(CipherMethod::XorKey);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path + ".enc"), 30u);
    EXPECT_THAT(ui.Only("Progress:"), ElementsAre("0", "100"));
}

// An existing file of the container's name is replaced only when the front
// end says so; otherwise both stay and so does the entry.
TEST_F(EncryptBatch, ExistingContainerNameIsReplacedOnlyWithConsent)
{
    const std::string path = AddFile("doc", "new content");
    WriteFile(path + ".enc", std::string(5000, 'o'));
    const BatchOutcome kept = Run(CipherMethod::Shift9);
    EXPECT_EQ(kept.skipped, 1);
    EXPECT_THAT(ui.Only("Ask:Replace "), ElementsAre(path + ".enc"));
    EXPECT_EQ(ReadFile(path), "new content");
    EXPECT_EQ(ReadFile(path + ".enc"), std::string(5000, 'o'));
    EXPECT_THAT(ui.rows, ElementsAre(path));
    EXPECT_TRUE(ui.Only("Tell:").empty());

    ui.replaceExisting = true;
    EXPECT_EQ(Run(CipherMethod::Shift9).done, 1);
    // "new content" has 11 characters, so the container takes 41 bytes. The old file had 5,000, so
    // this also shows that it was replaced as a whole and not merely overwritten at its start.
    EXPECT_EQ(fs::file_size(path + ".enc"), 30u + 11u);
    EXPECT_EQ(DecryptBack(path + ".enc"), "new content");
}

// "encrypt n n.enc": the first would replace the second before it is read.
TEST_F(EncryptBatch, TargetThatIsALaterEntryIsNeverReplaced)
{
    const std::string n = AddFile("n", "plain");
    const std::string container = AddFile("n.enc", "older container");
    ui.replaceExisting = true;
    const BatchOutcome outcome = Run(CipherMethod::Hex);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::TargetInList));
    EXPECT_EQ(outcome.reported, 1);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(ReadFile(n), "plain");
    EXPECT_EQ(DecryptBack(container + ".enc"), "older container");
    EXPECT_TRUE(ui.Only("Ask:Replace").empty());
}

// The second entry spells the same path with "/./", so comparing the texts would not find it. By
// its turn the file has already been replaced by its container, yet it counts as a duplicate and
// not as a problem, and the closing message still appears.
TEST_F(EncryptBatch, TheSameFileNamedTwiceIsEncryptedOnce)
{
    const std::string path = AddFile("twice", "content");
    ui.rows.push_back(dir.Path().string() + "/./twice");
    const BatchOutcome outcome = Run(CipherMethod::Shift3);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_THAT(ui.Only("Finished:"), ElementsAre("0 Done", "1 Duplicate"));
    EXPECT_TRUE(ui.rows.empty());
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::EncryptDone));
    EXPECT_EQ(DecryptBack(path + ".enc"), "content");
}

TEST_F(EncryptBatch, LargeFileStreamsInChunksWithFinalProgress)
{
    // The 17 bytes past 3 MiB keep the length from being a round number, so the last piece read is
    // a short one.
    const std::string content = Pattern(3 * 1024 * 1024 + 17);
    const std::string path = AddFile("big", content);
    ui.passwords = {kPassword};
    Run(CipherMethod::XorNotKey);
    const auto positions = ui.Only("Progress:");
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), "0");
    EXPECT_EQ(positions.back(), "100");
    // Positions only move forward and are never repeated.
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_LT(std::stoi(positions[i - 1]), std::stoi(positions[i]));
    // Events are let through at least whenever the bar moves.
    EXPECT_GE(ui.pumps, static_cast<int>(positions.size()));
    EXPECT_EQ(DecryptBack(path + ".enc"), content);
}

// A second password is ready, but the single request shows that it is never fetched: stopping ends
// the whole batch, not just the file that was asked about.
TEST_F(EncryptBatch, StoppingAtThePasswordPromptEndsTheBatchWithEveryFileKept)
{
    const std::string first = AddFile("first", "one");
    const std::string second = AddFile("second", "two");
    ui.passwords = {std::nullopt, kPassword};
    const BatchOutcome outcome = Run(CipherMethod::Aes128Cfb);
    EXPECT_TRUE(outcome.aborted);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(ReadFile(first), "one");
    EXPECT_EQ(ReadFile(second), "two");
    EXPECT_FALSE(fs::exists(first + ".enc"));
    EXPECT_FALSE(fs::exists(second + ".enc"));
    EXPECT_THAT(ui.Only("Finished:"), ElementsAre("0 Skipped"));
    EXPECT_EQ(ui.requests.size(), 1u);
    EXPECT_TRUE(ui.Only("Tell:").empty());
}

// Four passwords are offered both times. With `forBatch` only the first is taken, without it all
// four are, and each container is then opened in a batch of its own.
TEST_F(EncryptBatch, APasswordForTheBatchIsAskedOnceAndSealsEveryFile)
{
    for (const bool forBatch : {true, false}) {
        SCOPED_TRACE(forBatch);
        ui = ScriptedFrontEnd();
        std::vector<std::string> paths;
        for (int i = 0; i < 4; ++i)
            paths.push_back(AddFile("b" + std::to_string(forBatch) + std::to_string(i), "x"));
        ui.forBatch = forBatch;
        ui.passwords = {kPassword, kPassword, kPassword, kPassword};
        EXPECT_EQ(Run(CipherMethod::Sealed).done, 4);
        EXPECT_EQ(ui.requests.size(), forBatch ? 1u : 4u);
        for (const auto& path : paths) EXPECT_EQ(DecryptBack(path + ".enc"), "x");
    }
}

// Here the stop comes from `stopAfterPrompt` and not from a missing password. The file must stay
// as it was, and "Ended" must still be the last event, so a stopped batch is closed like any
// other.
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
    EXPECT_THAT(ui.events.back(), "Ended");
}

// XorKey is a method that uses the password, so a real one has been in the buffer by the time the
// new file is published.
TEST_F(EncryptBatch, PasswordIsWipedOnceTheFileIsDone)
{
    AddFile("a", "secret data");
    ui.passwords = {kPassword};
    // Checked while the password's buffer still lives: before the new file
    // gets its name, after the last use of the password.
    bool checked = false;
    FaultyFileSystem files;
    files.beforeStep = [&](Step step) {
        if (step != Step::Publish) return;
        // On failure this leaves only the callback and the batch runs on; `checked` then stays
        // false and fails the test at the end.
        ASSERT_NE(ui.lastPassword, nullptr);
        EXPECT_TRUE(ui.lastPassword->empty());
        const char* buffer = ui.lastPassword->data();
        for (size_t i = 0; i < kPassword.size(); ++i) EXPECT_EQ(buffer[i], '\0');
        checked = true;
    };
    Run(CipherMethod::XorKey, &files);
    EXPECT_TRUE(checked);
}

TEST_F(EncryptBatch, OnlyRegularFilesAreProcessed)
{
    const std::string folder = dir.File("folder");
    fs::create_directory(folder);
    const std::string fifo = dir.File("pipe");
    // Opening a FIFO for reading normally waits until someone writes to it. The batch has to look
    // at the kind of file before opening it, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string target = AddFile("target", "linked");
    const std::string link = dir.File("link");
    fs::create_symlink(target, link);
    // Replaces the list that `AddFile` began, so that the one regular file comes last and the
    // batch has to get past three refusals to reach it.
    ui.rows = {folder, fifo, link, target};

    const BatchOutcome outcome = Run(CipherMethod::Shift3);
    EXPECT_EQ(outcome.reported, 3);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(ui.rows.empty());
    // No closing message after a report.
    ASSERT_THAT(ui.Codes(), ElementsAre(ReportCode::NotRegularFile, ReportCode::NotRegularFile,
                                        ReportCode::NotRegularFile));
    EXPECT_EQ(ui.reports[0].file, folder);
    EXPECT_EQ(ui.reports[0].kind, FileKind::Directory);
    EXPECT_EQ(ui.reports[1].kind, FileKind::Fifo);
    EXPECT_EQ(ui.reports[2].file, link);
    EXPECT_EQ(ui.reports[2].kind, FileKind::SymbolicLink);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    // After the run the link leads nowhere, because its target was encrypted and removed.
    // `is_symlink` looks at the link itself and so still finds it.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(dir.File("link.enc")));
    EXPECT_FALSE(fs::exists(folder + ".enc"));
}

}  // namespace

namespace {

// A run killed while its new file had a hidden name leaves that file behind,
// with the mark the program gives its new files; the next run in that
// directory clears it, and nothing else: not a user's file of such a name.
TEST_F(EncryptBatch, ClearsWhatAnInterruptedRunLeftAndNothingElse)
{
    const std::string plain = AddFile("report.txt", "contents");
    // The name has ten letters and digits between the prefix and ".tmp". The first kept name has
    // eleven, the second has a hyphen among its ten, the third lacks the leading dot, and the
    // fourth has the right form but no mark: the name alone must not be enough for removal.
    const std::string stale = dir.File(".sealer-Ab3xY9Ab3x.tmp");
    const std::vector<std::string> kept = {
        dir.File(".sealer-Ab3xY9Ab3xZ.tmp"),  // not a name we give
        dir.File(".sealer-Ab3x-9Ab3x.tmp"),   // not a name we give
        dir.File("sealer-Ab3xY9Ab3xZ.tmp"),   // not hidden
        dir.File(".sealer-abcdefghij.tmp"),   // the user's own, without the mark
    };
    WriteFile(stale, "half a container");
    // User attributes are not supported on every file system. Without the mark the stale file
    // would look like a user's own, so the test is skipped instead of failing.
    if (setxattr(stale.c_str(), "user.morvane-sealer.new", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user attributes on the test directory's file system";
    for (const auto& path : kept) WriteFile(path, "not ours to remove");

    EXPECT_EQ(Run(CipherMethod::Shift3).done, 1);

    EXPECT_FALSE(fs::exists(stale));
    for (const auto& path : kept) EXPECT_EQ(ReadFile(path), "not ours to remove") << path;
    EXPECT_EQ(DecryptBack(plain + ".enc"), "contents");
}

}  // namespace
