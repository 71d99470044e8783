// The tool on a terminal, as a person runs it: the password asked without
// echo, and the terminal as it was however the prompt ends.

#include "CliFixture.h"
#include "i18n/TextIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

int ExitStatus(const TerminalRun& run)
{
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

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
        TerminalRun run(program, work, {"encrypt", "a"});
        ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordLabel))) << run.Screen();
        EXPECT_FALSE(run.Echo());
        if (c.keys.empty())
            ::kill(run.Pid(), c.signal);
        else
            run.Type(c.keys);
        run.Wait();
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal)
            << "wait status " << run.status;
        EXPECT_TRUE(run.Echo());
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(Cli, TypedPasswordIsNotShownAndEchoComesBack)
{
    Add("a", "plain");
    TerminalRun run(program, work, {"encrypt", "a"});
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordLabel))) << run.Screen();
    run.Type("Secret42\r");
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordRepeat))) << run.Screen();
    run.Type("Secret42\r");
    run.Wait();
    EXPECT_EQ(ExitStatus(run), 0) << run.Screen();
    EXPECT_THAT(run.Screen(), Not(HasSubstr("Secret42")));
    EXPECT_TRUE(run.Echo());
    EXPECT_TRUE(fs::exists(work / "a.enc"));
    EXPECT_FALSE(fs::exists(work / "a"));
}

TEST_F(Cli, TooLongTypedPasswordIsRefusedAndNothingIsLeftForTheShell)
{
    Add("a", "plain");
    const auto before = Files();
    TerminalRun run(program, work, {"encrypt", "a"});
    ASSERT_TRUE(run.WaitFor(Text(TextId::EncryptPasswordLabel))) << run.Screen();
    run.Type(std::string(300, 'x') + "\r");
    run.Wait();
    EXPECT_EQ(ExitStatus(run), 2) << run.Screen();
    EXPECT_THAT(run.Screen(), HasSubstr("longer than 127"));
    // The rest of the line would otherwise be read by the shell as a command.
    EXPECT_EQ(run.PendingInput(), 0u);
    EXPECT_TRUE(run.Echo());
    EXPECT_EQ(Files(), before);
}

}  // namespace
