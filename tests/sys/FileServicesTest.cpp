/*
 * Checks two PowerClass services: ShortenPath, which cuts the middle out of a long path for
 * display, and GetProgramDir, which names the running program's directory unless a scope overrides
 * it.
 */
#include "support/Environment.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/PowerClass.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

using namespace sealer;

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// --- ShortenPath ---

// A path of `length` distinct-looking characters.
std::string MakePath(size_t length)
{
    std::string path;
    for (size_t i = 0; i < length; ++i) path.push_back(static_cast<char>('a' + i % 26));
    // Needs a length of at least 1. The letters repeat after 26 places, so a cut at the wrong
    // place gives a different text.
    path[0] = '/';
    return path;
}

TEST(ShortenPathTest, KeepsPathsBelowTheLimitAndShortensTheRest)
{
    PowerClass power;
    const std::string path49 = MakePath(49);
    const std::string path50 = MakePath(50);
    const std::string path80 = MakePath(80);

    EXPECT_EQ(power.ShortenPath(path49, 20, 50), path49);
    EXPECT_EQ(power.ShortenPath(path50, 20, 50),
              path50.substr(0, 20) + " ... " + path50.substr(26));
    // The tail has limit - head - 6 = 50 - 20 - 6 = 24 characters and starts at 80 - 24 = 56. With
    // the five characters of " ... " the result is 20 + 5 + 24 = 49 long, just below the limit.
    EXPECT_EQ(power.ShortenPath(path80, 20, 50),
              path80.substr(0, 20) + " ... " + path80.substr(56));
    EXPECT_EQ(power.ShortenPath(path80, 20, 50).size(), 49u);
}

TEST(ShortenPathTest, OutOfRangeCountsAreClamped)
{
    PowerClass power;
    const std::string path = "abcdefghij";
    // Head longer than the path takes all of it; the tail count is negative.
    EXPECT_EQ(power.ShortenPath(path, 40, 5), path + " ... ");
    // Negative head: nothing from the front, the tail is limit - head - 6.
    EXPECT_EQ(power.ShortenPath(path, -2, 8), " ... " + path.substr(6));
}

TEST(ShortenPathTest, CountsCharactersAndNeverSplitsOne)
{
    PowerClass power;
    // 50 characters, each "ä" two bytes.
    std::string path;
    for (int i = 0; i < 50; ++i) path += "\xc3\xa4";
    const std::string shortened = power.ShortenPath(path, 20, 50);
    std::string expected;
    for (int i = 0; i < 20; ++i) expected += "\xc3\xa4";
    expected += " ... ";
    for (int i = 0; i < 24; ++i) expected += "\xc3\xa4";
    EXPECT_EQ(shortened, expected);
    // 49 characters (98 bytes) stay whole.
    EXPECT_EQ(power.ShortenPath(path.substr(2), 20, 50), path.substr(2));
}

// --- Program directory ---

TEST(ProgramDirTest, IsTheTestProgramsDirectoryUnlessOverridden)
{
    PowerClass power;
    const std::string own = fs::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(power.GetProgramDir(), own);
    {
        // The override ends with this block, and the check after it shows that the real directory
        // is back.
        testsupport::ProgramDirScope scope("/some/where");
        EXPECT_EQ(power.GetProgramDir(), "/some/where");
    }
    EXPECT_EQ(power.GetProgramDir(), own);
}

}  // namespace
