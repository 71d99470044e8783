// New files where the file system cannot make them without a name (FAT,
// exFAT, FUSE): each has a hidden name from the start, so a run that is
// killed leaves it behind, and the next run clears what no one holds.

#include "support/TempDir.h"
#include "sys/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

class NamedNewFileTest : public testing::Test {
protected:
    NamedNewFileTest()
    {
        FileSystemLimits limits;
        limits.unnamedFiles = false;
        m_files = MakeSystemFileSystem(limits);
        EXPECT_TRUE(m_files->OpenDirectory(m_dir.Path().string(), m_handle));
    }

    // The hidden names in the directory, in no particular order.
    std::vector<std::string> HiddenNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            if (IsHiddenNewFileName(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // A new file made by a child that then dies without cleaning up, as a
    // killed run would.
    std::string LeftByAKilledRun()
    {
        const pid_t child = fork();
        if (child == 0) {
            NewFile file;
            _exit(m_files->CreateNew(m_handle, file) ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::vector<std::string> names = HiddenNames();
        return names.size() == 1 ? names.front() : std::string();
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<FileSystem> m_files;
    Directory m_handle;
};

TEST_F(NamedNewFileTest, HasAHiddenNameOnlyItsOwnerMayReadUntilPublishedOrDiscarded)
{
    for (const bool publish : {true, false}) {
        SCOPED_TRACE(publish ? "published" : "discarded");
        NewFile file;
        ASSERT_TRUE(m_files->CreateNew(m_handle, file));
        ASSERT_FALSE(file.hiddenName.empty());
        EXPECT_EQ(HiddenNames(), std::vector<std::string>{file.hiddenName});
        struct stat st {};
        ASSERT_EQ(::stat(m_dir.File(file.hiddenName).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        const std::string content = "content";
        ASSERT_TRUE(m_files->Write(file, m_dir.File("new"),
                                   reinterpret_cast<const uint8_t*>(content.data()),
                                   content.size()));
        if (publish) {
            ASSERT_TRUE(m_files->Publish(m_handle, file, "new", false));
            EXPECT_TRUE(fs::exists(m_dir.File("new")));
            EXPECT_EQ(fs::file_size(m_dir.File("new")), content.size());
        } else {
            m_files->Discard(m_handle, file);
        }
        EXPECT_TRUE(HiddenNames().empty());
    }
}

TEST_F(NamedNewFileTest, OneLeftByAKilledRunIsClearedOneStillHeldIsNot)
{
    const std::string left = LeftByAKilledRun();
    ASSERT_FALSE(left.empty());
    if (::getxattr(m_dir.File(left).c_str(), "user.morvane-sealer.new", nullptr, 0) < 0)
        GTEST_SKIP() << "this file system keeps no mark on new files, so none is cleared";

    NewFile held;
    ASSERT_TRUE(m_files->CreateNew(m_handle, held));
    m_files->RemoveStaleNewFiles(m_handle);
    EXPECT_FALSE(fs::exists(m_dir.File(left)));
    EXPECT_TRUE(fs::exists(m_dir.File(held.hiddenName)));
    m_files->Discard(m_handle, held);
}

TEST_F(NamedNewFileTest, AFileOfAHiddenNameThatIsNotOursStays)
{
    // The name of a new file, but made by someone else: no mark.
    const std::string left = LeftByAKilledRun();
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(fs::remove(m_dir.File(left)));
    {
        std::ofstream(m_dir.File(left)) << "the user's";
    }
    m_files->RemoveStaleNewFiles(m_handle);
    EXPECT_TRUE(fs::exists(m_dir.File(left)));
}

}  // namespace
