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
#include <map>
#include <regex>
#include <utility>
#include <vector>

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

// How the info file writes a path: letters, digits and -_.~/ as they are,
// every other byte as %XX.
std::string EncodeForTest(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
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

// /dev/shm is a file system of its own on most systems.
constexpr const char* kSecondTop = "/dev/shm";

// Whether kSecondTop is the top of a file system other than that of `path`.
bool SecondFileSystemBeside(const std::string& path)
{
    struct stat second {
    }, here{}, parent{};
    return stat(kSecondTop, &second) == 0 && stat(path.c_str(), &here) == 0 &&
           second.st_dev != here.st_dev && stat(DirectoryOf(kSecondTop).c_str(), &parent) == 0 &&
           parent.st_dev != second.st_dev;
}

TEST_F(TrashTest, AFileOnAnotherFileSystemGoesToThatFileSystemsTrash)
{
    fs::create_directories(Trash(""));
    if (!SecondFileSystemBeside(Trash(""))) GTEST_SKIP() << "no second file system to try";
    std::string top = kSecondTop;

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

// --- Trash in groups ---

// Brings the entries `paths` to the trash as one group, the way a batch of
// decryptions does: each relative to its directory, if it is still the file
// it was when looked at (before `meanwhile` ran). The result of each, in
// order.
std::vector<Status> TrashAsGroup(const std::vector<std::string>& paths,
                                 const std::function<void()>& meanwhile = {})
{
    FileSystem& files = SystemFileSystem();
    std::map<std::string, Directory> dirs;
    std::vector<TrashItem> items;
    for (const std::string& path : paths) {
        Directory& dir = dirs[DirectoryOf(path)];
        if (!dir.handle.IsOpen()) {
            EXPECT_TRUE(files.OpenDirectory(DirectoryOf(path), dir));
        }
        TrashItem item;
        item.dir = &dir;
        item.name = NameOf(path);
        EXPECT_TRUE(files.StatAt(dir, item.name, item.expected)) << path;
        item.result = Status::Error(Status::Op::Trash, path, EBADE);  // the call must set it
        items.push_back(std::move(item));
    }
    if (meanwhile) meanwhile();
    files.TrashGroupIfUnchanged(items);
    std::vector<Status> results;
    for (const TrashItem& item : items) results.push_back(item.result);
    return results;
}

// Hands each info file of the trash `trash` to `each`: the name of its
// entry in files/ and the path it records.
void ForEachInfo(const std::string& trash,
                 const std::function<void(const std::string&, const std::string&)>& each)
{
    if (!fs::exists(trash + "/info")) return;
    for (const auto& entry : fs::directory_iterator(trash + "/info")) {
        const std::string info = ReadFile(entry.path());
        std::smatch path;
        EXPECT_TRUE(std::regex_search(info, path, std::regex("\nPath=([^\n]*)\n"))) << info;
        const std::string infoName = entry.path().filename().string();
        each(infoName.substr(0, infoName.size() - 10), path[1].str());
    }
}

// What the trash `trash` holds: for each info file, the path it records
// and the content of its entry in files/, sorted. Every entry in files/ other
// than those named in `strays` must have its info file. With `below`, only
// the entries whose recorded path starts so, and nothing else is counted.
std::vector<std::pair<std::string, std::string>> TrashHolds(
    const std::string& trash, const std::vector<std::string>& strays = {},
    const std::string& below = {})
{
    std::vector<std::pair<std::string, std::string>> held;
    size_t infoFiles = 0;
    ForEachInfo(trash, [&](const std::string& name, const std::string& recorded) {
        ++infoFiles;
        if (recorded.compare(0, below.size(), below) != 0) return;
        EXPECT_TRUE(fs::exists(trash + "/files/" + name)) << name;
        held.emplace_back(recorded, ReadFile(trash + "/files/" + name));
    });
    if (below.empty()) {
        size_t entries = 0;
        if (fs::exists(trash + "/files"))
            entries = static_cast<size_t>(
                std::distance(fs::directory_iterator(trash + "/files"), fs::directory_iterator{}));
        EXPECT_EQ(entries, infoFiles + strays.size()) << "an entry without its info file";
    }
    std::sort(held.begin(), held.end());
    return held;
}

// The Path= that the home trash records for `path`, and its content.
std::pair<std::string, std::string> Recorded(const std::string& path, const std::string& content)
{
    return {EncodeForTest(fs::canonical(path).string()), content};
}

// Every entry of a group reaches the trash with its info file, whatever
// directories the entries come from, names they share, or how many they
// are (more than one round of open info files takes).
TEST_F(TrashTest, AGroupMovesEveryEntryWithItsInfo)
{
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) many.push_back("a/file " + std::to_string(i) + ".enc");
    struct Case {
        const char* what;
        std::vector<std::string> entries;  // below the test's directory
    };
    const Case cases[] = {
        {"one entry", {"a/only.enc"}},
        {"one directory", {"a/one.enc", "a/two.enc", "a/three"}},
        {"two directories, one name in both", {"a/notes.enc", "b/notes.enc", "a/x.enc", "b/y.enc"}},
        {"many", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(m_dir.File("a"));
        fs::create_directories(m_dir.File("b"));
        std::vector<std::string> paths;
        std::vector<std::pair<std::string, std::string>> expected;
        for (const std::string& entry : c.entries) {
            paths.push_back(m_dir.File(entry));
            WriteFile(paths.back(), "content of " + entry);
            expected.push_back(Recorded(paths.back(), "content of " + entry));
        }
        std::sort(expected.begin(), expected.end());

        const std::vector<Status> results = TrashAsGroup(paths);
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_TRUE(results[i]) << results[i].ToString();
            EXPECT_FALSE(fs::exists(paths[i])) << paths[i];
        }
        EXPECT_EQ(TrashHolds(Trash("")), expected);
        fs::remove_all(m_dir.File("data"));
        fs::remove_all(m_dir.File("a"));
        fs::remove_all(m_dir.File("b"));
    }
}

// Each entry of a group has its own outcome: one that changed or went
// meanwhile stays or stays gone (Changed), one whose trash name is taken by
// a stray file gets the next name, one listed twice goes once (the second
// time it is no longer there), and the others go on.
TEST_F(TrashTest, EachEntryOfAGroupHasItsOwnOutcome)
{
    fs::create_directories(m_dir.File("a"));
    fs::create_directories(m_dir.File("b"));
    fs::create_directories(Trash("files"));
    WriteFile(Trash("files/taken.enc"), "stray");
    struct Entry {
        const char* path;
        Status::Reason why;  // System with errno 0: moved
        int error;
        bool stays;
    };
    const Entry entries[] = {
        {"a/changed.enc", Status::Reason::Changed, 0, true},
        {"a/gone.enc", Status::Reason::Changed, 0, false},
        {"a/taken.enc", Status::Reason::System, 0, false},
        {"b/fine.enc", Status::Reason::System, 0, false},
        {"a/twice.enc", Status::Reason::System, 0, false},
        {"a/twice.enc", Status::Reason::System, ENOENT, false},
    };
    std::vector<std::string> paths;
    for (const Entry& entry : entries) {
        paths.push_back(m_dir.File(entry.path));
        WriteFile(paths.back(), entry.path);
    }
    const std::vector<std::pair<std::string, std::string>> expected = [&] {
        std::vector<std::pair<std::string, std::string>> moved{
            Recorded(m_dir.File("a/taken.enc"), "a/taken.enc"),
            Recorded(m_dir.File("b/fine.enc"), "b/fine.enc"),
            Recorded(m_dir.File("a/twice.enc"), "a/twice.enc")};
        std::sort(moved.begin(), moved.end());
        return moved;
    }();

    const std::vector<Status> results = TrashAsGroup(paths, [&] {
        WriteFile(m_dir.File("a/changed.enc"), "changed meanwhile");
        fs::remove(m_dir.File("a/gone.enc"));
    });
    for (size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(i);
        const Entry& entry = entries[i];
        EXPECT_EQ(results[i].Why(), entry.why) << results[i].ToString();
        EXPECT_EQ(results[i].Errno(), entry.error) << results[i].ToString();
        if (entry.stays) {
            EXPECT_EQ(ReadFile(paths[i]), "changed meanwhile");
        }
    }
    EXPECT_EQ(TrashHolds(Trash(""), {"taken.enc"}), expected);
    EXPECT_EQ(ReadFile(Trash("files/taken.enc")), "stray");
    EXPECT_EQ(ReadFile(Trash("files/taken.2.enc")), "a/taken.enc");
}

// A trash that cannot take the entries keeps every one where it is, each
// with the reason, and no info file stays behind: neither when the trash
// is unusable from the start nor when the entries cannot be moved after
// their info files were flushed.
TEST_F(TrashTest, ATrashThatCannotTakeAGroupKeepsEveryEntry)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;  // given a trash with files/ and info/
        int error;
        bool needsUser;  // root ignores permissions
    };
    const Case cases[] = {
        {"info/ not a directory",
         [&] {
             fs::remove(Trash("info"));
             WriteFile(Trash("info"), "");
         },
         ENOTDIR, false},
        {"info/ not writable",
         [&] { fs::permissions(Trash("info"), fs::perms::owner_read | fs::perms::owner_exec); },
         EACCES, true},
        {"files/ not writable",
         [&] { fs::permissions(Trash("files"), fs::perms::owner_read | fs::perms::owner_exec); },
         EACCES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsUser && geteuid() == 0) continue;
        fs::create_directories(Trash("files"));
        fs::create_directories(Trash("info"));
        c.spoil();
        fs::create_directories(m_dir.File("a"));
        fs::create_directories(m_dir.File("b"));
        const std::vector<std::string> paths{m_dir.File("a/one.enc"), m_dir.File("b/two.enc"),
                                             m_dir.File("a/three.enc")};
        for (const std::string& path : paths) WriteFile(path, NameOf(path));

        const std::vector<Status> results = TrashAsGroup(paths);
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(results[i].Errno(), c.error) << results[i].ToString();
            EXPECT_EQ(results[i].Path(), paths[i]);
            EXPECT_EQ(ReadFile(paths[i]), NameOf(paths[i]));
        }
        if (fs::is_directory(Trash("info"))) {
            EXPECT_TRUE(fs::is_empty(Trash("info")));
        }
        std::error_code ec;
        for (const char* part : {"info", "files"})
            fs::permissions(Trash(part), fs::perms::owner_all, ec);
        fs::remove_all(m_dir.File("data"));
        fs::remove_all(m_dir.File("a"));
        fs::remove_all(m_dir.File("b"));
    }
}

