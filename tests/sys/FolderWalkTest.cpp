// The walk through a folder that adds its files to a batch.

#include "support/Environment.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/FolderWalk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace sealer;

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

class FolderWalkTest : public testing::Test {
protected:
    // Declared first because m_dataHome builds its value from this path.
    TempDir m_dir;
    // The home trash lives inside the walked folder, as in a walk of the home.
    testsupport::EnvScope m_dataHome{"XDG_DATA_HOME", m_dir.File("top/.local/share").c_str()};

    // Without a name this is the walked folder itself. It does not exist until a test creates
    // something in it, usually through Make.
    std::string Top(const std::string& name = {}) const
    {
        return name.empty() ? m_dir.File("top") : m_dir.File("top/" + name);
    }
    // Creates missing parent directories, so a name such as "a/inner/deep.bin" needs no
    // preparation.
    void Make(const std::string& name, const std::string& content = "x")
    {
        fs::create_directories(fs::path(Top(name)).parent_path());
        WriteFile(Top(name), content);
    }
    // For walks that should succeed. The check does not stop the test, so the result still comes
    // back; a test that expects a failure calls WalkFolder itself.
    FolderWalkResult Walk(const FolderWalkOptions& options = {})
    {
        FolderWalkResult result;
        const Status status = WalkFolder(Top(), result, options);
        EXPECT_TRUE(status) << status.ToString();
        return result;
    }
};

TEST_F(FolderWalkTest, TakesTheRegularFilesBelowInNameOrderAndLeavesOutTheRest)
{
    Make("b.txt", "12345");
    Make("a/z.txt", "1");
    Make("a/inner/deep.bin", "1234567890");
    Make("c", "");
    // Looks like a work file but is not one of the names the program gives.
    Make(".sealer-mine.tmp", "12");
    // Left out: the program's own hidden work file, trash directories at any
    // depth and the user's home trash, links, a pipe.
    Make(".sealer-Ab3dEfGh9J.tmp", "hidden");
    Make(".Trash/1000/files/old.enc");
    Make("a/.Trash-1000/files/old.enc");
    Make(".local/share/Trash/files/old.enc");
    Make(".local/share/keep.txt", "123");
    fs::create_directories(m_dir.File("outside"));
    WriteFile(m_dir.File("outside/secret"), "secret");
    // Following this link would add the file named secret, which lies outside the walked folder.
    fs::create_directory_symlink(m_dir.File("outside"), Top("a/to-outside"));
    fs::create_symlink(m_dir.File("outside/secret"), Top("link-to-file"));
    ASSERT_EQ(::mkfifo(Top("pipe").c_str(), 0600), 0);

    const FolderWalkResult result = Walk();
    // Names are compared by byte value, so "." sorts before letters, and a folder's content
    // appears at the place of its name: a/inner comes before a/z.txt, and both before b.txt.
    EXPECT_THAT(result.files,
                ElementsAre(Top(".local/share/keep.txt"), Top(".sealer-mine.tmp"),
                            Top("a/inner/deep.bin"), Top("a/z.txt"), Top("b.txt"), Top("c")));
    // 21 bytes in all; the sizes of entries left out do not count.
    EXPECT_EQ(result.totalSize, 3u + 2 + 10 + 1 + 5 + 0);
    // .sealer-….tmp, .Trash, .Trash-1000, Trash, the two links, the pipe.
    EXPECT_EQ(result.leftOut, 7u);
    EXPECT_TRUE(result.unreadable.empty());
    EXPECT_FALSE(result.tooMany);
    EXPECT_FALSE(result.cancelled);
}

TEST_F(FolderWalkTest, TrashDirectoryNames)
{
    // The name is either exactly .Trash or .Trash- followed by digits alone.
    for (const char* name : {".Trash", ".Trash-0", ".Trash-1000"})
        EXPECT_TRUE(IsTrashDirectoryName(name)) << name;
    // A plain "Trash" is no trash name in itself; the walk leaves out the user's own by its place
    // below XDG_DATA_HOME.
    for (const char* name : {"Trash", ".Trash-", ".Trash-1000x", ".trash", ".Trash-abc"})
        EXPECT_FALSE(IsTrashDirectoryName(name)) << name;
}

