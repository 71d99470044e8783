// Small files done as a group: their flushes are shared, yet each file keeps
// every promise of a file done alone, and the front end hears of each file in
// its turn, questions included.

#include "batch_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

using namespace sealer;

using namespace batchtest;
using ::testing::ElementsAreArray;

namespace {

const std::string kPassword = "Secret42";

// A front end that can be told to want the batch to stop, and that notes
// what the disk held when it was asked whether to replace a file.
class WatchingFrontEnd : public ScriptedFrontEnd {
public:
    bool stop = false;
    std::function<void()> onQuestion;
    bool StopRequested() override { return stop || ScriptedFrontEnd::StopRequested(); }
    bool ConfirmReplace(const std::string& file, const std::string& target) override
    {
        if (onQuestion) onQuestion();
        return ScriptedFrontEnd::ConfirmReplace(file, target);
    }
    bool AskPassword(const PasswordRequest& request, std::string& password,
                     bool& wholeBatch) override
    {
        if (onQuestion) onQuestion();
        return ScriptedFrontEnd::AskPassword(request, password, wholeBatch);
    }
};

class FileGroupBatch : public ::testing::Test {
protected:
    TempDir dir{TempDir::Trash::Inside};
    WatchingFrontEnd ui;
    std::optional<FaultyFileSystem> files;
    std::vector<std::string> folders;
    std::vector<std::string> plain;  // the files' plain names, in list order
    std::map<std::string, std::string> content;

    // Starts a case afresh: `count` small files of different sizes (the
    // first empty), alternately in two new folders.
    void MakeFiles(size_t count, const std::string& tag = "")
    {
        ui = WatchingFrontEnd();
        files.emplace();
        plain.clear();
        content.clear();
        folders = {dir.File(tag + "one"), dir.File(tag + "two")};
        for (const std::string& folder : folders) fs::create_directory(folder);
        for (size_t i = 0; i < count; ++i) {
            const std::string path = folders[i % 2] + "/f" + std::to_string(i) + ".dat";
            content[path] = Pattern(i * 373, static_cast<uint32_t>(i));
            WriteFile(path, content[path]);
            plain.push_back(path);
        }
    }

    // Turns every file into a container (in one batch without faults) and
    // lists the containers.
    void MakeContainers(CipherMethod method)
    {
        ScriptedFrontEnd maker;
        maker.rows = plain;
        maker.passwords = {kPassword};
        maker.forBatch = true;
        ASSERT_EQ(Encrypt(maker, method).done, static_cast<int>(plain.size()));
    }

    BatchOutcome Run(bool encrypt, CipherMethod method)
    {
        ui.rows.clear();
        for (const std::string& p : plain) ui.rows.push_back(encrypt ? p : p + ".enc");
        BatchOptions options;
        options.files = &*files;
        return encrypt ? RunEncryptBatch(ui, ui.Start(), method, options)
                       : RunDecryptBatch(ui, ui.Start(), options);
    }

    // The "File:" and "Finished:" events, in order.
    std::vector<std::string> Turns() const
    {
        std::vector<std::string> out;
        for (const std::string& e : ui.events)
            if (e.rfind("File:", 0) == 0 || e.rfind("Finished:", 0) == 0) out.push_back(e);
        return out;
    }

    // Fails the `nth` call of `step` (1 for the first) by setting `field`,
    // and lets the calls after it through.
    void FailNth(Step step, int nth, int& field, int error)
    {
        auto seen = std::make_shared<int>(0);
        files->beforeStep = [&field, step, nth, error, seen](Step now) {
            if (now != step) return;
            ++*seen;
            field = *seen == nth ? error : 0;
        };
    }

    // Every file is either its plain original or a container of it; nothing
    // else (no partial or hidden file) is in the folders.
    void ExpectEachWholeAndNothingElse(const std::vector<bool>& converted)
    {
        std::vector<std::string> expected;
        std::vector<std::string> actual;
        for (size_t i = 0; i < plain.size(); ++i) {
            const std::string& path = plain[i];
            if (!converted[i]) {
                EXPECT_EQ(ReadFile(path), content[path]) << path;
                expected.push_back(path);
            } else {
                expected.push_back(path + ".enc");
            }
        }
        for (const std::string& folder : folders)
            for (const auto& entry : fs::directory_iterator(folder))
                actual.push_back(entry.path().string());
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);
    }
};

