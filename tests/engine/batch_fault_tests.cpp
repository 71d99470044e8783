// File failures in the middle of a batch: whatever fails, every byte of every
// input is still there afterwards, no partial file carries a final name, and
// the front end is back in its idle state.

#include "batch_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace sealer;

using namespace batchtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::string kPassword = "Secret42";
// Chunks of 64 KiB: enough of them that the check of the new file starts
// while it is still being written.
constexpr size_t kVictimSize = 600000;

enum class Ending {
    Stops,     // the batch ends at this file; later files are not touched
    Reported,  // the file is reported and kept; the batch goes on
};

struct Fault {
    const char* name;
    std::function<void(FaultyFileSystem&, const std::string& victim)> rig;
    Ending ending;
    const char* reasonPart;  // what the report must say
};

const Fault kFaults[] = {
    {"unreadable_source",
     [](FaultyFileSystem& f, const std::string& v) {
         f.openError = EACCES;
         f.openName = fs::path(v).filename().string();
     },
     Ending::Stops, "Permission denied"},
    {"size_query_fails", [](FaultyFileSystem& f, const std::string&) { f.statError = EOVERFLOW; },
     Ending::Stops, "Value too large"},
    {"read_only_directory", [](FaultyFileSystem& f, const std::string&) { f.createError = EROFS; },
     Ending::Stops, "Read-only file system"},
    {"disk_full_mid_write",
     [](FaultyFileSystem& f, const std::string&) {
         f.writeError = ENOSPC;
         f.writeAllowance = 100000;
     },
     Ending::Stops, "No space left on device"},
    {"read_error_mid_file",
     [](FaultyFileSystem& f, const std::string&) {
         f.readError = EIO;
         f.readAllowance = 65536;
     },
     Ending::Stops, "Input/output error"},
    {"sync_fails", [](FaultyFileSystem& f, const std::string&) { f.syncError = EIO; },
     Ending::Stops, "Input/output error"},
    {"writeback_fails", [](FaultyFileSystem& f, const std::string&) { f.settleError = EIO; },
     Ending::Stops, "Input/output error"},
    {"rename_refused", [](FaultyFileSystem& f, const std::string&) { f.publishError = EACCES; },
     Ending::Stops, "Permission denied"},
    {"file_shorter_than_its_size",
     [](FaultyFileSystem& f, const std::string&) { f.sourceEndsAfter = 123456; }, Ending::Reported,
     "ChangedWhileRead"},
    {"file_longer_than_its_size",
     [](FaultyFileSystem& f, const std::string&) { f.reportedSize = 200000; }, Ending::Reported,
     "ChangedWhileRead"},
    {"read_back_differs", [](FaultyFileSystem& f, const std::string&) { f.corruptReadBack = true; },
     Ending::Reported, "VerifyMismatch"},
    {"metadata_not_carried",
     [](FaultyFileSystem& f, const std::string&) { f.metadataError = ENOTSUP; }, Ending::Reported,
     "MetadataNotCopied"},
};

struct Case {
    bool encrypt;
    CipherMethod method;  // a password method, and Hex with its slower decoder
    const Fault* fault;
};

// Test listings show the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << (c.encrypt ? "Encrypt " : "Decrypt ") << MethodName(c.method) << " " << c.fault->name;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.encrypt ? "Encrypt_" : "Decrypt_") +
           std::string(MethodName(info.param.method)) + "_" + info.param.fault->name;
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (bool encrypt : {true, false})
        for (CipherMethod method : {CipherMethod::XorKey, CipherMethod::Hex})
            for (const auto& f : kFaults) cases.push_back({encrypt, method, &f});
    return cases;
}

class BatchFault : public ::testing::TestWithParam<Case> {
protected:
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;
    FaultyFileSystem files;

    // A container of `content` made without faults.
    std::string MakeContainer(const std::string& name, const std::string& content,
                              CipherMethod method)
    {
        const std::string plain = dir.File(name.substr(0, name.size() - 4));
        WriteFile(plain, content);
        ScriptedFrontEnd maker;
        maker.rows = {plain};
        maker.passwords = {kPassword};
        EXPECT_EQ(Encrypt(maker, method).done, 1);
        return dir.File(name);
    }
};

