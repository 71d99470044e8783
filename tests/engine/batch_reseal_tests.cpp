// The Re-seal batch on real files: containers of every method become Sealed
// ones of the same name, the old container goes to the trash, and whatever
// fails, the name holds the old container or the complete new one.

#include "batch_support.h"

#include "engine/ContainerHeader.h"
#include "sys/FileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace sealer;

using namespace batchtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The password of the committed samples, and the new one.
const std::string kSamplePassword = "Sample2024pass";
const std::string kNewPassword = "NewSeal77";

std::string SamplePath(const std::string& name)
{
    return std::string(SEALER_TEST_DATA_DIR) + "/containers/" + name;
}

// The method number in a container's header.
int MethodOf(const std::string& bytes)
{
    const Expected<ContainerHeader> parsed =
        ParseContainerHeader(reinterpret_cast<const uint8_t*>(bytes.data()),
                             std::min<size_t>(bytes.size(), kHeaderSize));
    return parsed ? parsed->method : -1;
}

class ResealBatch : public ::testing::Test {
protected:
    TempDir dir{TempDir::Trash::Inside};
    ScriptedFrontEnd ui;

    // A copy of a committed sample container in the test's directory.
    std::string CopySample(const std::string& sample, const std::string& name)
    {
        const std::string path = dir.File(name);
        WriteFile(path, ReadFile(SamplePath(sample)));
        return path;
    }

    // A container of `content` made by the Encrypt batch.
    std::string MakeContainer(const std::string& name, const std::string& content,
                              CipherMethod method, const std::string& password)
    {
        const std::string plain = dir.File(name.substr(0, name.size() - 4));
        WriteFile(plain, content);
        ScriptedFrontEnd maker;
        maker.rows = {plain};
        maker.passwords = {password};
        EXPECT_EQ(Encrypt(maker, method).done, 1);
        return dir.File(name);
    }

    // What `container` decrypts to with `password` (the container itself is
    // decrypted in a copy, so that it stays; the copy goes for good, not to
    // the trash the test looks at).
    std::string Opened(const std::string& container, const std::string& password)
    {
        TempDir scratch;
        const std::string copy = (scratch.Path() / "copy.enc").string();
        WriteFile(copy, ReadFile(container));
        ScriptedFrontEnd opener;
        opener.rows = {copy};
        opener.passwords = {password};
        BatchOptions options;
        options.removeContainers = true;
        if (RunDecryptBatch(opener, opener.Start(), options).done != 1) return "<not opened>";
        return ReadFile((scratch.Path() / "copy").string());
    }

    std::map<std::string, std::string> Trash() const
    {
        const fs::path files = dir.Path() / ".xdg-data" / "Trash" / "files";
        return fs::exists(files) ? Snapshot(files) : std::map<std::string, std::string>{};
    }

    // The names in the trash's info/.
    std::vector<std::string> TrashInfo() const
    {
        std::vector<std::string> names;
        const fs::path info = dir.Path() / ".xdg-data" / "Trash" / "info";
        if (fs::exists(info))
            for (const auto& entry : fs::directory_iterator(info))
                names.push_back(entry.path().filename());
        return names;
    }
};

// The system's files as on FAT or exFAT: no second names.
std::unique_ptr<FileSystem> WithoutHardLinks()
{
    FileSystemLimits limits;
    limits.hardLinks = false;
    return MakeSystemFileSystem(limits);
}

// Every older method, in the current and the older header, of sizes that
// cover an empty body, a partial unit and several units.
struct SampleCase {
    const char* sample;
    bool takesPassword;
};

const SampleCase kSamples[] = {
    {"x-Hex-10000.enc", false},      {"y-Hex-101.enc", false},      {"x-Shift3-0.enc", false},
    {"y-Shift3-10000.enc", false},   {"x-Shift9-101.enc", false},   {"x-XorKey-10000.enc", true},
    {"y-XorKey-1.enc", true},        {"x-XorNotKey-100.enc", true}, {"y-XorNotKey-10000.enc", true},
    {"x-Aes128Cfb-10000.enc", true}, {"y-Aes128Cfb-101.enc", true}, {"x-Aes128Cfb-0.enc", true},
};

