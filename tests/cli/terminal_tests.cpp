// The tool on a terminal, as a person runs it: the password asked without
// echo, the terminal as it was however the prompt ends, and file names that
// cannot act on the terminal.

#include "CliFixture.h"
#include "i18n/TextIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

using namespace sealer;

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST_F(Cli, SignalAtThePasswordPromptRestoresEchoAndEndsTheTool)
{
    Add("a", "plain");
    const auto before = Files();
    const struct {
        const char* how;
        std::string keys;  // typed; none: the signal is sent
        int signal;
    } cases[] = {
        {"Ctrl-C", "\x03", SIGINT},
        {"Ctrl-\\", "\x1c", SIGQUIT},
        {"kill -TERM", "", SIGTERM},
        {"kill -HUP", "", SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ChildProcess run(OnTerminal({"encrypt", "a"}));
        ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordLabel))) << run.Screen();
        EXPECT_FALSE(run.Echo());
        if (c.keys.empty())
            ::kill(run.Pid(), c.signal);
        else
            run.Type(c.keys);
        EXPECT_EQ(run.Wait().status, -c.signal);
        EXPECT_TRUE(run.Echo());
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(Cli, TypedPasswordIsNotShownAndEchoComesBack)
{
    Add("a", "plain");
    ChildProcess run(OnTerminal({"encrypt", "a"}));
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordLabel))) << run.Screen();
    run.Type("Secret42\r");
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordRepeat))) << run.Screen();
    run.Type("Secret42\r");
    EXPECT_EQ(run.Wait().status, 0) << run.Screen();
    EXPECT_THAT(run.Screen(), Not(HasSubstr("Secret42")));
    EXPECT_TRUE(run.Echo());
    EXPECT_TRUE(fs::exists(work / "a.enc"));
    EXPECT_FALSE(fs::exists(work / "a"));
}

// Entries that differ are refused with just that: the other rules look at the
// first entry only, so the second one's hyphen is not named.
TEST_F(Cli, TypedPasswordsThatDifferAreRefused)
{
    Add("a", "plain");
    const auto before = Files();
    ChildProcess run(OnTerminal({"encrypt", "a"}));
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordLabel))) << run.Screen();
    run.Type("Secret\r");
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordRepeat))) << run.Screen();
    run.Type("Secret-42\r");
    EXPECT_EQ(run.Wait().status, 2) << run.Screen();
    const std::string screen = run.Screen();
    EXPECT_THAT(screen, HasSubstr(Text(TextId::PasswordsDiffer)));
    EXPECT_THAT(screen, Not(HasSubstr(Text(TextId::PasswordTooShort))));
    EXPECT_THAT(screen, Not(HasSubstr(Text(TextId::PasswordBadCharacter))));
    EXPECT_TRUE(run.Echo());
    EXPECT_EQ(Files(), before);
}

TEST_F(Cli, TooLongTypedPasswordIsRefusedAndNothingIsLeftForTheShell)
{
    Add("a", "plain");
    const auto before = Files();
    ChildProcess run(OnTerminal({"encrypt", "a"}));
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordLabel))) << run.Screen();
    run.Type(std::string(300, 'x') + "\r");
    EXPECT_EQ(run.Wait().status, 2) << run.Screen();
    EXPECT_THAT(run.Screen(), HasSubstr("longer than 127"));
    // The rest of the line would otherwise be read by the shell as a command.
    EXPECT_EQ(run.PendingInput(), 0u);
    EXPECT_TRUE(run.Echo());
    EXPECT_EQ(Files(), before);
}

TEST_F(Cli, ControlCharactersInNamesAreEscapedOnTheTerminal)
{
    // A report names the file; the progress line shows it; a usage error
    // repeats what was typed.
    const std::string reported = "evil\x1b]0;owned\x07\n.txt";
    const std::string progressed = "big\x1b[2J\\.dat";
    Add(reported, "not a container");
    Add(progressed, Pattern(4 << 20, 1));

    ChildProcess decrypt(OnTerminal({"decrypt", reported}));
    EXPECT_EQ(decrypt.Wait().status, 1) << decrypt.Screen();
    EXPECT_THAT(decrypt.Screen(), HasSubstr("evil\\x1b]0;owned\\x07\\n.txt"));
    EXPECT_THAT(decrypt.Screen(), Not(HasSubstr("\x1b]0;owned")));

    ChildProcess encrypt(OnTerminal({"encrypt", "--method", "Shift3", progressed}));
    EXPECT_EQ(encrypt.Wait().status, 0) << encrypt.Screen();
    EXPECT_THAT(encrypt.Screen(), HasSubstr("big\\x1b[2J\\\\.dat"));
    EXPECT_THAT(encrypt.Screen(), Not(HasSubstr("\x1b[2J")));

    ChildProcess usage(OnTerminal({"encrypt", "--odd\x1b[2J", progressed}));
    EXPECT_EQ(usage.Wait().status, 2) << usage.Screen();
    EXPECT_THAT(usage.Screen(), HasSubstr("\"--odd\\x1b[2J\""));
    EXPECT_THAT(usage.Screen(), Not(HasSubstr("\x1b[2J")));
}

}  // namespace
