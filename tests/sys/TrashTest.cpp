// The trash of the file layer: where a decryption puts the container it
// replaced.

#include "support/Environment.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>

using namespace sealer;

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// --- Trash ---

class TrashTest : public testing::Test {
protected:
    TempDir m_dir;
    testsupport::EnvScope m_dataHome{"XDG_DATA_HOME", m_dir.File("data").c_str()};
    std::string Trash(const std::string& sub) const { return m_dir.File("data/Trash/" + sub); }
};

// How the info file writes a name: letters, digits and -_.~ as they are,
// every other byte as %XX.
std::string EncodeForTest(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Moves `path` to the trash the way a decryption does: relative to its
// directory, if it is still the file it was when looked at.
Status MoveToTrash(const std::string& path)
{
    FileSystem& files = SystemFileSystem();
    Directory dir;
    if (Status status = files.OpenDirectory(DirectoryOf(path), dir); !status) return status;
    FileInfo info;
    if (Status status = files.StatAt(dir, NameOf(path), info); !status) return status;
    return files.TrashIfUnchanged(dir, NameOf(path), info);
}

TEST_F(TrashTest, MovesTheFileAndWritesItsInfo)
{
    const std::string path = m_dir.File("my report%.txt");
    WriteFile(path, "content");

    EXPECT_TRUE(MoveToTrash(path)) << MoveToTrash(path).ToString();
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
        EXPECT_TRUE(MoveToTrash(m_dir.File(std::string(sub) + "/notes.txt"))) << sub;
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
    WriteFile(m_dir.File("target"), "kept");
    fs::create_symlink(m_dir.File("target"), m_dir.File("link"));
    EXPECT_TRUE(MoveToTrash(m_dir.File("link")));
    EXPECT_TRUE(fs::is_symlink(Trash("files/link")));
    EXPECT_EQ(ReadFile(m_dir.File("target")), "kept");
}

TEST_F(TrashTest, AnUnusableTrashLeavesTheFileAndTellsWhy)
{
    fs::create_directories(Trash(""));
    WriteFile(Trash("files"), "not a directory");
    WriteFile(m_dir.File("keep.txt"), "content");

    const Status status = MoveToTrash(m_dir.File("keep.txt"));
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Errno(), ENOTDIR) << status.ToString();
    EXPECT_EQ(ReadFile(m_dir.File("keep.txt")), "content");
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

    EXPECT_TRUE(MoveToTrash(path));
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

// A trash that is not a real directory of the user's own, closed to others,
// takes nothing: the file stays, and the status says why. One of the user's
// own that others may write is closed first and then used.
TEST_F(TrashTest, OnlyTheUsersOwnTrashTakesTheFile)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& trash, const std::string& elsewhere)> make;
        bool taken;
    };
    const Case cases[] = {
        {"a link to another directory",
         [](const std::string& trash, const std::string& elsewhere) {
             fs::create_directory_symlink(elsewhere, trash);
         },
         false},
        {"files/ a link to another directory",
         [](const std::string& trash, const std::string& elsewhere) {
             fs::create_directory(trash);
             fs::create_directory_symlink(elsewhere, trash + "/files");
         },
         false},
        {"another user's",
         [](const std::string& trash, const std::string&) {
             fs::create_directory(trash);
             ASSERT_EQ(::chown(trash.c_str(), 65534, 65534), 0);
         },
         false},
        {"the user's own, open to all",
         [](const std::string& trash, const std::string&) {
             fs::create_directory(trash);
             fs::permissions(trash, fs::perms::all);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can hand a directory to another user.
        if (geteuid() != 0 && std::string(c.what) == "another user's") continue;
        const std::string elsewhere = m_dir.File("elsewhere");
        fs::create_directories(elsewhere);
        fs::create_directories(m_dir.File("data"));
        c.make(m_dir.File("data/Trash"), elsewhere);
        const std::string path = m_dir.File("secret.enc");
        WriteFile(path, "sealed");

        const Status status = MoveToTrash(path);
        EXPECT_EQ(status.ok(), c.taken) << status.ToString();
        if (c.taken) {
            EXPECT_EQ(ReadFile(Trash("files/secret.enc")), "sealed");
            struct stat st {};
            ASSERT_EQ(::stat(m_dir.File("data/Trash").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 077, 0u);
        } else {
            EXPECT_EQ(status.Why(), Status::Reason::TrashNotOwn);
            EXPECT_EQ(ReadFile(path), "sealed");
            EXPECT_TRUE(fs::is_empty(elsewhere));
        }
        std::error_code ec;
        fs::remove_all(m_dir.File("data"), ec);
        fs::remove_all(elsewhere, ec);
        fs::remove(path, ec);
    }
}

// A data directory that cannot be used (here a file stands in its place)
// keeps a file on its mount where it is, with the reason: such a file never
// goes to the trash at the top of the mount instead.
TEST_F(TrashTest, AnUnusableDataDirectoryKeepsTheFile)
{
    WriteFile(m_dir.File("not-a-directory"), "");
    testsupport::EnvScope dataHome{"XDG_DATA_HOME", m_dir.File("not-a-directory/share").c_str()};
    const std::string topTrash = "/.Trash-" + std::to_string(geteuid());
    const bool topTrashExisted = fs::exists(topTrash);
    const std::string path = m_dir.File("letter.enc");
    WriteFile(path, "sealed");

    const Status status = MoveToTrash(path);
    EXPECT_EQ(status.Errno(), ENOTDIR) << status.ToString();
    EXPECT_EQ(ReadFile(path), "sealed");
    EXPECT_EQ(fs::exists(topTrash), topTrashExisted);
}

// The directories on the way to the home trash need only be passable: a
// home below a directory that others may pass but not list (mode 0711, as on
// shared machines) has a working trash. The test's user owns that directory,
// so it takes away its own right to list it (0311). Meaningful when not run
// as root (sys.unprivileged runs it as another user).
TEST_F(TrashTest, APassableButUnlistedParentIsNoObstacle)
{
    const std::string parent = m_dir.File("homes");
    fs::create_directories(parent + "/me");
    testsupport::EnvScope dataHome{"XDG_DATA_HOME", (parent + "/me/.local/share").c_str()};
    ASSERT_EQ(::chmod(parent.c_str(), 0311), 0);
    const std::string path = parent + "/me/letter.enc";
    WriteFile(path, "sealed");

    const Status status = MoveToTrash(path);
    EXPECT_TRUE(status.ok()) << status.ToString();
    EXPECT_EQ(ReadFile(parent + "/me/.local/share/Trash/files/letter.enc"), "sealed");
    ::chmod(parent.c_str(), 0755);
}

// A name as long as the file system allows still goes to the trash (its
// info file would be 10 bytes longer): under a shortened name, the info
// file recording the real one.
TEST_F(TrashTest, TheLongestNameGoesToTheTrashShortened)
{
    for (const std::string& name :
         {std::string(255, 'a'), std::string(120, 'x') + std::string(45, '\xC3') + ".enc"}) {
        std::string valid = name;
        if (name[0] == 'x') {
            // 45 two-byte letters "é" after 120 x: 255 bytes with the extension.
            valid = std::string(120, 'x');
            for (int i = 0; i < 63; ++i) valid += "\xC3\xA9";
            valid += ".enc";
        }
        SCOPED_TRACE(valid.size());
        const std::string path = m_dir.File(valid);
        WriteFile(path, "long");
        const Status status = MoveToTrash(path);
        ASSERT_TRUE(status.ok()) << status.ToString();
        EXPECT_FALSE(fs::exists(path));
        size_t found = 0;
        for (const auto& entry : fs::directory_iterator(Trash("info"))) {
            const std::string info = ReadFile(entry.path().string());
            if (info.find(EncodeForTest(valid)) == std::string::npos) continue;
            ++found;
            const std::string infoName = entry.path().filename().string();
            EXPECT_LE(infoName.size(), 255u);
            const std::string trashName = infoName.substr(0, infoName.size() - 10);
            EXPECT_EQ(ReadFile(Trash("files/" + trashName)), "long");
            // Never half a character.
            const unsigned char last = static_cast<unsigned char>(trashName.back());
            EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << trashName;
        }
        EXPECT_EQ(found, 1u);
    }
}

// A file that changed since it was looked at stays where it is.
TEST_F(TrashTest, AChangedFileStays)
{
    const std::string path = m_dir.File("moving.txt");
    WriteFile(path, "before");
    FileSystem& files = SystemFileSystem();
    Directory dir;
    ASSERT_TRUE(files.OpenDirectory(m_dir.Path(), dir));
    FileInfo info;
    ASSERT_TRUE(files.StatAt(dir, "moving.txt", info));
    WriteFile(path, "after, and longer");
    EXPECT_EQ(files.TrashIfUnchanged(dir, "moving.txt", info).Why(), Status::Reason::Changed);
    EXPECT_EQ(ReadFile(path), "after, and longer");
    EXPECT_FALSE(fs::exists(Trash("files/moving.txt")));
}

}  // namespace