TEST_F(ResealBatch, EveryOlderMethodBecomesSealedUnderTheSameName)
{
    for (const SampleCase& c : kSamples) {
        SCOPED_TRACE(c.sample);
        const std::string original = ReadFile(SamplePath(c.sample));
        const std::string path = CopySample(c.sample, "data.enc");
        std::string size = c.sample;
        size = size.substr(size.rfind('-') + 1);
        size = size.substr(0, size.size() - 4);
        const std::string plain = ReadFile(SamplePath("plain-" + size));

        ScriptedFrontEnd run;
        run.rows = {path};
        run.passwords = {kSamplePassword, kNewPassword};
        if (!c.takesPassword) run.passwords = {kNewPassword};
        const BatchOutcome outcome = Reseal(run);
        EXPECT_EQ(outcome.done, 1);
        // The old password is asked (and checked) before the new one.
        if (c.takesPassword)
            EXPECT_THAT(run.Only("Password:"), ElementsAre("1", "new"));
        else
            EXPECT_THAT(run.Only("Password:"), ElementsAre("new"));
        EXPECT_THAT(run.Codes(), ElementsAre(ReportCode::ResealDone));
        EXPECT_TRUE(run.rows.empty());

        const std::string now = ReadFile(path);
        EXPECT_EQ(MethodOf(now), static_cast<int>(CipherMethod::Sealed));
        EXPECT_TRUE(Opened(path, kNewPassword) == plain);
        // The old container is in the trash as it was; nothing else is left.
        const auto trash = Trash();
        ASSERT_EQ(trash.size(), 1u);
        EXPECT_TRUE(trash.begin()->second == original);
        EXPECT_THAT(Entries(dir), ElementsAre("data.enc"));
        fs::remove_all(dir.Path() / ".xdg-data" / "Trash");
    }
}

TEST_F(ResealBatch, SealedContainerTakesTheNewPassword)
{
    const std::string content = Pattern(70000, 3);
    const std::string path = MakeContainer("s.dat.enc", content, CipherMethod::Sealed, "OldSeal11");
    const std::string before = ReadFile(path);
    ui.rows = {path};
    ui.passwords = {"OldSeal11", kNewPassword};
    EXPECT_EQ(Reseal(ui).done, 1);
    EXPECT_TRUE(Opened(path, kNewPassword) == content);
    EXPECT_EQ(Opened(path, "OldSeal11"), "<not opened>");
    const auto trash = Trash();
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_TRUE(trash.begin()->second == before);
}

// Files the batch keeps as they are: each is reported, its bytes and the
// directory stay, the trash stays empty.
TEST_F(ResealBatch, KeptFilesAreReportedAndUntouched)
{
    struct Case {
        const char* name;
        std::function<std::string()> make;
        std::vector<std::optional<std::string>> passwords;
        ReportCode code;
        bool newPasswordAsked;
    };
    const Case cases[] = {
        {"wrong_old_password",
         [this] { return CopySample("x-Aes128Cfb-10000.enc", "a.enc"); },
         {"WrongPass99", kNewPassword},
         ReportCode::PasswordRejected,
         false},
        {"already_sealed_with_the_new_password",
         [this] {
             return MakeContainer("b.dat.enc", "sealed already", CipherMethod::Sealed,
                                  kNewPassword);
         },
         {kNewPassword, kNewPassword},
         ReportCode::AlreadySealed,
         true},
        {"not_a_container",
         [this] {
             const std::string path = dir.File("c.enc");
             WriteFile(path, "just some text, no header at all, long enough to be read");
             return path;
         },
         {kNewPassword},
         ReportCode::NotAContainer,
         false},
        {"damaged_header",
         [this] { return CopySample("broken-unknown-method.enc", "d.enc"); },
         {kNewPassword},
         ReportCode::Damaged,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        const auto before = Snapshot(dir.Path());
        ScriptedFrontEnd run;
        run.rows = {path};
        run.passwords.assign(c.passwords.begin(), c.passwords.end());
        const BatchOutcome outcome = Reseal(run);
        EXPECT_EQ(outcome.done, 0);
        EXPECT_EQ(outcome.reported, 1);
        EXPECT_THAT(run.Codes(), ElementsAre(c.code));
        EXPECT_EQ(run.Only("Password:new").size(), c.newPasswordAsked ? 1u : 0u);
        EXPECT_TRUE(Snapshot(dir.Path()) == before);
        EXPECT_TRUE(Trash().empty());
        EXPECT_TRUE(run.rows.empty());  // reported rows leave the list
        fs::remove(path);
    }
}

// The new password is asked once for the whole batch, the old one per
// container as decryption does; a wrong old one for one file leaves the
// others going.
TEST_F(ResealBatch, NewPasswordIsAskedOnceForTheBatch)
{
    const std::string a = CopySample("x-XorKey-100.enc", "a.enc");
    const std::string b = CopySample("x-Hex-100.enc", "b.enc");
    const std::string c = CopySample("y-Aes128Cfb-100.enc", "c.enc");
    ui.rows = {a, b, c};
    ui.forBatch = true;
    ui.passwords = {kSamplePassword, kNewPassword};
    const BatchOutcome outcome = Reseal(ui);
    EXPECT_EQ(outcome.done, 3);
    EXPECT_THAT(ui.Only("Password:"), ElementsAre("1", "new"));
    const std::string plain = ReadFile(SamplePath("plain-100"));
    for (const std::string& path : {a, b, c}) EXPECT_TRUE(Opened(path, kNewPassword) == plain);
}

// A new password the rules refuse makes no container; the old one stays.
TEST_F(ResealBatch, UnacceptableNewPasswordKeepsTheContainer)
{
    const std::string path = CopySample("x-Shift3-100.enc", "a.enc");
    const auto before = Snapshot(dir.Path());
    ui.rows = {path};
    ui.passwords = {"short"};
    const BatchOutcome outcome = Reseal(ui);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_TRUE(Snapshot(dir.Path()) == before);
    EXPECT_TRUE(Trash().empty());
}

TEST_F(ResealBatch, EmptyListIsReported)
{
    EXPECT_EQ(Reseal(ui).done, 0);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::ResealEmptyList));
}