// A group over two file systems: each entry goes to the trash of its own.
TEST_F(TrashTest, AGroupOverTwoFileSystemsFillsTheTrashOfEach)
{
    fs::create_directories(Trash(""));
    if (!SecondFileSystemBeside(Trash(""))) GTEST_SKIP() << "no second file system to try";
    const std::string trash = std::string(kSecondTop) + "/.Trash-" + std::to_string(getuid());
    TempDir elsewhere(TempDir::Trash::Elsewhere, kSecondTop);
    // That trash is shared: only what this test put there counts, and goes
    // again at the end.
    const std::string below = elsewhere.Path().filename().string() + "/";
    struct Tidy {
        std::string trash, below;
        ~Tidy()
        {
            std::error_code ec;
            ForEachInfo(trash, [&](const std::string& name, const std::string& recorded) {
                if (recorded.compare(0, below.size(), below) != 0) return;
                fs::remove(trash + "/files/" + name, ec);
                fs::remove(trash + "/info/" + name + ".trashinfo", ec);
            });
        }
    } tidy{trash, below};
    const std::string there = elsewhere.File("there.enc");
    const std::string here = m_dir.File("here.enc");
    const std::string thereToo = elsewhere.File("there too.enc");
    for (const std::string& path : {there, here, thereToo}) WriteFile(path, NameOf(path));
    const auto hereHeld = Recorded(here, "here.enc");

    const std::vector<Status> results = TrashAsGroup({there, here, thereToo});
    for (const Status& result : results) EXPECT_TRUE(result) << result.ToString();
    EXPECT_EQ(TrashHolds(Trash("")), (std::vector<std::pair<std::string, std::string>>{hereHeld}));
    // The paths there are relative to the top of that file system.
    EXPECT_EQ(TrashHolds(trash, {}, below),
              (std::vector<std::pair<std::string, std::string>>{
                  {EncodeForTest(below + "there too.enc"), "there too.enc"},
                  {EncodeForTest(below + "there.enc"), "there.enc"}}));
}

}  // namespace