TEST_F(FolderWalkTest, LinkLoopsEndTheWalkWithoutBeingFollowed)
{
    Make("a/file");
    fs::create_directory_symlink("..", Top("a/up"));
    fs::create_directory_symlink(Top(), Top("a/top"));
    // A link to itself can never be resolved, so it also shows that the walk does not report such
    // an entry as an error.
    fs::create_symlink("self", Top("self"));

    const FolderWalkResult result = Walk();
    EXPECT_THAT(result.files, ElementsAre(Top("a/file")));
    EXPECT_EQ(result.leftOut, 3u);
}

TEST_F(FolderWalkTest, NamedLinkToTheFolderIsNotFollowed)
{
    Make("f");
    fs::create_directory_symlink(Top(), m_dir.File("named"));
    // A link does not count as a folder even though its target is one.
    EXPECT_FALSE(IsFolder(m_dir.File("named")));
    EXPECT_TRUE(IsFolder(Top()));
    FolderWalkResult result;
    const Status status = WalkFolder(m_dir.File("named"), result);
    EXPECT_FALSE(status);
    // Opening a link without following it can give either error, depending on whether a directory
    // is demanded as well.
    EXPECT_TRUE(status.Errno() == ELOOP || status.Errno() == ENOTDIR) << status.Errno();
    EXPECT_TRUE(result.files.empty());
}

// A file system mounted inside, and a bind mount of a folder of the same
// file system (the same device: only its mount tells it apart), are not
// entered.
TEST_F(FolderWalkTest, AMountInsideIsNotEntered)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    struct Case {
        const char* name;
        // Called inside the loop, so a mount is made just before its walk and the two do not pile
        // up on the same directory.
        std::function<int()> mount;
    };
    const fs::path elsewhere = m_dir.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    WriteFile((elsewhere / "there").string(), "x");
    const Case cases[] = {
        {"tmpfs", [&] { return ::mount("tmpfs", Top("mnt").c_str(), "tmpfs", 0, "size=1m"); }},
        {"bind",
         [&] { return ::mount(elsewhere.c_str(), Top("mnt").c_str(), nullptr, MS_BIND, nullptr); }},
    };
    Make("here");
    // The mount point has to exist before anything can be mounted on it.
    fs::create_directories(Top("mnt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mount() != 0)
            GTEST_SKIP() << c.name << " cannot be mounted here: " << std::strerror(errno);
        // Gives the mounted folder a file, so entering it would show in the result.
        WriteFile(Top("mnt/there"), "x");
        const FolderWalkResult result = Walk();
        ::umount2(Top("mnt").c_str(), MNT_DETACH);
        // The mount is taken off before the checks, so it is gone by the time the temporary
        // directory is cleaned up. It counts as one entry left out.
        EXPECT_THAT(result.files, ElementsAre(Top("here")));
        EXPECT_EQ(result.leftOut, 1u);
    }
}

TEST_F(FolderWalkTest, AnUnreadableSubfolderIsReportedAndTheRestWalked)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    Make("locked/inside");
    Make("listonly/inside");
    Make("open/inside");
    // Without any permission this folder cannot even be opened, while the next one opens but does
    // not let its entries be examined.
    ASSERT_EQ(::chmod(Top("locked").c_str(), 0), 0);
    // Listable but not searchable: the names are there, their kinds are not.
    ASSERT_EQ(::chmod(Top("listonly").c_str(), 0400), 0);

    // The permissions are given back right after the walk so that the temporary directory can be
    // removed.
    const FolderWalkResult result = Walk();
    ::chmod(Top("locked").c_str(), 0700);
    ::chmod(Top("listonly").c_str(), 0700);
    EXPECT_THAT(result.files, ElementsAre(Top("open/inside")));
    // Has to stop the test on a mismatch, since the lines below index both elements.
    ASSERT_EQ(result.unreadable.size(), 2u);
    // Reports come in name order, one per folder rather than one per file inside it.
    EXPECT_EQ(result.unreadable[0].Path(), Top("listonly"));
    EXPECT_EQ(result.unreadable[0].Errno(), EACCES);
    EXPECT_EQ(result.unreadable[1].Path(), Top("locked"));
    EXPECT_EQ(result.unreadable[1].Errno(), EACCES);
}

