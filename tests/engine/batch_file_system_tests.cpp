// The batches on file systems that lack what ext4 offers (FAT, exFAT and
// other FUSE file systems), and over more directories than it holds open.

#include "batch_support.h"
#include "engine/FileTransaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace sealer;
using namespace batchtest;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;

namespace fs = std::filesystem;

namespace {

struct LimitsCase {
    const char* name;
    FileSystemLimits limits;
};

std::string LimitsName(const ::testing::TestParamInfo<LimitsCase>& info)
{
    return info.param.name;
}

class LimitedFileSystem : public ::testing::TestWithParam<LimitsCase> {
protected:
    TempDir dir{TempDir::Trash::Inside};
    std::unique_ptr<FileSystem> limited = MakeSystemFileSystem(GetParam().limits);
    ScriptedFrontEnd ui;
};

// Both directions in one file of one chunk and one of several, with and
// without a password: every file comes back, no hidden file stays, the
// containers are in the trash.
TEST_P(LimitedFileSystem, RoundTripsLeaveNoHiddenFile)
{
    const std::string small = dir.File("a note.txt");
    const std::string large = dir.File("b.bin");
    WriteFile(small, "content");
    const std::string largeContent = testsupport::Pattern(3 * 1024 * 1024 + 17);
    WriteFile(large, largeContent);

    for (const CipherMethod method : {CipherMethod::Shift3, CipherMethod::Aes128Cfb}) {
        SCOPED_TRACE(MethodName(method));
        ui = ScriptedFrontEnd();
        ui.rows = {small, large};
        ui.passwords = {"Secret123", "Secret123"};
        BatchOptions options;
        options.files = limited.get();
        EXPECT_EQ(RunEncryptBatch(ui, ui.Start(), method, options).done, 2);
        EXPECT_THAT(Entries(dir), ElementsAre("a note.txt.enc", "b.bin.enc"));

        ui = ScriptedFrontEnd();
        ui.rows = {small + ".enc", large + ".enc"};
        ui.passwords = {"Secret123", "Secret123"};
        EXPECT_EQ(RunDecryptBatch(ui, ui.Start(), options).done, 2);
        EXPECT_THAT(Entries(dir), ElementsAre("a note.txt", "b.bin"));
        EXPECT_EQ(ReadFile(small), "content");
        EXPECT_EQ(ReadFile(large), largeContent);
        EXPECT_TRUE(fs::exists(dir.File(".xdg-data/Trash/files/a note.txt.enc")));
        fs::remove_all(dir.File(".xdg-data/Trash"));
    }
}

// A file of the new name that appears after the name was found free, just
// before the new file is named, is never replaced: the file is reported and
// kept, and no hidden file stays.
TEST_P(LimitedFileSystem, ANameTakenMeanwhileIsNeverReplaced)
{
    const std::string plain = dir.File("report.txt");
    WriteFile(plain, "plain");
    FaultyFileSystem files(*limited);
    files.beforeStep = [&](Step step) {
        if (step == Step::Publish) WriteFile(plain + ".enc", "someone else's");
    };
    ui.rows = {plain};
    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Shift9, &files);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::TargetExists));
    EXPECT_EQ(ReadFile(plain + ".enc"), "someone else's");
    EXPECT_EQ(ReadFile(plain), "plain");
    EXPECT_THAT(Entries(dir), ElementsAre("report.txt", "report.txt.enc"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LimitedFileSystem,
                         ::testing::Values(LimitsCase{"Everything", {}},
                                           LimitsCase{"NoUnnamedFiles", {false, true, true}},
                                           LimitsCase{"NoUnnamedFilesNorNoReplaceRename",
                                                      {false, false, true}},
                                           LimitsCase{"FatAndExfat", {false, false, false}}),
                         LimitsName);

// Which entries of a list may name one file under two spellings: another
// identity, but the same directory, the same name but for case, the same
// size and times.
TEST(ListedFileTest, MaybeSpellingOf)
{
    ListedFile doc;
    doc.info.id = {1, 100};
    doc.info.size = 7;
    doc.info.modifiedNs = 11;
    doc.info.changedNs = 12;
    doc.directory = {1, 5};
    doc.name = "Doc.txt";
    struct Case {
        const char* what;
        std::function<void(ListedFile&)> change;
        bool maybe;
    };
    const Case cases[] = {
        {"another spelling, another identity",
         [](ListedFile& f) {
             f.info.id.inode = 101;
             f.name = "DOC.TXT";
         },
         true},
        {"the same identity: one file anyway", [](ListedFile& f) { f.name = "DOC.TXT"; }, false},
        {"another name", [](ListedFile& f) { f.info.id.inode = 101, f.name = "Doc.txu"; }, false},
        {"another size",
         [](ListedFile& f) { f.info.id.inode = 101, f.name = "DOC.TXT", f.info.size = 8; }, false},
        {"another time",
         [](ListedFile& f) { f.info.id.inode = 101, f.name = "DOC.TXT", f.info.changedNs = 13; },
         false},
        {"another directory",
         [](ListedFile& f) { f.info.id.inode = 101, f.name = "DOC.TXT", f.directory.inode = 6; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListedFile other = doc;
        c.change(other);
        EXPECT_EQ(doc.MaybeSpellingOf(other), c.maybe);
        EXPECT_EQ(other.MaybeSpellingOf(doc), c.maybe);
    }
}

// On a file system that tells case apart, two files whose names differ only
// in case are two files, even with the same size and times: both are done.
TEST(ListedFileTest, TwoFilesWhoseNamesDifferInCaseAreBothDone)
{
    TempDir dir{TempDir::Trash::Inside};
    const std::string lower = dir.File("a");
    const std::string upper = dir.File("A");
    WriteFile(lower, "secret!");
    WriteFile(upper, "public!");
    // The same times, as on a file system with coarse ones.
    FaultyFileSystem files;
    files.timeless = true;

    ScriptedFrontEnd ui;
    ui.rows = {lower, upper};
    EXPECT_EQ(Encrypt(ui, CipherMethod::Shift3, &files).done, 2);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::EncryptDone));
    EXPECT_THAT(Entries(dir), ElementsAre("A.enc", "a.enc"));

    // Nor is a.enc taken for the later entry A.enc: replacing it is the
    // user's to allow.
    ui = ScriptedFrontEnd();
    WriteFile(lower, "public!");
    ui.rows = {lower, upper + ".enc"};
    ui.replaceExisting = true;
    EXPECT_EQ(Encrypt(ui, CipherMethod::Shift3, &files).done, 2);
    EXPECT_THAT(Entries(dir), ElementsAre("A.enc.enc", "a.enc"));
}

size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class ManyDirectories : public ::testing::Test {
protected:
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;
    FaultyFileSystem files;

    std::string Folder(size_t n) const { return dir.File("d" + std::to_string(n)); }
};

// A list over more directories than a batch holds open at once: every file
// is done, and the descriptors in use stay bounded whatever the list's size
// (the directories held, and two for each file of a group of small files).
TEST_F(ManyDirectories, EveryFileIsDoneWithBoundedDescriptors)
{
    constexpr size_t kFolders = 3 * BatchContext::kHeldDirectories;
    for (size_t n = 0; n < kFolders; ++n) {
        fs::create_directory(Folder(n));
        WriteFile(Folder(n) + "/f", "file " + std::to_string(n));
        ui.rows.push_back(Folder(n) + "/f");
    }
    // Once more from the first directories, after the batch let go of them.
    ui.rows.push_back(Folder(0) + "/g");
    WriteFile(Folder(0) + "/g", "again");
    const size_t before = OpenDescriptors();
    size_t most = before;
    files.beforeStep = [&](Step) { most = std::max(most, OpenDescriptors()); };

    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Shift3, &files);
    EXPECT_EQ(outcome.done, static_cast<int>(kFolders + 1));
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::EncryptDone));
    EXPECT_LE(most, before + BatchContext::kHeldDirectories + 2 * FileGroup::kMostFiles + 8);
    for (size_t n = 0; n < kFolders; ++n) EXPECT_TRUE(fs::exists(Folder(n) + "/f.enc")) << n;
    EXPECT_TRUE(fs::exists(Folder(0) + "/g.enc"));
}