// Where no trash can keep the old container, nothing is replaced.
TEST_F(ResealBatch, NoTrashMeansNoReplacement)
{
    const std::string path = CopySample("x-XorKey-10000.enc", "a.enc");
    const auto before = Snapshot(dir.Path());
    FaultyFileSystem files;
    files.noTrash = true;
    ui.rows = {path};
    ui.passwords = {kSamplePassword, kNewPassword};
    const BatchOutcome outcome = Reseal(ui, &files);
    EXPECT_EQ(outcome.reported, 1);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::NotResealed));
    EXPECT_TRUE(Snapshot(dir.Path()) == before);
}

// A failure at any step of the work: the name still holds the old container,
// byte for byte, nothing else is in the directory, and the trash holds no
// copy of it (a second name given before the failure is taken back).
TEST_F(ResealBatch, FailureAtAnyStepLeavesTheOldContainer)
{
    struct Fault {
        const char* name;
        std::function<void(FaultyFileSystem&)> rig;
        ReportCode code;
    };
    const Fault faults[] = {
        {"read_only_directory", [](FaultyFileSystem& f) { f.createError = EROFS; },
         ReportCode::FileError},
        {"disk_full_mid_write",
         [](FaultyFileSystem& f) {
             f.writeError = ENOSPC;
             f.writeAllowance = 100000;
         },
         ReportCode::FileError},
        {"read_error_mid_file",
         [](FaultyFileSystem& f) {
             f.readError = EIO;
             f.readAllowance = 65536;
         },
         ReportCode::FileError},
        {"writeback_fails", [](FaultyFileSystem& f) { f.settleError = EIO; },
         ReportCode::FileError},
        {"sync_fails", [](FaultyFileSystem& f) { f.syncError = EIO; }, ReportCode::FileError},
        {"read_back_differs", [](FaultyFileSystem& f) { f.corruptReadBack = true; },
         ReportCode::VerifyMismatch},
        {"metadata_not_carried", [](FaultyFileSystem& f) { f.metadataError = ENOTSUP; },
         ReportCode::MetadataNotCopied},
        {"file_shorter_than_its_size", [](FaultyFileSystem& f) { f.sourceEndsAfter = 123456; },
         ReportCode::ChangedWhileRead},
        {"trash_fails", [](FaultyFileSystem& f) { f.trashError = EIO; }, ReportCode::NotResealed},
        {"rename_refused_after_the_trash_took_a_copy",
         [](FaultyFileSystem& f) { f.publishError = EACCES; }, ReportCode::FileError},
    };
    const std::string content = Pattern(600000, 5);
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const std::string path =
            MakeContainer("v.dat.enc", content, CipherMethod::XorKey, kSamplePassword);
        const auto before = Snapshot(dir.Path());
        FaultyFileSystem files;
        fault.rig(files);
        ScriptedFrontEnd run;
        run.rows = {path};
        run.passwords = {kSamplePassword, kNewPassword};
        BatchOptions options;
        options.files = &files;
        options.chunkSize = 64 * 1024;
        const BatchOutcome outcome = RunResealBatch(run, run.Start(), options);
        EXPECT_EQ(outcome.done, 0);
        ASSERT_FALSE(run.reports.empty());
        EXPECT_EQ(run.reports[0].code, fault.code) << CodeName(run.reports[0].code);
        EXPECT_TRUE(Snapshot(dir.Path()) == before);
        EXPECT_TRUE(Trash().empty());
        EXPECT_EQ(run.events.back(), "Ended");
        fs::remove(path);
    }
}