TEST_F(FolderWalkTest, TheFolderItselfMustBeAnOpenableDirectory)
{
    Make("file");
    // Unlike a subfolder, which is merely listed as unreadable, a bad starting folder fails the
    // whole call.
    const struct {
        std::string path;
        int error;
    } cases[] = {{Top("missing"), ENOENT}, {Top("file"), ENOTDIR}};
    for (const auto& c : cases) {
        FolderWalkResult result;
        const Status status = WalkFolder(c.path, result);
        EXPECT_FALSE(status) << c.path;
        EXPECT_EQ(status.Errno(), c.error) << c.path;
        EXPECT_EQ(status.Path(), c.path);
        EXPECT_TRUE(result.files.empty());
    }
}

TEST_F(FolderWalkTest, DeepTreeUnderALowDescriptorLimit)
{
    // 300 levels, a file on each; the process may open only a few more
    // descriptors than it has open now.
    std::string path;
    std::vector<std::string> expected;
    for (int level = 0; level < 300; ++level) {
        path += "d/";
        expected.push_back(Top(path + "f"));
    }
    // In name order "d" comes before "f": the deepest file first.
    std::reverse(expected.begin(), expected.end());
    fs::create_directories(Top(path));
    std::string at;
    for (int level = 0; level < 300; ++level) {
        at += "d/";
        WriteFile(Top(at + "f"), "ab");
    }
    // The count includes the descriptor that the directory iterator itself uses.
    size_t open = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++open;
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // 24 spare descriptors for 300 levels: a walk that kept one open for each level would run out
    // long before the bottom.
    low.rlim_cur = open + 24;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    FolderWalkResult result;
    // Called directly instead of through Walk(), so the limit is lifted again before any check may
    // need a descriptor to report.
    const Status status = WalkFolder(Top(), result);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_TRUE(status) << status.ToString();
    // The text behind the check is evaluated only if it fails, and then the list has a front
    // element.
    EXPECT_TRUE(result.unreadable.empty())
        << result.unreadable.size() << " " << result.unreadable.front().ToString();
    EXPECT_THAT(result.files, ElementsAreArray(expected));
    // 300 files of two bytes.
    EXPECT_EQ(result.totalSize, 600u);
}

TEST_F(FolderWalkTest, StopsAtTheLimitOrWhenCancelled)
{
    for (const char* name : {"1", "2", "3", "4", "5"}) Make(name);

    FolderWalkOptions limited;
    limited.maxFiles = 3;
    const FolderWalkResult capped = Walk(limited);
    // The limit is an upper bound: three files are kept and the fourth sets tooMany. Five files
    // under a limit of five are not too many, as the next walk shows.
    EXPECT_TRUE(capped.tooMany);
    EXPECT_THAT(capped.files, ElementsAre(Top("1"), Top("2"), Top("3")));

    limited.maxFiles = 5;
    EXPECT_FALSE(Walk(limited).tooMany);

    int asked = 0;
    FolderWalkOptions cancelling;
    // The first two calls return false and the third true. Two files in the result mean that the
    // walk asks before it takes a file, and that what it found until then is kept.
    cancelling.cancelled = [&] { return ++asked > 2; };
    const FolderWalkResult cancelled = Walk(cancelling);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_THAT(cancelled.files, ElementsAre(Top("1"), Top("2")));
}

}  // namespace