// A directory the batch let go of and that is then swapped for a link to
// another directory is not followed: its files not yet done are reported
// and kept, and nothing in the other directory is touched.
TEST_F(ManyDirectories, ADirectorySwappedAfterTheBatchLetGoIsNotFollowed)
{
    constexpr size_t kFolders = BatchContext::kHeldDirectories + 1;
    for (size_t n = 0; n < kFolders; ++n) {
        fs::create_directory(Folder(n));
        WriteFile(Folder(n) + "/f", "file");
        ui.rows.push_back(Folder(n) + "/f");
    }
    WriteFile(Folder(0) + "/g", "mine");
    ui.rows.push_back(Folder(0) + "/g");
    const std::string other = dir.File("other");
    fs::create_directory(other);
    WriteFile(other + "/g", "someone else's");

    // Once the last directory is open for its file's new one, the first
    // directory (let go of by then) becomes a link to the other one.
    int created = 0;
    files.beforeStep = [&](Step step) {
        if (step != Step::CreateNew || ++created != static_cast<int>(kFolders)) return;
        fs::rename(Folder(0), dir.File("moved"));
        fs::create_directory_symlink(other, Folder(0));
    };
    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Shift3, &files);
    EXPECT_EQ(outcome.done, static_cast<int>(kFolders));
    EXPECT_THAT(ui.Only("Tell:"), ElementsAre("DirectoryChanged " + Folder(0) + "/g"));
    EXPECT_EQ(ReadFile(other + "/g"), "someone else's");
    EXPECT_FALSE(fs::exists(other + "/g.enc"));
    EXPECT_EQ(ReadFile(dir.File("moved/g")), "mine");
}

}  // namespace