TEST_P(BatchFault, EveryInputSurvivesAndTheFrontEndIsIdle)
{
    const Case& c = GetParam();
    std::string victim;
    std::string target;
    std::string bystander;
    if (c.encrypt) {
        victim = dir.File("victim.dat");
        WriteFile(victim, Pattern(kVictimSize, 7));
        target = victim + ".enc";
        bystander = dir.File("later.dat");
        WriteFile(bystander, "a later file");
    } else {
        victim = MakeContainer("victim.dat.enc", Pattern(kVictimSize, 7), c.method);
        target = dir.File("victim.dat");
        bystander = MakeContainer("later.dat.enc", "a later file", c.method);
    }
    // A file of the output's name exists already and must not be damaged.
    WriteFile(target, "an existing file under the output's name");
    const auto before = Snapshot(dir.Path());

    c.fault->rig(files, victim);
    const bool stops = c.fault->ending == Ending::Stops;
    ui.rows = {victim};
    if (stops) ui.rows.push_back(bystander);
    ui.passwords = {kPassword, kPassword};
    ui.replaceExisting = true;
    BatchOptions options;
    options.files = &files;
    options.chunkSize = 64 * 1024;
    const BatchOutcome outcome = c.encrypt ? RunEncryptBatch(ui, ui.Start(), c.method, options)
                                           : RunDecryptBatch(ui, ui.Start(), options);

    // Every file is still there, byte for byte, and nothing else was added.
    EXPECT_EQ(Snapshot(dir.Path()), before);

    const auto told = ui.Only("Tell:");
    ASSERT_FALSE(told.empty());
    EXPECT_THAT(told[0], HasSubstr(victim));
    EXPECT_THAT(told[0], HasSubstr(c.fault->reasonPart));
    if (stops) {
        EXPECT_TRUE(outcome.aborted);
        EXPECT_EQ(told.size(), 1u);  // no closing message after a stop
        EXPECT_EQ(ui.rows.size(), 2u);
        EXPECT_EQ(ui.rows[0], victim);
        EXPECT_EQ(ui.reports[0].code, ReportCode::FileError);
    } else {
        EXPECT_FALSE(outcome.aborted);
        EXPECT_EQ(outcome.reported, 1);
        EXPECT_TRUE(ui.rows.empty());
    }
    EXPECT_EQ(ui.events.back(), "Ended");
}

INSTANTIATE_TEST_SUITE_P(Faults, BatchFault, ::testing::ValuesIn(AllCases()), CaseName);

class BatchLateFault : public ::testing::Test {
protected:
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;
    FaultyFileSystem files;
};

// The directory cannot be synced after the new file got its name: the new
// file is complete under its name, the old one is kept, the message says so,
// and the batch goes on.
TEST_F(BatchLateFault, DirectorySyncFailureKeepsBothFiles)
{
    const std::string path = dir.File("a.dat");
    const std::string next = dir.File("b.dat");
    WriteFile(path, Pattern(5000));
    WriteFile(next, "next");
    files.syncDirError = EIO;
    ui.rows = {path, next};
    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Shift3, &files);
    EXPECT_FALSE(outcome.aborted);
    EXPECT_EQ(outcome.reported, 2);
    EXPECT_EQ(ReadFile(path), Pattern(5000));
    EXPECT_EQ(fs::file_size(path + ".enc"), 5030u);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::NotDurable, ReportCode::NotDurable));
    EXPECT_EQ(ui.reports[0].target, path + ".enc");
}