// Whatever the direction and the method, every file is done, the front end
// hears of each file whole before the next begins, each directory's new names
// are flushed once per group, and the group's new files are all written
// before the first of them is flushed.
TEST_F(FileGroupBatch, EachFileIsToldInItsTurnAndTheFlushesAreShared)
{
    struct Case {
        bool encrypt;
        CipherMethod method;
    };
    const Case cases[] = {{true, CipherMethod::Shift3},
                          {true, CipherMethod::Aes128Cfb},
                          {true, CipherMethod::Sealed},
                          {false, CipherMethod::Aes128Cfb},
                          {false, CipherMethod::Sealed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encrypt ? "encrypt " : "decrypt ") +
                     std::string(MethodName(c.method)));
        MakeFiles(12, std::string(c.encrypt ? "e" : "d") + std::string(MethodName(c.method)));
        if (!c.encrypt) MakeContainers(c.method);
        ui.passwords = {kPassword};
        ui.forBatch = true;
        const BatchOutcome outcome = Run(c.encrypt, c.method);
        EXPECT_EQ(outcome.done, 12);

        // The first file asks the password, alone; the others are a group.
        const bool asks = c.encrypt ? MethodTakesPassword(c.method) : true;
        std::vector<std::string> expected;
        for (size_t i = 0; i < plain.size(); ++i) {
            expected.push_back("File:" + std::to_string(i));
            expected.push_back("Finished:" + std::to_string(i) + " Done");
        }
        EXPECT_THAT(Turns(), ElementsAreArray(expected));
        EXPECT_EQ(ui.requests.size(), asks ? 1u : 0u);
        for (size_t i = 0; i < plain.size(); ++i) {
            if (c.encrypt) {
                EXPECT_FALSE(fs::exists(plain[i]));
                EXPECT_TRUE(fs::exists(plain[i] + ".enc"));
            } else {
                EXPECT_EQ(ReadFile(plain[i]), content[plain[i]]);
                EXPECT_FALSE(fs::exists(plain[i] + ".enc"));
            }
        }

        // Directory flushes: one per folder for the group's names (and one
        // for a first file done alone), one per folder for the removals.
        const auto flushes =
            std::count(files->steps.begin(), files->steps.end(), Step::SyncDirectory);
        EXPECT_EQ(flushes, (asks ? 1 : 0) + 2 + 2);
        // The group's files are all written before the first is flushed.
        const auto& steps = files->steps;
        auto firstGroupFlush = std::find(steps.begin(), steps.end(), Step::SyncAndDropCache);
        if (asks)
            firstGroupFlush = std::find(firstGroupFlush + 1, steps.end(), Step::SyncAndDropCache);
        EXPECT_EQ(std::find(firstGroupFlush, steps.end(), Step::CreateNew), steps.end());
    }
}

// A step that fails for one file of a group: the files before it are done
// and told, the file is kept as it was with its report, and either the batch
// goes on with the files after it or, for a failure that stops the batch,
// they are left untouched and the front end hears nothing of them.
TEST_F(FileGroupBatch, AFailureInTheMiddleOfAGroupKeepsEveryFileWhole)
{
    struct Case {
        const char* what;
        Step step;
        int FaultyFileSystem::*field;
        int error;
        ReportCode code;
        bool stops;
    };
    const Case cases[] = {
        {"flush", Step::SyncAndDropCache, &FaultyFileSystem::syncError, EIO, ReportCode::FileError,
         true},
        {"naming", Step::Publish, &FaultyFileSystem::publishError, EACCES, ReportCode::FileError,
         true},
        {"metadata", Step::CopyMetadata, &FaultyFileSystem::metadataError, ENOTSUP,
         ReportCode::MetadataNotCopied, false},
        {"removal", Step::Remove, &FaultyFileSystem::removeError, EBUSY, ReportCode::RemoveFailed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFiles(6, c.what);
        FailNth(c.step, 3, (*files).*c.field, c.error);
        // Shift3 asks no password: every file is one of the group.
        const BatchOutcome outcome = Run(true, CipherMethod::Shift3);

        EXPECT_EQ(outcome.aborted, c.stops);
        ASSERT_EQ(ui.reports.size(), 1u);
        EXPECT_EQ(ui.reports[0].code, c.code);
        EXPECT_EQ(ui.reports[0].file, plain[2]);
        std::vector<std::string> expected;
        std::vector<bool> converted;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (c.stops && i > 2) break;
            const bool failed = i == 2;
            expected.push_back("File:" + std::to_string(i));
            expected.push_back("Finished:" + std::to_string(i) + " " +
                               (!failed   ? "Done"
                                : c.stops ? "Failed"
                                          : "Reported"));
        }
        for (size_t i = 0; i < plain.size(); ++i)
            converted.push_back(i != 2 && (!c.stops || i < 2));
        EXPECT_THAT(Turns(), ElementsAreArray(expected));
        if (c.step == Step::Remove) {
            // The new file is complete beside the old one that could not go.
            converted[2] = true;
            EXPECT_EQ(ReadFile(plain[2]), content[plain[2]]);
            fs::remove(plain[2]);
        }
        ExpectEachWholeAndNothingElse(converted);
    }
}

// The new file of the third file reads back wrong from the device: only that
// file is kept and reported; the others are done.
TEST_F(FileGroupBatch, ANewFileThatReadsBackWrongIsKeptAloneInItsGroup)
{
    MakeFiles(6);
    // Once the second file has its name, the check of the next reads wrong
    // until that file is given up.
    int named = 0;
    files->beforeStep = [&](Step step) {
        if (step == Step::Publish) files->corruptReadBack = ++named == 2;
        if (step == Step::Discard) files->corruptReadBack = false;
    };
    const BatchOutcome outcome = Run(true, CipherMethod::Shift3);
    EXPECT_EQ(outcome.done, 5);
    EXPECT_EQ(outcome.reported, 1);
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].code, ReportCode::VerifyMismatch);
    EXPECT_EQ(ui.reports[0].file, plain[2]);
    ExpectEachWholeAndNothingElse({true, true, false, true, true, true});
}

