/*
 * Checks how platform::OpenWithDesktop starts the desktop's handler. A shell script named xdg-open
 * is put into a temporary directory at the front of PATH and records what it was given. The call
 * returns without waiting for the handler, so a test polls for the record for up to 500 * 10 ms
 * before reading it.
 */
#include "support/Environment.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

TEST(OpenWithDesktopTest, PassesTheTargetAsOneArgumentWithoutAShell)
{
    testsupport::TempDir dir;
    const std::string log = dir.File("args");
    const std::string script = dir.File("xdg-open");
    // The record is written under another name and then renamed, so the waiting test cannot see it
    // half written. The brackets mark where an argument starts and ends.
    testsupport::WriteFile(script,
                           "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>' \"$a\"; done > \"" + log +
                               ".tmp\"\nmv \"" + log + ".tmp\" \"" + log + "\"\n");
    chmod(script.c_str(), 0755);
    // The system directories stay in PATH because the script itself needs mv.
    testsupport::EnvScope path("PATH", (dir.Path().string() + ":/usr/bin:/bin").c_str());

    const std::string target = dir.File("a b; touch pwned $(touch pwned2) `x`.chm");
    ASSERT_TRUE(platform::OpenWithDesktop(target));

    // The handler runs detached; wait for it to leave its record.
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One pair of brackets around the whole text shows a single argument; splitting at blanks
    // would give several pairs.
    EXPECT_EQ(testsupport::ReadFile(log), "<" + target + ">");
    EXPECT_FALSE(fs::exists(dir.File("pwned")));
    // A command run by a shell would create this file in the current directory, hence the relative
    // path.
    EXPECT_FALSE(fs::exists("pwned2"));
}

TEST(OpenWithDesktopTest, TheHandlerInheritsNoOpenFiles)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("held"), "x");
    const int held = open(dir.File("held").c_str(), O_RDONLY);  // no close-on-exec
    // Numbers 0 to 2 are the standard streams, which a handler may well have open for itself.
    ASSERT_GE(held, 3);
    const std::string log = dir.File("fd");
    const std::string script = dir.File("xdg-open");
    // $$ is the script's own process id, so it looks up the test's descriptor number among its own
    // open files.
    testsupport::WriteFile(script, "#!/bin/sh\nif [ -e /proc/$$/fd/" + std::to_string(held) +
                                       " ]; then r=open; else r=closed; fi\necho $r > \"" + log +
                                       ".tmp\"\nmv \"" + log + ".tmp\" \"" + log + "\"\n");
    chmod(script.c_str(), 0755);
    testsupport::EnvScope path("PATH", (dir.Path().string() + ":/usr/bin:/bin").c_str());

    const Status started = platform::OpenWithDesktop("https://example.invalid/");
    // The child would hold its own copy of an inherited descriptor, so closing this one does not
    // change what the script finds.
    close(held);
    ASSERT_TRUE(started) << started.ToString();
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testsupport::ReadFile(log), "closed\n");
}

TEST(OpenWithDesktopTest, FailsWithTheReasonWhenNoHandlerCanStart)
{
    testsupport::TempDir dir;
    // PATH holds nothing but an empty directory, so no xdg-open can be found. The failed start has
    // to reach the caller, and the Status names the target, not the handler.
    testsupport::EnvScope path("PATH", dir.Path().string().c_str());
    const Status started = platform::OpenWithDesktop("https://example.invalid/");
    EXPECT_EQ(started.Errno(), ENOENT) << started.ToString();
    EXPECT_EQ(started.Path(), "https://example.invalid/");
}

}  // namespace