// Each new name is flushed before its old file is removed (small files as a
// group: their names with one flush); the removals of a directory are flushed
// once, after the last of them and before the closing message claims the work
// done.
TEST_F(BatchLateFault, RemovalsAreFlushedOncePerDirectoryBeforeTheClosingMessage)
{
    ui.rows = {dir.File("a"), dir.File("b"), dir.File("c")};
    for (const std::string& row : ui.rows) WriteFile(row, "content of " + row);
    size_t reportsAtLastFlush = 0;
    files.beforeStep = [&](Step step) {
        if (step == Step::SyncDirectory) reportsAtLastFlush = ui.reports.size();
    };
    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Shift3, &files);
    EXPECT_EQ(outcome.done, 3);

    std::vector<Step> flow;
    for (Step step : files.steps)
        if (step == Step::SyncDirectory || step == Step::Remove || step == Step::Publish)
            flow.push_back(step);
    EXPECT_THAT(flow, ElementsAre(Step::Publish, Step::Publish, Step::Publish, Step::SyncDirectory,
                                  Step::Remove, Step::Remove, Step::Remove, Step::SyncDirectory));
    EXPECT_EQ(reportsAtLastFlush, 0u);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::EncryptDone));
}

// The replaced file cannot be removed: that is told, the new file stays
// complete, the batch goes on, and no closing message claims success.
TEST_F(BatchLateFault, RemovalFailureIsReportedAndBatchGoesOn)
{
    const std::string first = dir.File("a.dat");
    const std::string second = dir.File("b.dat");
    WriteFile(first, "first");
    WriteFile(second, "second");
    files.removeError = EBUSY;
    ui.rows = {first, second};
    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Hex, &files);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(outcome.reported, 2);
    EXPECT_TRUE(ui.rows.empty());
    EXPECT_THAT(ui.Only("Tell:"),
                ElementsAre("RemoveFailed " + first + " -> " + first + ".enc | " + first +
                                ": Device or resource busy",
                            "RemoveFailed " + second + " -> " + second + ".enc | " + second +
                                ": Device or resource busy"));
    EXPECT_EQ(ReadFile(first), "first");
    EXPECT_EQ(fs::file_size(second + ".enc"), 30u + 12u);
}

// Where no trash takes the decrypted container, for whatever reason, it is
// kept and reported with the reason; no closing message claims success. Only
// on the user's request is it removed for good.
TEST_F(BatchLateFault, NoTrashKeepsTheContainerAndSaysWhy)
{
    struct Case {
        const char* what;
        bool noTrash;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"no trash on the file system", true, 0, "no trash can be made on its file system"},
        {"the disk is full", false, ENOSPC, "No space left on device"},
        {"no descriptor left", false, EMFILE, "Too many open files"},
        {"not allowed", false, EACCES, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plain = dir.File("c.dat");
        WriteFile(plain, "content");
        ScriptedFrontEnd maker;
        maker.rows = {plain};
        ASSERT_EQ(Encrypt(maker, CipherMethod::Shift3).done, 1);
        const std::string sealed = ReadFile(plain + ".enc");
        files.noTrash = c.noTrash;
        files.trashError = c.error;
        ui = ScriptedFrontEnd();
        ui.rows = {plain + ".enc"};
        const BatchOutcome outcome = Decrypt(ui, &files);
        EXPECT_EQ(outcome.done, 0);
        EXPECT_EQ(outcome.reported, 1);
        EXPECT_THAT(ui.Only("Tell:"), ElementsAre("TrashUnavailable " + plain + ".enc -> " + plain +
                                                  " | " + plain + ".enc: " + c.reason));
        EXPECT_EQ(ReadFile(plain + ".enc"), sealed);
        EXPECT_EQ(ReadFile(plain), "content");
        fs::remove(plain + ".enc");
        fs::remove(plain);
    }

    // Asked for, the removal is permanent and nothing is reported.
    const std::string plain = dir.File("d.dat");
    WriteFile(plain, "content");
    ScriptedFrontEnd maker;
    maker.rows = {plain};
    ASSERT_EQ(Encrypt(maker, CipherMethod::Shift3).done, 1);
    files.noTrash = true;
    files.trashError = 0;
    ui = ScriptedFrontEnd();
    ui.rows = {plain + ".enc"};
    BatchOptions options;
    options.files = &files;
    options.removeContainers = true;
    const BatchOutcome outcome = RunDecryptBatch(ui, ui.Start(), options);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::DecryptDone));
    EXPECT_FALSE(fs::exists(plain + ".enc"));
    EXPECT_EQ(ReadFile(plain), "content");
}

}  // namespace