// Where new files have names from the start (as on FAT and exFAT), a killed
// run leaves them behind: files are done alone there, never two new files at
// once.
TEST_F(FileGroupBatch, WhereNewFilesHaveNamesEachFileIsDoneAlone)
{
    FileSystemLimits limits;
    limits.unnamedFiles = false;
    const auto named = MakeSystemFileSystem(limits);
    MakeFiles(6);
    files.emplace(*named);
    // New files at work at once (a discard after the naming is a no-op).
    int atOnce = 0;
    int most = 0;
    Step last = Step::Discard;
    files->beforeStep = [&](Step step) {
        if (step == Step::CreateNew) most = std::max(most, ++atOnce);
        if (step == Step::Publish || (step == Step::Discard && last != Step::Publish)) --atOnce;
        if (step == Step::CreateNew || step == Step::Publish || step == Step::Discard) last = step;
    };
    const BatchOutcome outcome = Run(true, CipherMethod::Shift3);
    EXPECT_EQ(outcome.done, 6);
    EXPECT_EQ(most, 1);
    ExpectEachWholeAndNothingElse(std::vector<bool>(6, true));
}

// The user stops the batch while a group is being formed: its files were not
// begun as far as anyone was told, so they stay exactly as they were.
TEST_F(FileGroupBatch, AStopWhileAGroupFormsLeavesItsFilesUntouched)
{
    MakeFiles(6);
    int created = 0;
    files->beforeStep = [&](Step step) {
        if (step == Step::CreateNew && ++created == 3) ui.stop = true;
    };
    const BatchOutcome outcome = Run(true, CipherMethod::Shift3);
    EXPECT_TRUE(outcome.aborted);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_TRUE(Turns().empty());
    ExpectEachWholeAndNothingElse(std::vector<bool>(6, false));
}

// A file that needs the user is asked about in its turn: the files before it
// are done (on the disk, and told) when the question comes, and the files
// after it form a group again.
TEST_F(FileGroupBatch, AQuestionComesInItsTurn)
{
    struct Case {
        const char* what;
        bool encrypt;
        std::string expectedQuestion;
    };
    const Case cases[] = {
        {"a file of the new name exists", true, "Ask:Replace"},
        {"a container of another password", false, "Password:1 again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFiles(6, c.encrypt ? "e" : "d");
        if (c.encrypt) {
            WriteFile(plain[2] + ".enc", "in the way");
            ui.replaceExisting = true;
        } else {
            MakeContainers(CipherMethod::Aes128Cfb);
            // The third file under a password of its own.
            ScriptedFrontEnd back;
            back.rows = {plain[2] + ".enc"};
            back.passwords = {kPassword};
            ASSERT_EQ(Decrypt(back).done, 1);
            ScriptedFrontEnd again;
            again.rows = {plain[2]};
            again.passwords = {"Other77pass"};
            ASSERT_EQ(Encrypt(again, CipherMethod::Aes128Cfb).done, 1);
            ui.passwords = {kPassword, "Other77pass"};
            ui.forBatch = true;
        }
        std::vector<std::string> asked;
        std::vector<bool> earlierDone;
        ui.onQuestion = [&] {
            // The file at work: the last one the front end heard begin.
            const auto started = ui.Only("File:");
            asked.push_back(started.empty() ? "" : "File:" + started.back());
            bool done = true;
            for (size_t i = 0; i < 2; ++i)
                done = done && fs::exists(c.encrypt ? plain[i] + ".enc" : plain[i]) &&
                       !fs::exists(c.encrypt ? plain[i] : plain[i] + ".enc");
            earlierDone.push_back(done);
        };
        const BatchOutcome outcome = Run(c.encrypt, CipherMethod::Shift3);
        EXPECT_EQ(outcome.done, 6);
        // Decrypting, the first file asks for the batch's password.
        const size_t third = c.encrypt ? 0 : 1;
        ASSERT_EQ(asked.size(), third + 1);
        EXPECT_EQ(asked[third], "File:2");
        EXPECT_TRUE(earlierDone[third]);
        const auto questions = c.encrypt ? ui.Only("Ask:Replace") : ui.Only("Password:");
        EXPECT_EQ(questions.size(), third + 1);
        std::vector<std::string> expected;
        for (size_t i = 0; i < plain.size(); ++i) {
            expected.push_back("File:" + std::to_string(i));
            expected.push_back("Finished:" + std::to_string(i) + " Done");
        }
        EXPECT_THAT(Turns(), ElementsAreArray(expected));
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_TRUE(fs::exists(c.encrypt ? plain[i] + ".enc" : plain[i])) << i;
    }
}

}  // namespace
