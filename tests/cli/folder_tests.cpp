// The command-line tool on whole folders: --recursive.

#include "CliFixture.h"
#include "i18n/ReportText.h"
#include "i18n/SizeText.h"
#include "i18n/TextIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

using namespace sealer;

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class CliFolders : public Cli {
protected:
    TextLookup Lookup() const
    {
        return [this](int number) { return Text(number); };
    }
    std::string Found(const std::string& folder, uint64_t count, uint64_t size) const
    {
        return FillPlaceholders(Text(TextId::FolderFound), {{"folder", folder},
                                                            {"count", CountText(count, Lookup())},
                                                            {"size", SizeText(size, Lookup())}});
    }
    std::string Counted(int text, uint64_t count) const
    {
        return FillPlaceholders(Text(text), {{"count", CountText(count, Lookup())}});
    }

    // The directories below `dir` and the regular files with their content,
    // by their paths relative to `dir`.
    static std::set<std::string> Directories(const fs::path& dir)
    {
        std::set<std::string> dirs;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_directory() && !entry.is_symlink())
                dirs.insert(fs::relative(entry.path(), dir).string());
        return dirs;
    }
    static std::map<std::string, std::string> Tree(const fs::path& dir)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && !entry.is_symlink())
                files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
        return files;
    }
};

// 1,000 files in ten folders of ten subfolders each, beside an empty folder
// and a link to a file outside the tree; every file gets its container in
// its own place, and the folders stay as they were.
TEST_F(CliFolders, AThousandFilesInNestedFoldersRoundTripInPlace)
{
    const fs::path tree = work / "tree";
    std::map<std::string, std::string> plain;
    uint64_t size = 0;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const std::string name =
                    "d" + std::to_string(a) + "/s" + std::to_string(b) + "/f" + std::to_string(c);
                plain[name] = Pattern(static_cast<size_t>(a * 100 + b * 10 + c),
                                      static_cast<unsigned>(a * 100 + b * 10 + c));
                size += plain[name].size();
                fs::create_directories((tree / name).parent_path());
                WriteFile(tree / name, plain[name]);
            }
    fs::create_directories(tree / "empty");
    Add("outside", "not to be touched");
    fs::create_symlink(work / "outside", tree / "d0" / "link");
    const std::set<std::string> folders = Directories(tree);

    const ChildResult encrypted = Run({"encrypt", "--recursive", "--method", "Shift3", "tree"});
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_THAT(encrypted.err, HasSubstr(Found("tree", 1000, size) + "\n"));
    EXPECT_THAT(encrypted.err, HasSubstr(Counted(TextId::FolderLeftOut, 1) + "\n"));
    const std::map<std::string, std::string> sealed = Tree(tree);
    EXPECT_EQ(sealed.size(), 1000u);
    for (const auto& [name, content] : plain) {
        ASSERT_EQ(sealed.count(name + ".enc"), 1u) << name;
        EXPECT_EQ(sealed.at(name + ".enc").size(), content.size() + 30) << name;
    }
    EXPECT_EQ(Directories(tree), folders);
    EXPECT_TRUE(fs::is_symlink(tree / "d0" / "link"));
    EXPECT_EQ(ReadFile(work / "outside"), "not to be touched");

    // Started again, encryption leaves the containers as they are.
    const ChildResult again = Run({"encrypt", "--recursive", "--method", "Shift3", "tree"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_THAT(again.err, HasSubstr(Counted(TextId::CliContainersLeft, 1000) + "\n"));
    EXPECT_EQ(Tree(tree), sealed);

    // Decryption picks the containers; a file that is none is left alone
    // without a report of its own, and so is a container whose name does not
    // end in .enc (its decrypted file would lose the last four letters).
    WriteFile(tree / "d3" / "notes.txt", "plain notes");
    fs::copy_file(tree / "d0" / "s0" / "f1.enc", tree / "d4" / "container_renamed");
    const std::string renamed = ReadFile(tree / "d4" / "container_renamed");
    const ChildResult decrypted = Run({"decrypt", "-r", "tree"});
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_THAT(decrypted.err, HasSubstr(Counted(TextId::CliNotContainersLeft, 2) + "\n"));
    EXPECT_THAT(decrypted.err, Not(HasSubstr(Text(TextId::NotAContainer))));
    std::map<std::string, std::string> expected = plain;
    expected["d3/notes.txt"] = "plain notes";
    expected["d4/container_renamed"] = renamed;
    EXPECT_EQ(Tree(tree), expected);
    EXPECT_EQ(Directories(tree), folders);
}

TEST_F(CliFolders, FoldersOnlyWithTheOption)
{
    fs::create_directories(work / "dir" / "sub");
    Add("dir/sub/a", "alpha");
    Add("single", "beta");

    // Without it a folder is reported as before and kept.
    const ChildResult plain = Run({"encrypt", "--method", "Hex", "dir", "single"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(fs::exists(work / "dir" / "sub" / "a"));
    EXPECT_TRUE(fs::exists(work / "single.enc"));

    // Files named beside folders are taken as they are; -q leaves out the
    // count as it leaves out the closing message.
    const ChildResult quiet = Run({"decrypt", "-r", "-q", "dir", "single.enc"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(ReadFile(work / "single"), "beta");
    EXPECT_EQ(ReadFile(work / "dir" / "sub" / "a"), "alpha");
}

TEST_F(CliFolders, FolderWithNothingToDoIsSaidSoAndIsNoError)
{
    fs::create_directories(work / "void" / "deeper");
    const ChildResult r = Run({"encrypt", "-r", "--method", "Hex", "void"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, FillPlaceholders(Text(TextId::FolderNoFiles), {{"folder", "void"}}) + "\n");
}

TEST_F(CliFolders, UnreadableSubfolderIsNamedAndGivesExitOne)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    fs::create_directories(work / "dir" / "locked");
    Add("dir/a", "alpha");
    fs::permissions(work / "dir" / "locked", fs::perms::none);
    const ChildResult r = Run({"encrypt", "-r", "--method", "Hex", "dir"});
    fs::permissions(work / "dir" / "locked", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("dir/locked"));
    EXPECT_TRUE(fs::exists(work / "dir" / "a.enc"));
}

}  // namespace
