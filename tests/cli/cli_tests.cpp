// The command-line tool on pipes: commands, passwords, messages and exit status.

#include "CliFixture.h"
#include "i18n/ReportText.h"
#include "i18n/TextIds.h"
#include "support/Environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace sealer;

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

TEST_F(Cli, RoundTripWithEveryWayOfNamingTheMethod)
{
    // nullptr leaves --method out. The names differ in case from the ones the help lists, and the
    // digits are the help's numbers: 3 is XorKey, 5 is Aes128Cfb.
    const char* methods[] = {nullptr, "Hex", "shift3", "SHIFT9", "3", "xornotkey", "5"};
    int seed = 0;
    for (const char* method : methods) {
        SCOPED_TRACE(method ? method : "(default)");
        // seed grows by one each round, so both files get new Pattern arguments and a file left
        // over from an earlier round would not pass for this one's.
        const std::string first = Pattern(3000 + seed, seed);
        const std::string second = Pattern(17, seed + 100);
        Add("one.dat", first);
        Add("two.dat", second);
        std::vector<std::string> args = {"encrypt", "--password-fd", "3"};
        if (method) args.insert(args.end(), {"--method", method});
        args.insert(args.end(), {"one.dat", "two.dat"});
        // The password has a line end here and none for the decryption below; both must be read as
        // the same eight characters.
        ChildResult r = Run(args, std::string("Secret42\n"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, Text(TextId::EncryptDone) + "\n");
        EXPECT_FALSE(fs::exists(work / "one.dat"));
        ASSERT_TRUE(fs::exists(work / "one.dat.enc"));

        // The value is joined to the option with "=" here and given as an argument of its own
        // above, so both spellings are covered.
        r = Run({"decrypt", "--password-fd=3", "one.dat.enc", "two.dat.enc"},
                std::string("Secret42"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, Text(TextId::DecryptDone) + "\n");
        EXPECT_EQ(ReadFile(work / "one.dat"), first);
        EXPECT_EQ(ReadFile(work / "two.dat"), second);
        EXPECT_FALSE(fs::exists(work / "one.dat.enc"));
        ++seed;
    }
}

TEST_F(Cli, DefaultMethodIsSealed)
{
    Add("a", "abc");
    // The line ends in CR LF here and in LF for the decryption. Were the CR kept as part of the
    // password, the two would differ and the second run would be refused.
    EXPECT_EQ(Run({"encrypt", "--password-fd", "3", "a"}, std::string("Secret42\r\n")).status, 0);
    // The byte at offset 29 holds the method's number, and the help lists Sealed as 6.
    EXPECT_EQ(ReadFile(work / "a.enc")[29], 6);
    EXPECT_EQ(Run({"decrypt", "--password-fd", "3", "a.enc"}, std::string("Secret42\n")).status, 0);
    EXPECT_EQ(ReadFile(work / "a"), "abc");
}

// A well-formed but wrong password is a report about the file, so the status is 1; a password that
// breaks the rules gives 2, as in the next test.
TEST_F(Cli, WrongPasswordKeepsContainerAndExitsOne)
{
    Add("a", "private");
    ASSERT_EQ(
        Run({"encrypt", "--password-fd", "3", "--method", "XorKey", "a"}, std::string("Secret42"))
            .status,
        0);
    const std::string sealed = ReadFile(work / "a.enc");
    const ChildResult r = Run({"decrypt", "--password-fd", "3", "a.enc"}, std::string("Wrong9876"));
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(Text(TextId::PasswordRejected)));
    // Compared byte by byte, since a container that merely still exists could have been rewritten.
    EXPECT_EQ(ReadFile(work / "a.enc"), sealed);
    EXPECT_FALSE(fs::exists(work / "a"));
}

// Two files are named so that a run which refuses the password after starting on the first would
// show up in the comparison of the whole directory.
TEST_F(Cli, RefusedPasswordExitsTwoAndTouchesNothing)
{
    Add("a", "one");
    Add("b", "two");
    const auto before = Files();
    const struct {
        const char* password;
        // "abc12" is too short with five characters, and "" arrives as a line that holds nothing
        // but its end. The last password has a two-byte UTF-8 letter in it; its final 1 is written
        // \x31 because a plain digit would be taken into the hex escape before it.
        int text;  // the rule's message, or 0 for the length limit
    } cases[] = {
        {"abc12", TextId::PasswordTooShort},
        {"", TextId::PasswordTooShort},
        {"pass word", TextId::PasswordBadCharacter},
        {"Geheim\xC3\xA4\x31", TextId::PasswordBadCharacter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const ChildResult r =
            Run({"encrypt", "--password-fd", "3", "a", "b"}, std::string(c.password) + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(Text(c.text)));
        EXPECT_EQ(Files(), before);
    }
    // 128 characters is one more than the limit, and no line end follows, so the end of the input
    // must not excuse the length.
    const ChildResult tooLong =
        Run({"encrypt", "--password-fd", "3", "a", "b"}, std::string(128, 'x'));
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_THAT(tooLong.err, HasSubstr("127"));
    EXPECT_EQ(Files(), before);
}

// Keeps a pipe fed and open while the tool runs: `burst` bytes, then a pause.
class EndlessWriter {
public:
    // The thread counts what the pipe accepted, not what it tried to write, so that Consumed() can
    // work out what the reader took.
    EndlessWriter(size_t burst, std::chrono::milliseconds pause)
    {
        // O_CLOEXEC keeps both ends from leaking into the child, which is to see the pipe as its
        // descriptor 3 and nowhere else.
        EXPECT_EQ(::pipe2(m_fds, O_CLOEXEC), 0);
        ::fcntl(m_fds[1], F_SETFL, O_NONBLOCK);  // a full pipe must not block Stop()
        m_thread = std::thread([this, burst, pause] {
            const std::string bytes(burst, 'x');
            while (!m_stop) {
                // On a full pipe this returns -1 and nothing is counted. The read end stays open
                // in this process until the destructor, so writing after the tool has ended raises
                // no SIGPIPE.
                const ssize_t n = ::write(m_fds[1], bytes.data(), bytes.size());
                if (n > 0) m_written += static_cast<size_t>(n);
                // After a failed write the thread waits 1 ms whatever the pause, or a full pipe
                // would keep it spinning.
                std::this_thread::sleep_for(n > 0 ? pause : std::chrono::milliseconds(1));
            }
        });
    }
    ~EndlessWriter()
    {
        // The thread must be gone before the descriptors are closed, because it writes to one of
        // them, and before m_thread is destroyed, because destroying a joinable std::thread ends
        // the program.
        Stop();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    int ReadEnd() const { return m_fds[0]; }
    void Stop()
    {
        m_stop = true;
        // The tests call Stop and the destructor calls it again; the second call finds nothing to
        // join.
        if (m_thread.joinable()) m_thread.join();
    }
    // Bytes taken out of the pipe (after Stop).
    size_t Consumed() const
    {
        int pending = 0;
        EXPECT_EQ(::ioctl(m_fds[0], FIONREAD, &pending), 0);
        // With 4096 bytes written and 3966 still pending, the reader took 130.
        return m_written - static_cast<size_t>(pending);
    }

private:
    int m_fds[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    // Not atomic: the thread alone changes it, and it is read after the join in Stop, which makes
    // the final value visible.
    size_t m_written = 0;
    std::thread m_thread;
};

// A reader that waits for a line end or for the end of the input would hang on these sources; the
// tool has to give up by length.
TEST_F(Cli, PasswordSourceWithoutLineEndIsRefusedOnceTooLong)
{
    Add("a", "one");
    const auto before = Files();
    const std::vector<std::string> args = {"encrypt", "--password-fd", "3", "a"};
    {
        SCOPED_TRACE("/dev/zero");
        // /dev/zero delivers bytes without end and no line end among them.
        const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
        const ChildResult r = RunWithDescriptor3(args, zero);
        ::close(zero);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr("longer than 127"));
        EXPECT_EQ(Files(), before);
    }
    const struct {
        // The first writer has more than the limit ready at once. The second hands over one byte
        // about every 2 ms, so the length has to be added up over many short reads.
        const char* name;
        size_t burst;
        int pauseMs;
    } writers[] = {
        {"a pipe that never ends", 4096, 0},
        {"a slow writer", 1, 2},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        EndlessWriter writer(w.burst, std::chrono::milliseconds(w.pauseMs));
        const ChildResult r = RunWithDescriptor3(args, writer.ReadEnd());
        // Consumed() needs a final m_written, so the thread is stopped first.
        writer.Stop();
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr("longer than 127"));
        EXPECT_EQ(Files(), before);
        // The tool stopped reading once the line was too long: at most the
        // 128 characters and a line end.
        EXPECT_LE(writer.Consumed(), 130u);
    }
}

TEST_F(Cli, PasswordIsTheFirstLineOfTheDescriptor)
{
    // Appending eight characters at a time ends at 128, which the resize cuts to 127.
    std::string longest;  // 127 characters, the most a password may have
    while (longest.size() < 127) longest += "Secret42";
    longest.resize(127);
    const struct {
        // With 127 characters a CR LF does not count towards the length, and a second line is
        // ignored. One character more is refused even with a proper line end, and so are two more
        // with or without one.
        std::string input;
        int status;
    } cases[] = {
        {longest + "\r\n", 0},  {longest + "\nSecond line", 0},
        {longest + "x\r\n", 2}, {longest + "xy\n", 2},
        {longest + "xy", 2},
    };
    for (const auto& c : cases) {
        // The inputs share their first 120 characters, so the trace shows the tail where they
        // differ.
        SCOPED_TRACE(c.input.substr(120));
        // A container left by a failed round would make encrypt report an existing target and blur
        // the result of this one. Removing a file that is not there is no error.
        fs::remove(work / "a.enc");
        Add("a", "data");
        ChildResult r = Run({"encrypt", "--password-fd", "3", "--method", "XorKey", "a"}, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_THAT(r.err, HasSubstr("longer than 127"));
            EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a", "data"}}));
            continue;
        }
        // Decrypting with the bare 127 characters shows that neither the CR nor the second line
        // became part of the password.
        r = Run({"decrypt", "--password-fd", "3", "a.enc"}, longest);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(work / "a"), "data");
    }
}

// The tool reads the password line and its end, nothing after it: what
// follows on a shared descriptor is left for whoever reads it next (the
// descriptor's offset, shared with the tool, tells how far it read).
TEST_F(Cli, NothingPastThePasswordLineIsRead)
{
    // The last case puts the line end directly behind the longest password allowed, where a reader
    // checking for one character too many is most likely to go too far.
    std::string longest;
    while (longest.size() < 127) longest += "Secret42";
    longest.resize(127);
    const struct {
        std::string line;
        std::string rest;
    } cases[] = {
        {"Secret42\n", "the next reader's"},
        {"Secret42\r\n", "the next reader's"},
        {longest + "\n", "Second line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 12));
        fs::remove(work / "a.enc");
        Add("a", "data");
        const fs::path input = work.parent_path() / "password-input";
        WriteFile(input, c.line + c.rest);
        // A regular file is used because its offset can be asked for afterwards. Reading a whole
        // block would move it to the end of the file: 26 for the first case, not 9.
        const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const ChildResult r =
            RunWithDescriptor3({"encrypt", "--password-fd", "3", "--method", "XorKey", "a"}, fd);
        EXPECT_EQ(r.status, 0) << r.err;
        // Moving by 0 from the current position reports the offset without changing it. The CR LF
        // case expects 10, so the LF has to be taken along with the CR.
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(c.line.size()));
        ::close(fd);
    }
}

// The system gives a newly opened file the lowest free number, which can be 3 here. A tool that
// opened the container before checking the descriptor could then read the password out of the
// container itself.
TEST_F(Cli, PasswordDescriptorThatIsNotOpenIsNamedAndNoFileIsReadInstead)
{
    Add("a", "private");
    ASSERT_EQ(
        Run({"encrypt", "--password-fd", "3", "--method", "XorKey", "a"}, std::string("Secret42\n"))
            .status,
        0);
    const auto before = Files();
    // Descriptor 3 is not open; the container the tool opens must not take its place.
    const ChildResult r = Run({"decrypt", "--password-fd", "3", "a.enc"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("file descriptor 3: it is not open for reading"));
    EXPECT_EQ(Files(), before);
}

TEST_F(Cli, WithoutTerminalOrDescriptorThePasswordIsRefused)
{
    Add("a", "one");
    const auto before = Files();
    // The child has pipes and no terminal to ask on, so the message has to point to the option
    // that would help.
    const ChildResult r = Run({"encrypt", "a"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("--password-fd"));
    EXPECT_EQ(Files(), before);
}

// Both directions matter: encrypt can tell from --method that no password is needed, while decrypt
// has to learn it from the container.
TEST_F(Cli, PasswordIsNotReadWhenNoFileNeedsOne)
{
    Add("a", "plain text");
    // Descriptor 3 is not open: reading it would fail.
    ChildResult r = Run({"encrypt", "--method", "Shift9", "--password-fd", "3", "a"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Run({"decrypt", "--password-fd", "3", "a.enc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(work / "a"), "plain text");
}

TEST_F(Cli, ReportedFilesGiveExitOneAndTheRestIsDone)
{
    Add("notes.txt", "not a container");
    Add("b", "data");
    ASSERT_EQ(Run({"encrypt", "--method", "hex", "b"}).status, 0);
    // The file that is no container comes first, so b can come back only if the batch goes on
    // after a report.
    const ChildResult r = Run({"decrypt", "notes.txt", "b.enc"});
    EXPECT_EQ(r.status, 1);
    // A report is the file's name, an empty line and the message.
    EXPECT_THAT(r.err, HasSubstr("notes.txt\n\n" + Text(TextId::NotAContainer)));
    EXPECT_EQ(ReadFile(work / "b"), "data");
    EXPECT_EQ(ReadFile(work / "notes.txt"), "not a container");
}

TEST_F(Cli, NamesAreWrittenAsTheyAreWhenNotOnATerminal)
{
    // Holds a terminal colour sequence, a tab and a backslash. On a pipe they must come out
    // unchanged, so that a program reading the messages gets the real name.
    const std::string name = "odd\x1b[31m\tname\\";
    Add(name, "not a container");
    const ChildResult r = Run({"decrypt", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(name + "\n\n" + Text(TextId::NotAContainer)));
}

TEST_F(Cli, MissingFileStopsTheBatchWithItsReason)
{
    Add("b", "data");
    // Unlike a file that is merely reported, one that cannot be found ends the batch: b comes
    // after it and must stay unencrypted. Method 1 is Shift3, which needs no password.
    const ChildResult r = Run({"encrypt", "--method", "1", "missing", "b"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("missing"));
    EXPECT_THAT(r.err, HasSubstr("No such file or directory"));
    EXPECT_EQ(ReadFile(work / "b"), "data");
}

// The system's reason comes in the language of config.ini, whatever the
// session's LANGUAGE list says (desktops set it, e.g. "en_US:en"): the
// message around it is in that language, so the reason must be too.
TEST_F(Cli, SystemReasonFollowsConfigIniNotTheSessionsLanguageList)
{
    // The translated reason comes from the C library's own catalogue; without it the text would
    // stay English and the test could show nothing.
    const std::filesystem::path catalog = "/usr/share/locale/pl/LC_MESSAGES/libc.mo";
    if (!std::filesystem::exists(catalog)) GTEST_SKIP() << "no " << catalog;
    const std::filesystem::path locales = work.parent_path() / "locales";
    std::filesystem::create_directories(locales);
    // The locale is built into a private directory, since the machine need not have it installed.
    // Where that fails the test is skipped, not failed.
    const std::string build =
        "localedef -i pl_PL -f UTF-8 '" + (locales / "pl_PL.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build pl_PL here";
    // glibc looks for locales in LOCPATH, which makes the one just built available to the tool.
    testsupport::EnvScope locpath{"LOCPATH", locales.c_str()};
    UseLanguage("[1045]");
    Add("b", "data");
    // The cast gives the three entries one type; with a bare nullptr the type of the braced list
    // could not be deduced.
    for (const char* list : {static_cast<const char*>(nullptr), "en_US:en", "de:fr"}) {
        SCOPED_TRACE(list ? list : "LANGUAGE unset");
        testsupport::EnvScope language{"LANGUAGE", list};
        const ChildResult r = Run({"encrypt", "--method", "1", "missing", "b"});
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("Nie ma takiego pliku ani katalogu")) << r.err;
        EXPECT_EQ(ReadFile(work / "b"), "data");
    }
}

TEST_F(Cli, QuietShowsNoClosingMessage)
{
    Add("a", "x");
    // Without --quiet the closing message goes to standard error; both streams are checked so that
    // it has not just moved to the other.
    const ChildResult r = Run({"encrypt", "--quiet", "--method", "Shift3", "a"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
}

// Each usage error names its problem with what was typed, shows the usage,
// exits 2 and touches nothing.
TEST_F(Cli, UsageErrorsExitTwoAndTouchNothing)
{
    Add("a", "keep me");
    const auto before = Files();
    struct Case {
        std::vector<std::string> args;
        int text;
        std::string option;   // {option}
        std::string arg;      // {arg}
        std::string command;  // {command}
    };
    using namespace TextId;
    // An option that belongs to another command counts as unknown for this one, and the message
    // names the command: --method with decrypt, for example. The methods are numbered 0 to 6, so 7
    // is the first number refused.
    const std::vector<Case> cases = {
        {{}, CliNoCommand, "", "", ""},
        {{"seal", "a"}, CliUnknownCommand, "", "seal", ""},
        {{"encrypt"}, CliNoFiles, "", "", ""},
        {{"encrypt", "--method"}, CliNeedsMethod, "--method", "", ""},
        {{"decrypt", "--password-fd"}, CliNeedsDescriptor, "--password-fd", "", ""},
        {{"encrypt", "--method", "Rot13", "a"}, CliUnknownMethod, "", "Rot13", ""},
        {{"encrypt", "--method", "7", "a"}, CliUnknownMethod, "", "7", ""},
        {{"decrypt", "--method", "Hex", "a"}, CliUnknownOption, "", "--method", "decrypt"},
        {{"encrypt", "--password-fd", "x3", "a"}, CliNotADescriptor, "", "x3", ""},
        {{"encrypt", "--password", "Secret42", "a"}, CliUnknownOption, "", "--password", "encrypt"},
        {{"encrypt", "--quiet=yes", "a"}, CliTakesNoValue, "--quiet", "", ""},
        {{"encrypt", "--no-trash", "a"}, CliUnknownOption, "", "--no-trash", "encrypt"},
        {{"decrypt", "--no-trash=yes", "a"}, CliTakesNoValue, "--no-trash", "", ""},
        {{"encrypt", "a", "--help"}, CliStandsAlone, "--help", "", ""},
        {{"decrypt", "-h", "a"}, CliStandsAlone, "-h", "", ""},
        {{"verify"}, CliNoFiles, "", "", ""},
        {{"verify", "--force", "a"}, CliUnknownOption, "", "--force", "verify"},
        {{"verify", "--no-trash", "a"}, CliUnknownOption, "", "--no-trash", "verify"},
        {{"verify", "--method", "Hex", "a"}, CliUnknownOption, "", "--method", "verify"},
        {{"reseal"}, CliNoFiles, "", "", ""},
        {{"reseal", "--force", "a"}, CliUnknownOption, "", "--force", "reseal"},
        {{"reseal", "--no-trash", "a"}, CliUnknownOption, "", "--no-trash", "reseal"},
        {{"reseal", "--method", "Sealed", "a"}, CliUnknownOption, "", "--method", "reseal"},
        {{"reseal", "--new-password-fd", "x4", "a"}, CliNotADescriptor, "", "x4", ""},
        {{"encrypt", "--new-password-fd", "4", "a"},
         CliUnknownOption,
         "",
         "--new-password-fd",
         "encrypt"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // No password is offered, so a usage error must be found without asking for one.
        const ChildResult r = Run(c.args);
        EXPECT_EQ(r.status, 2);
        // The message has to come first, before the usage. For "--quiet=yes" the {option} in the
        // text becomes "--quiet", without the value.
        EXPECT_THAT(r.err, StartsWith("morvane-sealer-cli: " +
                                      FillPlaceholders(Text(c.text), {{"option", c.option},
                                                                      {"arg", c.arg},
                                                                      {"command", c.command}}) +
                                      "\n"));
        EXPECT_THAT(r.err, HasSubstr("Usage:"));
        EXPECT_EQ(Files(), before);
    }
}

// reseal: the container's own password on one descriptor, the new one on
// another; exit statuses as for decryption.
TEST_F(Cli, ResealTakesTwoPasswordsAndExitsLikeDecrypt)
{
    const std::string content = Pattern(30000, 4);
    Add("a", content);
    // Starts from Aes128Cfb with the old password, so the first successful reseal has something to
    // change.
    ASSERT_EQ(Run({"encrypt", "--password-fd", "3", "--method", "Aes128Cfb", "a"},
                  std::string("OldPass11\n"))
                  .status,
              0);
    const std::vector<std::string> reseal = {"reseal", "--password-fd", "3", "--new-password-fd",
                                             "4",      "a.enc"};

    // A wrong old password: reported, exit 1, the container as it was.
    const auto before = Files();
    // The second argument goes to descriptor 3 as the container's password, the third to
    // descriptor 4 as the new one.
    ChildResult r = Run(reseal, std::string("Wrong9876\n"), "NewSeal77\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(Text(TextId::PasswordRejected)));
    EXPECT_EQ(Files(), before);

    r = Run(reseal, std::string("OldPass11\n"), "NewSeal77\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr(Text(TextId::ResealDone)));
    // Nothing but the container may be left: no decrypted copy and no temporary file.
    EXPECT_THAT(Files(), ::testing::ElementsAre(::testing::Key("a.enc")));

    // Sealed with the new password already: left as it is, exit 1.
    const auto sealed = Files();
    // The same password is given twice, so it opens the container and there is nothing left to do.
    // That is reported with 1, not counted as done.
    r = Run(reseal, std::string("NewSeal77\n"), "NewSeal77\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(Text(TextId::ReportAlreadySealed)));
    EXPECT_EQ(Files(), sealed);

    // The new password opens it.
    r = Run({"decrypt", "--password-fd", "3", "a.enc"}, std::string("NewSeal77\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long contents.
    EXPECT_TRUE(ReadFile(work / "a") == content);
}

TEST_F(Cli, DoubleDashEndsOptions)
{
    Add("-odd", "dash");
    // Without the "--" a name that begins with a dash would be taken for an option.
    const ChildResult r = Run({"encrypt", "--method", "Shift3", "--", "-odd"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(work / "-odd.enc"));
}

TEST_F(Cli, HelpAndVersion)
{
    ChildResult r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    // Help that was asked for goes to standard output; the usage shown after an error goes to
    // standard error. The line break and the indent are part of what is checked.
    EXPECT_THAT(r.out,
                HasSubstr("  morvane-sealer-cli encrypt [--method NAME|NUMBER] [--password-fd "
                          "N] [--force]\n                     [--recursive] [--quiet] FILE...\n"));
    EXPECT_THAT(r.out, HasSubstr("Aes128Cfb"));
    EXPECT_THAT(r.out, HasSubstr("Exit status"));
    r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr("morvane-sealer-cli "));
}

// The help and the usage messages speak the configured language, with the
// method list, the password bounds and the settings file filled in, wrapped
// to the 79 columns of a terminal.
TEST_F(Cli, HelpAndUsageSpeakTheConfiguredLanguage)
{
    const auto columns = [](const std::string& line) {
        // Counts the bytes that do not continue a UTF-8 character. For an a-umlaut, C3 A4, the
        // first byte counts and the second, of the form 10xxxxxx, does not, so the letter takes
        // one column.
        return std::count_if(line.begin(), line.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    Add("a", "keep me");
    for (const char* section :
         {"[1033]", "[1031]", "[1036]", "[3082]", "[1040]", "[1046]", "[1043]", "[1045]"}) {
        SCOPED_TRACE(section);
        // Rewrites the tool's config.ini and reloads the catalogue here, so the expected texts
        // below change language together with the output.
        UseLanguage(section);
        const ChildResult help = Run({"--help"});
        EXPECT_EQ(help.status, 0);
        // rfind with position 0 can match at the very start or not at all, so this checks what the
        // help begins with.
        EXPECT_EQ(help.out.rfind(Text(TextId::CliUsageHeading) + "\n", 0), 0u) << help.out;
        EXPECT_THAT(help.out, HasSubstr("\n" + Text(TextId::CliOptionsHeading) + "\n"));
        // What the wrapping leaves of it in one line.
        std::string flowing = std::regex_replace(help.out, std::regex("\\s+"), " ");
        EXPECT_THAT(flowing, HasSubstr(" encrypt [--method " + Text(TextId::CliNameWord) + "|" +
                                       Text(TextId::CliNumberWord) + "] [--password-fd N]"));
        EXPECT_THAT(flowing, HasSubstr("Hex (0), Shift3 (1), Shift9 (2), XorKey (3), XorNotKey "
                                       "(4), Aes128Cfb (5), Sealed (6)"));
        EXPECT_THAT(flowing, HasSubstr("XorKey, XorNotKey, Aes128Cfb, Sealed"));
        EXPECT_THAT(flowing, HasSubstr((program.parent_path() / "config.ini").string()));
        // A brace left in the output would be a placeholder that was not filled in.
        EXPECT_THAT(help.out, Not(HasSubstr("{")));
        EXPECT_THAT(help.out, Not(HasSubstr("#11")));
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);) {
            // Looks for a space after the first character that is not one. A line without any is a
            // single word, such as a long path, which wrapping cannot shorten, so its width is not
            // checked. Empty lines pass the same way.
            const bool oneWord = line.find(' ', line.find_first_not_of(' ')) == std::string::npos;
            if (!oneWord) {
                EXPECT_LE(columns(line), 79) << line;
            }
        }

        const ChildResult usage = Run({"encrypt", "--method", "Rot13", "a"});
        EXPECT_EQ(usage.status, 2);
        EXPECT_THAT(usage.err, HasSubstr(FillPlaceholders(Text(TextId::CliUnknownMethod),
                                                          {{"arg", "Rot13"}})));
        EXPECT_THAT(usage.err, HasSubstr("\n" + Text(TextId::CliUsageHeading) + "\n"));
        EXPECT_EQ(ReadFile(work / "a"), "keep me");
    }
}

TEST_F(Cli, MissingCatalogueExitsTwoAndTouchesNothing)
{
    Add("a", "stay");
    // Removes the copy in the test's own program directory; the shipped file stays.
    fs::remove(program.parent_path() / "MorvaneSealertrl.ini");
    const auto before = Files();
    const ChildResult r = Run({"encrypt", "--method", "Shift3", "a"});
    // Without its texts the tool must stop before it touches a file, and the message can still
    // name the file it lacks.
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("MorvaneSealertrl.ini"));
    EXPECT_EQ(Files(), before);
}

}  // namespace

namespace {

// A decrypted container goes to the trash. Where no trash takes it, it stays,
// the message says why, and the tool ends with 1; --no-trash removes it for
// good.
TEST_F(Cli, WhereNoTrashTakesAContainerItIsKept)
{
    Add("a", "plain");
    ASSERT_EQ(Run({"encrypt", "--method", "Shift9", "a"}).status, 0);
    const std::string sealed = ReadFile(work / "a.enc");
    const fs::path dataHome = work.parent_path() / "data-home";
    fs::create_directories(dataHome);
    // The home trash is the directory Trash under XDG_DATA_HOME. A plain file of that name makes
    // creating anything below it fail with "Not a directory", the reason expected in the message.
    WriteFile(dataHome / "Trash", "a file where the trash should be");
    testsupport::EnvScope trash{"XDG_DATA_HOME", dataHome.c_str()};

    ChildResult r = Run({"decrypt", "a.enc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err,
                HasSubstr(FillPlaceholders(Text(TextId::ReportTrashUnavailable),
                                           {{"target", "a"}, {"reason", "Not a directory"}})));
    // The decrypted file is complete although the status is 1; what failed is the removal of the
    // container, which stays byte for byte.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a", "plain"}, {"a.enc", sealed}}));

    // Otherwise the second run would stop at the existing file a, as --force is not given.
    fs::remove(work / "a");
    // The trash is still unusable here, so this succeeds only if --no-trash does not try it.
    r = Run({"decrypt", "--no-trash", "a.enc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a", "plain"}}));
}

// Without --force an existing file of a new file's name is reported and kept
// (exit 1), and so is the file; with it, the file is replaced.
TEST_F(Cli, AnExistingFileOfTheNewNameIsReplacedOnlyWithForce)
{
    Add("a", "plain");
    Add("a.enc", "older");
    ChildResult r = Run({"encrypt", "--method", "Hex", "a"});
    EXPECT_EQ(r.status, 1);
    // The whole of standard error is compared, so no closing message may follow the report.
    EXPECT_EQ(
        r.err,
        "a\n\n" + FillPlaceholders(Text(TextId::ReportTargetExists), {{"target", "a.enc"}}) + "\n");
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"a", "plain"}, {"a.enc", "older"}}));

    r = Run({"encrypt", "--method", "Hex", "--force", "a"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(work / "a"));
    // The content starts at offset 30, after the header. Hex writes two upper-case digits for a
    // byte: p is 70, l is 6C, a is 61, i is 69 and n is 6E. The old five-byte file would make
    // substr throw.
    EXPECT_EQ(ReadFile(work / "a.enc").substr(30), "706C61696E");
}

}  // namespace