// The step that gives the old container its second name comes before the
// one that gives the new container the name, and the old one is never
// removed by name.
TEST_F(ResealBatch, TrashTakesTheOldContainerBeforeTheNameChanges)
{
    const std::string path = CopySample("x-XorKey-10000.enc", "a.enc");
    FaultyFileSystem files;
    ui.rows = {path};
    ui.passwords = {kSamplePassword, kNewPassword};
    ASSERT_EQ(Reseal(ui, &files).done, 1);
    const auto& steps = files.steps;
    const auto link = std::find(steps.begin(), steps.end(), Step::LinkIntoTrash);
    const auto publish = std::find(steps.begin(), steps.end(), Step::Publish);
    ASSERT_NE(link, steps.end());
    ASSERT_NE(publish, steps.end());
    EXPECT_LT(link, publish);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::Remove), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::Trash), 0);
}

// Where the file system has no hard links, the trash gets a flushed copy of
// the old container instead of a second name, before the new container takes
// the name.
TEST_F(ResealBatch, WithoutHardLinksTheTrashGetsACopyFirst)
{
    const std::string path = CopySample("x-Aes128Cfb-10000.enc", "a.enc");
    const std::string original = ReadFile(path);
    const auto limited = WithoutHardLinks();
    FaultyFileSystem files(*limited);
    // Until the copy is complete and flushed, the trash offers nothing under
    // the container's name (a run killed then leaves no partial copy there).
    std::optional<bool> namedEarly;
    files.beforeStep = [&](Step step) {
        if (step == Step::SettleTrashCopy)
            namedEarly = fs::exists(dir.Path() / ".xdg-data" / "Trash" / "files" / "a.enc");
    };
    ui.rows = {path};
    ui.passwords = {kSamplePassword, kNewPassword};
    ASSERT_EQ(Reseal(ui, &files).done, 1);
    EXPECT_EQ(namedEarly, false);
    EXPECT_THAT(ui.Codes(), ElementsAre(ReportCode::ResealDone));
    EXPECT_EQ(MethodOf(ReadFile(path)), static_cast<int>(CipherMethod::Sealed));
    EXPECT_TRUE(Opened(path, kNewPassword) == ReadFile(SamplePath("plain-10000")));
    const auto trash = Trash();
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(trash.begin()->first, "a.enc");
    EXPECT_TRUE(trash.begin()->second == original);
    EXPECT_THAT(TrashInfo(), ElementsAre("a.enc.trashinfo"));
    EXPECT_THAT(Entries(dir), ElementsAre("a.enc"));

    const auto& steps = files.steps;
    const auto at = [&](Step step) { return std::find(steps.begin(), steps.end(), step); };
    ASSERT_NE(at(Step::SettleTrashCopy), steps.end());
    EXPECT_LT(at(Step::LinkIntoTrash), at(Step::CreateTrashCopy));
    EXPECT_LT(at(Step::CreateTrashCopy), at(Step::SettleTrashCopy));
    EXPECT_LT(at(Step::SettleTrashCopy), at(Step::Publish));
}

