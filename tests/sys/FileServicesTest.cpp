#include "sys/PowerClass.h"
#include "sys/SysTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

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

// --- GetFileSize ---

TEST(GetFileSizeTest, SizesFilesAndAnswersZeroForEverythingElse)
{
    TempDir dir;
    PowerClass power;
    WriteFile(dir.File("five"), "12345");
    WriteFile(dir.File("empty"), "");
    fs::create_directory(dir.File("sub"));

    EXPECT_EQ(power.GetFileSize(dir.File("five")), 5u);
    EXPECT_EQ(power.GetFileSize(dir.File("empty")), 0u);
    EXPECT_EQ(power.GetFileSize(dir.File("missing")), 0u);
    EXPECT_EQ(power.GetFileSize(dir.File("sub")), 0u);
    EXPECT_EQ(power.GetFileSize(""), 0u);
}

TEST(GetFileSizeTest, ReportsSizesBeyondFourGigabytes)
{
    TempDir dir;
    const std::string path = dir.File("sparse");
    const uint64_t size = (5ull << 30) + 7;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        GTEST_SKIP() << "the file system holds no sparse file of this size";
    }
    close(fd);
    PowerClass power;
    EXPECT_EQ(power.GetFileSize(path), size);
}

// --- RemoveFile, permanently ---

TEST(RemoveFileTest, DeletesOneFileOrLink)
{
    TempDir dir;
    PowerClass power;
    WriteFile(dir.File("plain"), "x");
    WriteFile(dir.File("target"), "kept");
    fs::create_symlink(dir.File("target"), dir.File("link"));

    EXPECT_EQ(power.RemoveFile(dir.File("plain"), false), 0);
    EXPECT_FALSE(fs::exists(dir.File("plain")));
    EXPECT_EQ(power.LastError(), "");

    EXPECT_EQ(power.RemoveFile(dir.File("link"), false), 0);
    EXPECT_FALSE(fs::is_symlink(dir.File("link")));
    EXPECT_EQ(ReadFile(dir.File("target")), "kept");
}

TEST(RemoveFileTest, AMissingPathIsNoFailure)
{
    TempDir dir;
    PowerClass power;
    EXPECT_EQ(power.RemoveFile(dir.File("gone"), false), 0);
    EXPECT_EQ(power.LastError(), "");
    EXPECT_EQ(power.RemoveFile(dir.File("gone"), true), 0);
    EXPECT_EQ(power.LastError(), "");
}

TEST(RemoveFileTest, NeverTouchesADirectory)
{
    TempDir dir;
    PowerClass power;
    fs::create_directory(dir.File("sub"));
    WriteFile(dir.File("sub/inner"), "x");
    for (bool recycle : {false, true}) {
        EXPECT_EQ(power.RemoveFile(dir.File("sub"), recycle), 0);
        EXPECT_TRUE(fs::exists(dir.File("sub/inner")));
        EXPECT_NE(power.LastError().find(dir.File("sub")), std::string::npos) << recycle;
    }
}

TEST(RemoveFileTest, TellsAFailureAndClearsItOnTheNextSuccess)
{
    TempDir dir;
    PowerClass power;
    fs::create_directory(dir.File("locked"));
    WriteFile(dir.File("locked/file"), "x");
    WriteFile(dir.File("free"), "y");
    chmod(dir.File("locked").c_str(), 0500);
    power.RemoveFile(dir.File("locked/file"), false);
    const bool removed = !fs::exists(dir.File("locked/file"));
    chmod(dir.File("locked").c_str(), 0700);
    if (removed) GTEST_SKIP() << "running with rights that ignore directory permissions";
    EXPECT_NE(power.LastError(), "");
    power.RemoveFile(dir.File("free"), false);
    EXPECT_EQ(power.LastError(), "");
}

// --- RemoveFile, to the trash ---

class TrashTest : public testing::Test {
protected:
    TempDir m_dir;
    testsupport::EnvScope m_dataHome{"XDG_DATA_HOME", m_dir.File("data").c_str()};
    std::string Trash(const std::string& sub) const { return m_dir.File("data/Trash/" + sub); }
};

TEST_F(TrashTest, MovesTheFileAndWritesItsInfo)
{
    PowerClass power;
    const std::string path = m_dir.File("my report%.txt");
    WriteFile(path, "content");

    EXPECT_EQ(power.RemoveFile(path, true), 0);
    EXPECT_EQ(power.LastError(), "");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadFile(Trash("files/my report%.txt")), "content");

    const std::string info = ReadFile(Trash("info/my report%.txt.trashinfo"));
    const std::string encoded = fs::canonical(m_dir.Path()).string() + "/my%20report%25.txt";
    EXPECT_NE(info.find("[Trash Info]\nPath=" + encoded + "\n"), std::string::npos) << info;
    EXPECT_TRUE(std::regex_search(
        info, std::regex("\nDeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n")))
        << info;
}

