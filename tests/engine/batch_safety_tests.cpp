// What a batch does when someone else shares the directory: between any two
// steps of a file's work the directory is swapped for a symbolic link, the
// source is appended to or replaced, or a second run starts on the same file.
// Nothing outside the directory may change and no content may be lost. Then
// the metadata the new file carries, names at the length limit, locks and
// hard links.

#include "batch_support.h"
#include "sys/FolderWalk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace sealer;

using namespace batchtest;
using ::testing::ElementsAre;

namespace {

const std::string kPassword = "Secret42";

enum class Attack {
    SwapDirectory,   // the directory is renamed away and a link to another takes its name
    AppendToSource,  // a line is added to the file being worked on
    ReplaceSource,   // a new version is saved by rename, as editors save
    SecondRun,       // another batch starts on the same file
};

const char* AttackName(Attack attack)
{
    switch (attack) {
        case Attack::SwapDirectory:
            return "swap_directory";
        case Attack::AppendToSource:
            return "append";
        case Attack::ReplaceSource:
            return "replace";
        case Attack::SecondRun:
            return "second_run";
    }
    return "?";
}

struct RaceCase {
    bool encrypt;
    Attack attack;
};

std::string RaceName(const ::testing::TestParamInfo<RaceCase>& info)
{
    return std::string(info.param.encrypt ? "Encrypt_" : "Decrypt_") +
           AttackName(info.param.attack);
}

// The plain content a file of the directory holds: the file itself, or what
// its container decrypts to.
std::optional<std::string> PlainOf(const fs::path& plain)
{
    if (fs::exists(plain) && fs::is_regular_file(plain)) return ReadFile(plain.string());
    const fs::path container = plain.string() + ".enc";
    if (!fs::exists(container)) return std::nullopt;
    const fs::path copy = plain.string() + ".check.enc";
    fs::copy_file(container, copy);
    ScriptedFrontEnd back;
    back.rows = {copy.string()};
    back.passwords = {kPassword};
    if (Decrypt(back).done != 1) return std::nullopt;
    const fs::path out = plain.string() + ".check";
    std::string content = ReadFile(out.string());
    fs::remove(out);
    return content;
}

class BatchRace : public ::testing::TestWithParam<RaceCase> {
protected:
    TempDir root{TempDir::Trash::Inside};
    fs::path work = root.Path() / "work";
    fs::path moved = root.Path() / "work.moved";
    fs::path outside = root.Path() / "outside";

    void SetUp() override
    {
        fs::create_directory(work);
        fs::create_directory(outside);
        WriteFile((outside / "f").string(), "a file of someone else's");
        WriteFile((outside / "f.enc").string(), "another file of someone else's");
    }

    // The steps one undisturbed run takes, to attack between each two.
    size_t StepCount(bool encrypt)
    {
        TempDir scratch{TempDir::Trash::Inside};
        const std::string plain = scratch.File("f");
        WriteFile(plain, "probe");
        if (!encrypt) MakeContainer(plain, "probe");
        FaultyFileSystem files;
        ScriptedFrontEnd ui;
        ui.rows = {encrypt ? plain : plain + ".enc"};
        ui.passwords = {kPassword};
        encrypt ? Encrypt(ui, CipherMethod::XorKey, &files) : Decrypt(ui, &files);
        return files.steps.size();
    }