// A failure on the way to the trash's copy, or after it: nothing is
// replaced, the name holds the old container, and no copy, partial or
// whole, nor its info file is left in the trash.
TEST_F(ResealBatch, WithoutHardLinksAFailedCopyReplacesNothing)
{
    struct Fault {
        const char* name;
        // Rigs the layer; `path` is the container.
        std::function<void(FaultyFileSystem&, const std::string& path)> rig;
        ReportCode code;
        bool grows;  // the container gets more bytes during the run
    };
    const Fault faults[] = {
        {"trash_volume_full_mid_copy",
         [](FaultyFileSystem& f, const std::string&) {
             f.beforeStep = [&f](Step step) {
                 if (step != Step::CreateTrashCopy) return;
                 f.writeError = ENOSPC;
                 f.writeAllowance = 4000;
             };
         },
         ReportCode::NotResealed, false},
        {"copy_not_flushed",
         [](FaultyFileSystem& f, const std::string&) { f.settleCopyError = EIO; },
         ReportCode::NotResealed, false},
        {"container_grew_before_the_copy",
         [](FaultyFileSystem& f, const std::string& path) {
             f.beforeStep = [path](Step step) {
                 if (step == Step::CreateTrashCopy) WriteFile(path, ReadFile(path) + "more");
             };
         },
         ReportCode::NotResealed, true},
        {"container_grew_during_the_copy",
         [](FaultyFileSystem& f, const std::string& path) {
             auto copying = std::make_shared<bool>(false);
             f.beforeStep = [copying, path](Step step) {
                 if (step == Step::CreateTrashCopy) *copying = true;
                 if (step != Step::Write || !*copying) return;
                 WriteFile(path, ReadFile(path) + "more");
                 *copying = false;
             };
         },
         ReportCode::NotResealed, true},
        {"rename_refused_after_the_copy",
         [](FaultyFileSystem& f, const std::string&) { f.publishError = EACCES; },
         ReportCode::FileError, false},
    };
    const auto limited = WithoutHardLinks();
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const std::string path = CopySample("x-XorKey-10000.enc", "a.enc");
        const std::string original = ReadFile(path);
        FaultyFileSystem files(*limited);
        fault.rig(files, path);
        ScriptedFrontEnd run;
        run.rows = {path};
        run.passwords = {kSamplePassword, kNewPassword};
        const BatchOutcome outcome = Reseal(run, &files);
        EXPECT_EQ(outcome.done, 0);
        ASSERT_FALSE(run.reports.empty());
        EXPECT_EQ(run.reports[0].code, fault.code) << CodeName(run.reports[0].code);
        EXPECT_TRUE(ReadFile(path) == (fault.grows ? original + "more" : original));
        EXPECT_THAT(Entries(dir), ElementsAre("a.enc"));
        EXPECT_TRUE(Trash().empty());
        EXPECT_TRUE(TrashInfo().empty());
        fs::remove(path);
    }
}

// How the kernel names a file without a name in its events: "#" and the
// inode number.
bool IsUnnamedFile(const std::string& name)
{
    return name.size() > 1 && name[0] == '#' &&
           name.find_first_not_of("0123456789", 1) == std::string::npos;
}

// While a container is re-sealed, the only names that appear in its
// directory are the new file's (unnamed, or one of the program's hidden
// names) and the container's own: the plain content never gets a name there.
TEST(ResealWatch, NoOtherNameAppearsInTheDirectory)
{
    TempDir dir;  // the trash is elsewhere
    const std::string path = dir.File("watched.enc");
    {
        const std::string plain = dir.File("watched");
        WriteFile(plain, Pattern(300000, 9));
        ScriptedFrontEnd maker;
        maker.rows = {plain};
        maker.passwords = {kSamplePassword};
        ASSERT_EQ(Encrypt(maker, CipherMethod::Aes128Cfb).done, 1);
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(),
                                  IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE |
                                      IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB),
              0);
    ScriptedFrontEnd ui;
    ui.rows = {path};
    ui.passwords = {kSamplePassword, kNewPassword};
    BatchOptions options;
    options.chunkSize = 64 * 1024;
    ASSERT_EQ(RunResealBatch(ui, ui.Start(), options).done, 1);

    std::vector<std::string> names;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) names.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    ASSERT_FALSE(names.empty());
    bool renamed = false;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsUnnamedFile(name) || IsHiddenNewFileName(name) || name == "watched.enc");
        renamed = renamed || name == "watched.enc";
    }
    EXPECT_TRUE(renamed);
    EXPECT_THAT(Entries(dir), ElementsAre("watched.enc"));
}

}  // namespace