TEST_F(TrashTest, ResolvesNameClashes)
{
    PowerClass power;
    fs::create_directory(m_dir.File("a"));
    fs::create_directory(m_dir.File("b"));
    fs::create_directory(m_dir.File("c"));
    WriteFile(m_dir.File("a/notes.txt"), "first");
    WriteFile(m_dir.File("b/notes.txt"), "second");
    WriteFile(m_dir.File("c/notes.txt"), "third");
    // A stray file without its info file also blocks a name.
    fs::create_directories(Trash("files"));
    WriteFile(Trash("files/notes.3.txt"), "stray");

    for (const char* sub : {"a", "b", "c"}) {
        power.RemoveFile(m_dir.File(std::string(sub) + "/notes.txt"), true);
        EXPECT_EQ(power.LastError(), "") << sub;
    }
    EXPECT_EQ(ReadFile(Trash("files/notes.txt")), "first");
    EXPECT_EQ(ReadFile(Trash("files/notes.2.txt")), "second");
    EXPECT_EQ(ReadFile(Trash("files/notes.3.txt")), "stray");
    EXPECT_EQ(ReadFile(Trash("files/notes.4.txt")), "third");
    EXPECT_NE(ReadFile(Trash("info/notes.2.txt.trashinfo")).find("/b/notes.txt"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(Trash("info/notes.3.txt.trashinfo")));
    EXPECT_NE(ReadFile(Trash("info/notes.4.txt.trashinfo")).find("/c/notes.txt"),
              std::string::npos);
}

TEST_F(TrashTest, MovesALinkNotItsTarget)
{
    PowerClass power;
    WriteFile(m_dir.File("target"), "kept");
    fs::create_symlink(m_dir.File("target"), m_dir.File("link"));
    power.RemoveFile(m_dir.File("link"), true);
    EXPECT_EQ(power.LastError(), "");
    EXPECT_TRUE(fs::is_symlink(Trash("files/link")));
    EXPECT_EQ(ReadFile(m_dir.File("target")), "kept");
}

TEST_F(TrashTest, AnUnusableTrashLeavesTheFileAndTellsWhy)
{
    PowerClass power;
    fs::create_directories(Trash(""));
    WriteFile(Trash("files"), "not a directory");
    WriteFile(m_dir.File("keep.txt"), "content");

    EXPECT_EQ(power.RemoveFile(m_dir.File("keep.txt"), true), 0);
    EXPECT_EQ(ReadFile(m_dir.File("keep.txt")), "content");
    EXPECT_NE(power.LastError(), "");
    EXPECT_FALSE(fs::exists(Trash("info/keep.txt.trashinfo")));
}

TEST_F(TrashTest, AFileOnAnotherFileSystemGoesToThatFileSystemsTrash)
{
    // /dev/shm is a file system of its own on most systems.
    struct stat shm {
    }, home{};
    fs::create_directories(Trash(""));
    if (stat("/dev/shm", &shm) != 0 || stat(Trash("").c_str(), &home) != 0 ||
        shm.st_dev == home.st_dev)
        GTEST_SKIP() << "no second file system to try";
    std::string top = "/dev/shm";
    struct stat parent {};
    stat("/dev", &parent);
    if (parent.st_dev == shm.st_dev) GTEST_SKIP() << "/dev/shm is not the top of its file system";

    std::string name = "sealer-trash-" + std::to_string(getpid()) + ".txt";
    const std::string path = top + "/" + name;
    const std::string trash = top + "/.Trash-" + std::to_string(getuid());
    const bool trashExisted = fs::exists(trash);
    WriteFile(path, "elsewhere");

    PowerClass power;
    power.RemoveFile(path, true);
    EXPECT_EQ(power.LastError(), "");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadFile(trash + "/files/" + name), "elsewhere");
    // The path is relative to the top of that file system.
    EXPECT_NE(ReadFile(trash + "/info/" + name + ".trashinfo").find("\nPath=" + name + "\n"),
              std::string::npos);

    std::error_code ec;
    fs::remove(path, ec);
    if (trashExisted) {
        fs::remove(trash + "/files/" + name, ec);
        fs::remove(trash + "/info/" + name + ".trashinfo", ec);
    } else {
        fs::remove_all(trash, ec);
    }
}

// --- Program directory ---

TEST(ProgramDirTest, IsTheTestProgramsDirectoryUnlessOverridden)
{
    PowerClass power;
    const std::string own = fs::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(power.GetProgramDir(), own);
    {
        testsupport::ProgramDirScope scope("/some/where");
        EXPECT_EQ(power.GetProgramDir(), "/some/where");
    }
    EXPECT_EQ(power.GetProgramDir(), own);
}

}  // namespace