    static void MakeContainer(const std::string& plain, const std::string& content)
    {
        WriteFile(plain, content);
        ScriptedFrontEnd maker;
        maker.rows = {plain};
        maker.passwords = {kPassword};
        ASSERT_EQ(Encrypt(maker, CipherMethod::XorKey).done, 1);
    }
};

TEST_P(BatchRace, NothingOutsideChangesAndNoContentIsLost)
{
    const RaceCase c = GetParam();
    const size_t steps = StepCount(c.encrypt);
    ASSERT_GT(steps, 10u);
    const std::string original = Pattern(70000, 3);
    // A path names whatever directory it names when the batch starts: the
    // attacks begin once the batch has opened it.
    for (size_t at = 1; at < steps; ++at) {
        SCOPED_TRACE("attack before step " + std::to_string(at));
        fs::remove_all(work);
        fs::remove_all(moved);
        fs::create_directory(work);
        const fs::path plain = work / "f";
        if (c.encrypt)
            WriteFile(plain.string(), original);
        else
            MakeContainer(plain.string(), original);
        const auto outsideBefore = Snapshot(outside);

        std::string latest = original;  // the content the user expects to keep
        FaultyFileSystem files;
        ScriptedFrontEnd second;
        size_t step = 0;
        files.beforeStep = [&](Step) {
            if (step++ != at) return;
            switch (c.attack) {
                case Attack::SwapDirectory:
                    fs::rename(work, moved);
                    fs::create_directory_symlink(outside, work);
                    break;
                case Attack::AppendToSource:
                    // Once the source is gone there is nothing to append to.
                    if (c.encrypt && fs::exists(work / "f")) {
                        std::ofstream((work / "f").string(), std::ios::app) << "one more line\n";
                        latest += "one more line\n";
                    }
                    break;
                case Attack::ReplaceSource:
                    if (c.encrypt) {
                        latest = "saved anew by an editor";
                        WriteFile((work / "f.new").string(), latest);
                        fs::rename(work / "f.new", work / "f");
                    }
                    break;
                case Attack::SecondRun:
                    second.rows = {c.encrypt ? (work / "f").string() : (work / "f.enc").string()};
                    second.passwords = {kPassword};
                    second.replaceExisting = true;
                    c.encrypt ? Encrypt(second, CipherMethod::XorKey) : Decrypt(second);
                    break;
            }
        };
        ScriptedFrontEnd ui;
        ui.rows = {c.encrypt ? plain.string() : plain.string() + ".enc"};
        ui.passwords = {kPassword};
        ui.replaceExisting = true;
        c.encrypt ? Encrypt(ui, CipherMethod::XorKey, &files) : Decrypt(ui, &files);

        // Nothing was written into, or removed from, the other directory.
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        EXPECT_FALSE(fs::exists(outside / ".xdg-data"));
        // The content survives, as the file or as its container.
        const fs::path home = fs::is_symlink(work) ? moved : work;
        if (fs::is_symlink(work)) fs::remove(work);
        const auto kept = PlainOf(home / "f");
        EXPECT_TRUE(kept && *kept == latest) << (kept ? kept->substr(0, 40) : "nothing left");
        for (const auto& entry : fs::directory_iterator(home))
            EXPECT_FALSE(IsHiddenNewFileName(entry.path().filename().string())) << entry.path();
        if (::testing::Test::HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, BatchRace,
    ::testing::Values(RaceCase{true, Attack::SwapDirectory}, RaceCase{true, Attack::AppendToSource},
                      RaceCase{true, Attack::ReplaceSource}, RaceCase{true, Attack::SecondRun},
                      RaceCase{false, Attack::SwapDirectory}, RaceCase{false, Attack::SecondRun}),
    RaceName);

class BatchMetadata : public ::testing::Test {
protected:
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;
};

// A set-user-ID program encrypted and decrypted comes back as a plain
// program: a run by root never hands out its rights through a file someone
// else prepared.
TEST_F(BatchMetadata, PermissionsTravelWithoutSetIdBits)
{
    const std::string path = dir.File("tool");
    WriteFile(path, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(path.c_str(), 06751), 0);
    ui.rows = {path};
    ASSERT_EQ(Encrypt(ui, CipherMethod::Shift3).done, 1);
    struct stat st {};
    ASSERT_EQ(::stat((path + ".enc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);

    ASSERT_EQ(::chmod((path + ".enc").c_str(), 04755), 0);
    ui = ScriptedFrontEnd();
    ui.rows = {path + ".enc"};
    ASSERT_EQ(Decrypt(ui).done, 1);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// Root encrypting a user's private file gives a container that user owns.
TEST_F(BatchMetadata, OwnerAndGroupTravelWhereTheRunMaySetThem)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    const std::string path = dir.File("private");
    WriteFile(path, "mine");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ui.rows = {path};
    ASSERT_EQ(Encrypt(ui, CipherMethod::Hex).done, 1);
    struct stat st {};
    ASSERT_EQ(::stat((path + ".enc").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

std::optional<std::string> Attribute(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    if (n < 0) return std::nullopt;
    return std::string(value, static_cast<size_t>(n));
}

// The access control list (one that denies someone) and the user's own
// attributes survive a round trip.
TEST_F(BatchMetadata, AccessControlListAndUserAttributesTravel)
{
    const std::string path = dir.File("shared.txt");
    WriteFile(path, "content");
    if (::setxattr(path.c_str(), "user.note", "keep me", 7, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    // version 2; user::rw-, user:65534 ---, group::r--, mask::r--, other::r--
    const uint8_t acl[] = {2,    0, 0, 0,                          //
                           0x01, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,  //
                           0x02, 0, 0, 0, 0xfe, 0xff, 0,    0,     //
                           0x04, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  //
                           0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  //
                           0x20, 0, 4, 0, 0xff, 0xff, 0xff, 0xff};
    const bool haveAcl =
        ::setxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
    const auto aclBefore = Attribute(path, "system.posix_acl_access");

    ui.rows = {path};
    ASSERT_EQ(Encrypt(ui, CipherMethod::Shift9).done, 1);
    EXPECT_EQ(Attribute(path + ".enc", "user.note"), "keep me");
    if (haveAcl) {
        EXPECT_EQ(Attribute(path + ".enc", "system.posix_acl_access"), aclBefore);
    }

    ui = ScriptedFrontEnd();
    ui.rows = {path + ".enc"};
    ASSERT_EQ(Decrypt(ui).done, 1);
    EXPECT_EQ(ReadFile(path), "content");
    EXPECT_EQ(Attribute(path, "user.note"), "keep me");
    if (haveAcl) {
        EXPECT_EQ(Attribute(path, "system.posix_acl_access"), aclBefore);
    }
}

// A directory's default access control list, which every file made in it
// gets, never reaches the new file: a container or plain file closed to
// someone stays closed to them.
TEST_F(BatchMetadata, ADirectorysDefaultAccessListNeverWidensTheNewFile)
{
    const std::string folder = dir.File("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // version 2; user::rwx, user:65534 r--, group::r-x, mask::r-x, other::r-x
    const uint8_t defaults[] = {2,    0, 0, 0,                          //
                                0x01, 0, 7, 0, 0xff, 0xff, 0xff, 0xff,  //
                                0x02, 0, 4, 0, 0xfe, 0xff, 0,    0,     //
                                0x04, 0, 5, 0, 0xff, 0xff, 0xff, 0xff,  //
                                0x10, 0, 5, 0, 0xff, 0xff, 0xff, 0xff,  //
                                0x20, 0, 5, 0, 0xff, 0xff, 0xff, 0xff};
    if (::setxattr(folder.c_str(), "system.posix_acl_default", defaults, sizeof defaults, 0) != 0)
        GTEST_SKIP() << "no access control lists on this file system";
    const std::string path = folder + "/sheet";
    WriteFile(path, "figures");
    ASSERT_EQ(::removexattr(path.c_str(), "system.posix_acl_access"), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ui.rows = {path};
    ASSERT_EQ(Encrypt(ui, CipherMethod::Shift3).done, 1);
    struct stat st {};
    ASSERT_EQ(::stat((path + ".enc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Attribute(path + ".enc", "system.posix_acl_access"), std::nullopt);

    ui = ScriptedFrontEnd();
    ui.rows = {path + ".enc"};
    ASSERT_EQ(Decrypt(ui).done, 1);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), std::nullopt);
    EXPECT_EQ(ReadFile(path), "figures");
}

class BatchNames : public ::testing::Test {
protected:
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;
};

// The new file's hidden name does not depend on the final name, so a name
// up to the file system's limit can be reached; one past it is reported.
TEST_F(BatchNames, LongestNamesWorkAndOnePastTheLimitIsReported)
{
    const std::string longest = dir.File(std::string(251, 'a'));
    const std::string tooLong = dir.File(std::string(252, 'b'));
    WriteFile(longest, "fits");
    WriteFile(tooLong, "does not fit");
    ui.rows = {longest, tooLong};
    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Shift3);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::NameTooLong));
    EXPECT_EQ(ui.reports[0].file, tooLong);
    EXPECT_EQ(ui.reports[0].target, tooLong + ".enc");
    EXPECT_EQ(ReadFile(tooLong), "does not fit");
    ASSERT_TRUE(fs::exists(longest + ".enc"));  // a 255-byte name

    ui = ScriptedFrontEnd();
    ui.rows = {longest + ".enc"};
    EXPECT_EQ(Decrypt(ui).done, 1);
    EXPECT_EQ(ReadFile(longest), "fits");
}

// A second run on a file another run holds reports it in use and keeps it;
// a hard-linked file is reported and kept.
TEST_F(BatchNames, FilesInUseAndHardLinkedFilesAreKept)
{
    const std::string busy = dir.File("busy");
    const std::string linked = dir.File("linked");
    const std::string other = dir.File("other-name");
    WriteFile(busy, "busy");
    WriteFile(linked, "two names");
    fs::create_hard_link(linked, other);
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ui.rows = {busy, linked};
    const BatchOutcome outcome = Encrypt(ui, CipherMethod::Shift3);
    ::close(held);
    EXPECT_EQ(outcome.reported, 2);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::InUse, ReportCode::HardLinked));
    EXPECT_EQ(ui.reports[1].actual, 2u);
    EXPECT_EQ(ReadFile(busy), "busy");
    EXPECT_EQ(ReadFile(linked), "two names");
    EXPECT_FALSE(fs::exists(busy + ".enc"));
    EXPECT_FALSE(fs::exists(linked + ".enc"));
}

// A hidden new file that a running batch holds is never cleared by another.
TEST_F(BatchNames, AHeldHiddenFileIsNotClearedAsStale)
{
    const std::string live = dir.File(".sealer-Zz9Zz9Zz9Z.tmp");
    WriteFile(live, "another run's new file");
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::string path = dir.File("x");
    WriteFile(path, "x");
    ui.rows = {path};
    EXPECT_EQ(Encrypt(ui, CipherMethod::Shift3).done, 1);
    ::close(held);
    EXPECT_EQ(ReadFile(live), "another run's new file");
}

}  // namespace

// A folder's files are found by a walk and worked on afterwards (at once on
// the command line, when the user presses a button in the window). A
// subfolder swapped for a link to another directory in between leads the
// batch nowhere: its files are reported, the other directory is untouched.
TEST(FolderBatchTest, ASubfolderSwappedAfterTheWalkIsReportedAndNothingElsewhereChanges)
{
    TempDir dir;
    const fs::path top = dir.Path() / "top";
    const fs::path victim = dir.Path() / "victim";
    fs::create_directories(top / "a");
    fs::create_directories(top / "z");
    fs::create_directories(victim);
    WriteFile((top / "a" / "one").string(), "one");
    WriteFile((top / "z" / "secret").string(), "mine");
    WriteFile((victim / "secret").string(), "not yours");

    FolderWalkResult walk;
    ASSERT_TRUE(WalkFolder(top.string(), walk));
    ASSERT_EQ(walk.files.size(), 2u);
    fs::rename(top / "z", top / "z.old");
    fs::create_directory_symlink(victim, top / "z");

    ScriptedFrontEnd ui;
    ui.rows = walk.files;
    ui.passwords = {kPassword};
    ui.forBatch = true;
    BatchOptions options;
    options.knownDirectories = walk.directories;
    const BatchOutcome outcome = RunEncryptBatch(ui, ui.Start(), CipherMethod::Sealed, options);

    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.reported, 1);
    EXPECT_TRUE(fs::exists(top / "a" / "one.enc"));
    EXPECT_EQ(ReadFile((victim / "secret").string()), "not yours");
    EXPECT_FALSE(fs::exists(victim / "secret.enc"));
    EXPECT_EQ(ReadFile((top / "z.old" / "secret").string()), "mine");
    EXPECT_THAT(ui.events,
                ::testing::Contains("Tell:DirectoryChanged " + (top / "z" / "secret").string()));
}
