/*
 * Checks how PowerClass reads and rewrites config.ini, a text file in which a key line is followed
 * by the line holding its value. The fixture points the program directory at a temporary folder,
 * so a test writes the file there, calls a PowerClass object and compares both the returned result
 * and the bytes left on disk. Two tables cover line splitting and replacement, and the tests after
 * them cover refused, failing and redirected writes. Failures come back as a Status with path,
 * errno and reason. Resource limits are set in a forked child, because a lowered limit would
 * otherwise stay with the test process.
 */
#include "support/Environment.h"
#include "support/Files.h"
#include "support/Results.h"
#include "support/TempDir.h"
#include "sys/BadTextFiles.h"
#include "sys/PowerClass.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

using namespace sealer;

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TextOf;
using testsupport::WriteFile;

namespace {

// Gives a test its own program directory with no config.ini in it yet; a test that needs the file
// calls WriteConfig first.
class ConfigFileTest : public testing::Test {
protected:
    testsupport::TempDir m_dir;
    // Must stay below m_dir: members are built in declaration order, and this one takes its path
    // from m_dir. It is also destroyed first, so the override ends before the directory object
    // goes.
    testsupport::ProgramDirScope m_scope{m_dir.Path().string()};
    // Tests compare this string with Status::Path(), so it has to be spelled exactly as the
    // program spells the path.
    std::string ConfigPath() const { return m_dir.File("config.ini"); }
    void WriteConfig(const std::string& content) { WriteFile(ConfigPath(), content); }
};

// One lookup: the file's bytes, the key asked for and the value line expected back.
struct ReadCase {
    // Becomes the last part of the test name, so it has to be unique in its table and made of
    // letters and digits.
    const char* name;
    // A C string, so a case cannot hold a zero byte.
    const char* content;
    const char* key;
    // Empty for a missing key, for a key with no line after it and for an empty value line alike;
    // the table does not tell these apart.
    const char* expected;
};

// Test listings show the case, not its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the parameter through WithParamInterface because ConfigFileTest already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class ReadConfigValueTest : public ConfigFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadConfigValueTest, FindsTheValueLine)
{
    WriteConfig(GetParam().content);
    PowerClass power;
    EXPECT_EQ(TextOf(power.ReadConfigValue(GetParam().key)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadConfigValueTest,
    testing::Values(
        ReadCase{"CrLf", "Product ID\r\nMorvaneSealer\r\nLanguage\r\n[1031]\r\n", "Language",
                 "[1031]"},
        ReadCase{"LfOnly", "Product ID\nMorvaneSealer\nLanguage\n[1031]\n", "Language", "[1031]"},
        ReadCase{"NoFinalLineEnd", "Language\n[1036]", "Language", "[1036]"},
        ReadCase{"LastEntryWins", "Language\n[1031]\nLanguage\n[1036]\n", "Language", "[1036]"},
        ReadCase{"KeyIsLastLine", "Homepage\nx\nLanguage\n", "Language", ""},
        ReadCase{"KeyIsLastLineAfterAValue", "Language\n[1031]\nLanguage", "Language", ""},
        ReadCase{"TrailingBlankOnKeyLine", "Language \n[1031]\n", "Language", ""},
        ReadCase{"LeadingBlankOnKeyLine", " Language\n[1031]\n", "Language", ""},
        ReadCase{"OtherCase", "language\n[1031]\n", "Language", ""},
        ReadCase{"MissingKey", "Homepage\nx\n", "Language", ""},
        ReadCase{"EmptyValueLine", "Language\n\nHomepage\nx\n", "Language", ""},
        ReadCase{"ValueLineEqualToTheKeyIsTaken", "Language\nHomepage\nx\n", "Homepage", "x"},
        ReadCase{"ValueLineIsConsumed", "Language\nLanguage\n[1033]\n", "Language", "Language"},
        ReadCase{"BlanksInValueKept", "Homepage\n  https://x  \n", "Homepage", "  https://x  "},
        ReadCase{"LoneCarriageReturnKept", "Language\r\r\n[1031]\n", "Language", ""},
        ReadCase{"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBFProduct ID\r\nMS\r\n", "Product ID",
                 "MS"},
        ReadCase{"ByteOrderMarkOnlyAtTheStart", "Product ID\n\xEF\xBB\xBFMS\n", "Product ID",
                 "\xEF\xBB\xBFMS"},
        ReadCase{"CarriageReturnsOnly", "Product ID\rMS\rLanguage\r[1031]\r", "Language", "[1031]"},
        ReadCase{"CarriageReturnsOnlyNoFinalLineEnd", "Language\r\r[1036]", "Language", ""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// One rewrite: the file before, the key and its new value, and the complete file after.
struct WriteCase {
    const char* name;
    const char* content;
    const char* key;
    const char* value;
    // The whole file, so a line lost, added or ended differently fails the case too.
    const char* expected;
};

// Test listings show the case, not its bytes.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Built like ReadConfigValueTest, with the temporary config.ini from the one base and the case
// from the other.
class WriteConfigValueTest : public ConfigFileTest,
                             public testing::WithParamInterface<WriteCase> {};

TEST_P(WriteConfigValueTest, ReplacesValueLinesAndWritesEveryLineWithALineEnd)
{
    WriteConfig(GetParam().content);
    PowerClass power;
    // Holds for MissingKeyWritesTheSameLines as well: a key that is not there counts as success,
    // not as an error.
    EXPECT_TRUE(power.WriteConfigValue(GetParam().key, GetParam().value));
    EXPECT_EQ(ReadFile(ConfigPath()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteConfigValueTest,
    testing::Values(
        WriteCase{"CrLfBecomesPlatformLineEnd", "Product ID\r\nMS\r\nLanguage\r\n[----]\r\n",
                  "Language", "[1031]", "Product ID\nMS\nLanguage\n[1031]\n"},
        WriteCase{"NoFinalLineEnd", "Language\n[----]", "Language", "[1036]", "Language\n[1036]\n"},
        WriteCase{"DuplicateKeysBothReplaced", "Language\na\nX\nLanguage\nb\n", "Language", "c",
                  "Language\nc\nX\nLanguage\nc\n"},
        WriteCase{"MissingKeyWritesTheSameLines", "A\r\n1\r\n\r\n; note\r\n", "Language", "x",
                  "A\n1\n\n; note\n"},
        WriteCase{"ValueLineOfAnotherEntryIsAKeyLine", "A\nK\nK\nv\n", "K", "n", "A\nK\nn\nv\n"},
        WriteCase{"EmptyValue", "Language\n[1031]\n", "Language", "", "Language\n\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// The window's own settings: a key that is there has its value replaced, one
// that is not is added at the end, after a line end where the file lacks one.
TEST_F(ConfigFileTest, WriteOrAddReplacesAKeyThatIsThereAndAddsOneThatIsNot)
{
    // In the last case the CR LF lines stay as they are and the added pair ends in plain line
    // feeds, unlike WriteConfigValue, which rewrites the line ends of the whole file.
    const struct {
        const char* content;
        const char* expected;
    } cases[] = {
        {"Language\n[1031]\nMethod\n3\n", "Language\n[1031]\nMethod\n6\n"},
        {"Language\n[1031]\n", "Language\n[1031]\nMethod\n6\n"},
        {"Language\n[1031]", "Language\n[1031]\nMethod\n6\n"},
        {"Language\r\n[1031]\r\n", "Language\r\n[1031]\r\nMethod\n6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteConfig(c.content);
        PowerClass power;
        EXPECT_TRUE(power.WriteOrAddConfigValue("Method", "6"));
        EXPECT_EQ(ReadFile(ConfigPath()), c.expected);
        // Reading back shows that the added pair is found as an entry, which would fail if the key
        // had been glued to an unterminated last line.
        EXPECT_EQ(TextOf(power.ReadConfigValue("Method")), "6");
    }
}

// A key with no line after it has no value line to replace, so the write is refused instead of
// reporting a success that stored nothing.
TEST_F(ConfigFileTest, AKeyOnTheLastLineIsRefusedAndNothingIsWritten)
{
    PowerClass power;
    // The first text ends in the bare key. The second is a valid entry whose rewrite would give K,
    // K, so the refusal has to look at the new value as well as at the old lines.
    for (const char* content : {"Homepage\r\nx\r\nLanguage", "K\nv\n"}) {
        WriteConfig(content);
        // Converted to std::string because comparing the two char pointers would compare
        // addresses, not text.
        const std::string key = std::string(content) == "K\nv\n" ? "K" : "Language";
        // "K" = "K" turns the value line into a key line that is the last line.
        const Status status = power.WriteConfigValue(key, "K");
        EXPECT_EQ(status.Why(), Status::Reason::KeyWithoutValue) << content;
        EXPECT_EQ(status.Path(), ConfigPath());
        EXPECT_EQ(status.Detail(), key);
        EXPECT_EQ(ReadFile(ConfigPath()), content);
    }
}

// Neither reading nor writing creates config.ini, not even the call that may add a key.
TEST_F(ConfigFileTest, AMissingFileIsAFailureNamingIt)
{
    PowerClass power;
    // The calls run in the order listed. Had one of the writes created the file, a later call on
    // it would no longer fail with ENOENT.
    const Status failures[] = {
        power.ReadConfigValue("Language").status(),
        power.WriteConfigValue("Language", "[1031]"),
        power.WriteOrAddConfigValue("Method", "6"),
        power.FileHasSection(m_dir.File("missing.ini"), "[1031]").status(),
    };
    for (const Status& error : failures) {
        EXPECT_FALSE(error.ok());
        // Checks the directory part only, because the last call names missing.ini and the others
        // config.ini.
        EXPECT_NE(error.Path().find(m_dir.Path().string()), std::string::npos);
        EXPECT_EQ(error.Errno(), ENOENT) << error.ToString();
    }
    EXPECT_FALSE(fs::exists(ConfigPath()));
}

// Runs one check over the shared table of bad files; the table supplies the kind to create and the
// words expected in the reason.
class BadConfigTest : public ConfigFileTest,
                      public testing::WithParamInterface<testsupport::BadFileCase> {};

TEST_P(BadConfigTest, IsRefusedAtOnceNamingTheFileAndTheCause)
{
    testsupport::MakeBadFile(ConfigPath(), GetParam().kind, "Product ID\nMS\nLanguage\n[1031]\n");
    // symlink_status looks at the entry itself, so a link whose target is missing still counts as
    // existing. The value is taken before the calls to compare with afterwards.
    const bool existed = fs::exists(fs::symlink_status(ConfigPath()));
    PowerClass power;
    for (const Status& error : {power.ReadConfigValue("Language").status(),
                                power.WriteConfigValue("Language", "[1036]")}) {
        EXPECT_FALSE(error.ok());
        EXPECT_EQ(error.Path(), ConfigPath());
        EXPECT_NE(error.ReasonText().find(GetParam().reason), std::string::npos)
            << error.ReasonText();
    }
    // The refused write leaves whatever was there.
    EXPECT_EQ(fs::exists(fs::symlink_status(ConfigPath())), existed);
    // Counting the directory's entries also catches a temporary file left by the refused write:
    // one entry if the bad file exists, none if that kind leaves nothing at the path.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()),
              existed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadConfigTest, testing::ValuesIn(testsupport::kBadFiles),
                         [](const testing::TestParamInfo<testsupport::BadFileCase>& info) {
                             return std::string(info.param.name);
                         });

// An empty file is an error with its own reason, while a key missing from a file with content just
// reads as "".
TEST_F(ConfigFileTest, AnEmptyFileIsReportedAsEmpty)
{
    WriteConfig("");
    PowerClass power;
    const Status error = power.ReadConfigValue("Product ID").status();
    EXPECT_EQ(error.Path(), ConfigPath());
    EXPECT_EQ(error.ReasonText(), "the file is empty");
    EXPECT_EQ(power.WriteConfigValue("Language", "[1031]").Why(), Status::Reason::Empty);
    EXPECT_EQ(ReadFile(ConfigPath()), "");
}

// Reading must not keep an object per line. The file has 15 * 1024 * 1024 = 15,728,640 empty
// lines; at 32 bytes for a string object that alone would take 480 MiB, against a limit of 64 MiB.
TEST_F(ConfigFileTest, MillionsOfEmptyLinesAreReadInLittleMemory)
{
    // 15 MiB of empty lines, then the entry.
    WriteConfig(std::string(15 * 1024 * 1024, '\n') + "Language\n[1040]\n");
    // A child whose heap may not pass 64 MiB: a string per line would need
    // hundreds of megabytes.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // The limit is set in the child so that the test process keeps its own memory.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {
            64 << 20, 64 << 20
        };
        // Once the limit is reached, allocations fail and operator new throws bad_alloc, which the
        // handler below turns into exit code 2.
        setrlimit(RLIMIT_DATA, &limit);
        try {
            PowerClass power;
            const Expected<std::string> value = power.ReadConfigValue("Language");
            // _exit ends the child on the spot, so the fixture's destructors and the rest of the
            // test run happen in the parent alone. The code carries the result: 0 for the right
            // value, 1 for a wrong one, 3 for a failed read.
            _exit(!value ? 3 : *value == "[1040]" ? 0 : 1);
        } catch (const std::bad_alloc&) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal must stop
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong value, 2: out of memory, 3: another error";
}

TEST_F(ConfigFileTest, AnUnreadableFileIsAFailureWithTheReason)
{
    // A directory in the file's place fails to be read for root too, which a file without read
    // permission would not.
    fs::create_directory(ConfigPath());
    PowerClass power;
    const Status error = power.ReadConfigValue("Language").status();
    EXPECT_EQ(error.Path(), ConfigPath());
    // The expected text comes from the system's own message for EISDIR, so the test does not
    // depend on its wording.
    EXPECT_EQ(error.ReasonText(), std::generic_category().message(EISDIR));
}

TEST_F(ConfigFileTest, AFailedWriteLeavesTheFileAsItWas)
{
    const std::string original = "Language\r\n[----]\r\nHomepage\r\nhttps://example.invalid/\r\n";
    // Written before the fork, while no size limit applies yet.
    WriteConfig(original);
    // In a child limited to 16-byte files, writing the new content fails the
    // way a full disk would.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the size limit raises SIGXFSZ, which kills the process by default. With the
        // signal ignored, the write call fails with an error that the code under test can report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            16, 16
        };
        // The rewritten file would have 9 + 7 + 9 + 25 = 50 bytes, so it cannot fit into 16.
        setrlimit(RLIMIT_FSIZE, &limit);
        PowerClass power;
        const Status written = power.WriteConfigValue("Language", "[1031]");
        // A Status converts to true on success, so 1 means the failed write went unnoticed and 2
        // that it was reported with a reason other than System.
        _exit(written ? 1 : written.Why() == Status::Reason::System ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: another error";
    EXPECT_EQ(ReadFile(ConfigPath()), original);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 1);
}

// A write through a link has to land in the link's target. Putting a new file at config.ini would
// turn the link into a plain file and leave the target with its old value.
TEST_F(ConfigFileTest, AWriteKeepsPermissionsAndLinks)
{
    fs::create_directory(m_dir.File("real"));
    const std::string real = m_dir.File("real/config.ini");
    WriteFile(real, "Language\n[----]\n");
    // Group read without read for others is unlike the usual mode of a new file, so permissions
    // that were not carried over show up.
    chmod(real.c_str(), 0640);
    fs::create_symlink(real, ConfigPath());

    PowerClass power;
    EXPECT_TRUE(power.WriteConfigValue("Language", "[1036]"));
    EXPECT_TRUE(fs::is_symlink(ConfigPath()));
    EXPECT_EQ(ReadFile(real), "Language\n[1036]\n");
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type bits: 0100640 & 07777 is 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Renaming a new file over a protected one needs write permission on the directory only, so the
// file's own protection has to be honoured separately.
TEST_F(ConfigFileTest, AWriteProtectedFileIsNotReplaced)
{
    if (geteuid() == 0) GTEST_SKIP() << "write protection does not hold for this user";
    WriteConfig("Language\n[----]\n");
    chmod(ConfigPath().c_str(), 0444);
    PowerClass power;
    const Status written = power.WriteConfigValue("Language", "[1031]");
    EXPECT_EQ(written.Errno(), EACCES) << written.ToString();
    EXPECT_EQ(written.Path(), ConfigPath());
    EXPECT_EQ(ReadFile(ConfigPath()), "Language\n[----]\n");
}

// The reader looks once before the write, so a value it had kept from that first read would show
// up as a stale "[----]" in the second.
TEST_F(ConfigFileTest, AValueWrittenIsSeenByTheNextReadOfAnotherObject)
{
    WriteConfig("Language\n[----]\n");
    PowerClass writer;
    PowerClass reader;
    EXPECT_EQ(TextOf(reader.ReadConfigValue("Language")), "[----]");
    EXPECT_TRUE(writer.WriteConfigValue("Language", "[1040]"));
    EXPECT_EQ(TextOf(reader.ReadConfigValue("Language")), "[1040]");
}

// The line end is not part of the line, so "[1033]" before CR LF and "[1040]" without a line end
// both match. "[1031]" occurs twice, once behind "; " and once with a trailing blank, and matches
// neither time.
TEST_F(ConfigFileTest, FileHasSectionComparesWholeLines)
{
    const std::string path = m_dir.File("t.ini");
    WriteFile(path, "; [1031]\r\n[1033]\r\n00001 [1036]\r\n[1031] \n[1040]");
    PowerClass power;
    for (const auto& [line, expected] : {std::pair{"[1033]", true}, std::pair{"[1040]", true},
                                         std::pair{"[1031]", false}, std::pair{"[1036]", false}}) {
        const Expected<bool> has = power.FileHasSection(path, line);
        // Tests whether the call succeeded, not its answer; the answer is *has, which may well be
        // false.
        ASSERT_TRUE(has) << has.status().ToString();
        EXPECT_EQ(*has, expected) << line;
    }
}

}  // namespace

// Where config.ini lives: the build tree keeps it beside the program; an
// installed program (marked by the install step) keeps a copy per user.
TEST_F(ConfigFileTest, InstalledProgramKeepsItsSettingsPerUser)
{
    WriteConfig("Language\n[1033]\n");
    testsupport::TempDir home;
    // Just a path: nothing is created there, so the write also depends on the program making the
    // missing directories.
    const std::string xdg = home.File("xdg");
    struct Case {
        const char* name;
        bool installed;
        // nullptr stands for the variable not being set.
        const char* xdgConfigHome;
        std::string expected;
    };
    // XDG_CONFIG_HOME counts only for an installed program and only as an absolute path; otherwise
    // the settings go below .config in HOME.
    const Case cases[] = {
        {"build tree", false, xdg.c_str(), ConfigPath()},
        {"installed", true, xdg.c_str(), xdg + "/morvane-sealer/config.ini"},
        {"installed, no XDG_CONFIG_HOME", true, nullptr,
         home.File(".config/morvane-sealer/config.ini")},
        {"installed, relative XDG_CONFIG_HOME", true, "relative",
         home.File(".config/morvane-sealer/config.ini")},
    };
    testsupport::EnvScope homeScope("HOME", home.Path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::EnvScope xdgScope("XDG_CONFIG_HOME", c.xdgConfigHome);
        if (c.installed) {
            // The marker works by being there; its content is empty.
            WriteFile(m_dir.File("per-user-config"), "");
        } else {
            fs::remove(m_dir.File("per-user-config"));
        }
        // Created after the marker and the environment are in place, so it sees the settings of
        // this case.
        PowerClass power;
        EXPECT_EQ(TextOf(power.ReadConfigValue("Language")),
                  "[1033]");  // seeded from the shipped file
        EXPECT_TRUE(power.WriteConfigValue("Language", "[1031]"));
        EXPECT_EQ(ReadFile(c.expected), "Language\n[1031]\n");
        if (c.installed) {
            EXPECT_EQ(ReadFile(ConfigPath()), "Language\n[1033]\n");  // the shipped file stays
            // A later start keeps the user's choice.
            EXPECT_EQ(TextOf(PowerClass().ReadConfigValue("Language")), "[1031]");
            // The last two cases expect the same path. Without this removal the second would read
            // the [1031] left by the first instead of a fresh copy with [1033].
            fs::remove(c.expected);
        } else {
            // In the build tree the write changed the shipped file itself, so it is put back for
            // the cases that follow.
            WriteConfig("Language\n[1033]\n");
        }
    }
}
