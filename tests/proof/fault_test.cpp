// The command-line tool against a full disk, a read-only directory and an
// unreadable file: it reports the file (exit status 1) and loses nothing.
// Re-sealing on a full disk keeps the old container.

#include "ProofTool.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <map>

namespace fs = std::filesystem;

namespace {

using testsupport::Pattern;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Encrypt, Decrypt and the reseal test share this one password, so a failing run cannot be put
// down to a wrong password.
const std::string kPassword = "FaultProof1";

// A small tmpfs mounted over a temporary directory, when the machine allows it.
class SmallFilesystem {
public:
    // Mounting needs privileges that a test run may lack. The outcome is only stored, and the
    // tests ask Mounted() and skip when it is false.
    explicit SmallFilesystem(size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        // The mount covers the temporary directory, so Path() names the small file system from
        // here on. Mode 0777 lets any user create files at its top.
        m_mounted = mount("tmpfs", m_dir.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFilesystem()
    {
        // This body runs before m_dir is destroyed, so the directory is uncovered by the time
        // TempDir cleans up. MNT_DETACH takes the mount out of the tree at once, even when
        // something still uses it.
        if (m_mounted) umount2(m_dir.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    const fs::path& Path() const { return m_dir.Path(); }
    bool MakeReadOnly()
    {
        // MS_REMOUNT changes the flags of the existing mount and keeps its files. A second plain
        // mount would instead cover them with an empty file system.
        return mount("tmpfs", m_dir.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    TempDir m_dir;
    bool m_mounted = false;
};

// Builds the command line without running it, so a test can still change the options before it
// calls RunTool.
ToolRun Encrypt(const std::string& method, const std::vector<fs::path>& files)
{
    ToolRun o;
    o.args = {"encrypt", "--method", method, "--quiet"};
    for (const auto& f : files) o.args.push_back(f.string());
    // Only these three methods are given a password here; a method such as Shift3 or Hex runs
    // without one.
    if (method == "Aes128Cfb" || method == "XorKey" || method == "XorNotKey")
        o.password = kPassword;
    return o;
}

// Unlike Encrypt, this names no method and sets the password in every case.
ToolRun Decrypt(const std::vector<fs::path>& files)
{
    ToolRun o;
    o.args = {"decrypt", "--quiet"};
    for (const auto& f : files) o.args.push_back(f.string());
    o.password = kPassword;
    return o;
}

// Every listed file still holds exactly its bytes; nothing else but `allowed` exists.
void ExpectUntouched(const fs::path& dir, const std::map<fs::path, std::string>& files)
{
    // The content check comes first and stops at a missing file, since ASSERT_TRUE returns from
    // this function. The walk over the directory then finds what the map does not know, such as a
    // partial output or a temporary file.
    for (const auto& [p, bytes] : files) {
        SCOPED_TRACE(p.string());
        ASSERT_TRUE(fs::exists(p));
        // Comparing inside EXPECT_TRUE keeps megabytes of file content out of the failure message,
        // which EXPECT_EQ would print.
        EXPECT_TRUE(ReadFile(p) == bytes);
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_TRUE(files.count(entry.path())) << "left behind: " << entry.path();
    }
}

TEST(Faults, DiskFullWhileEncryptingKeepsTheFile)
{
    SmallFilesystem small(3 << 20);
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    // The first file fits twice, the second only once: the batch stops at it.
    const fs::path first = small.Path() / "first.bin";
    const fs::path second = small.Path() / "second.bin";
    WriteFile(first, Pattern(200'000, 1));
    // The file system holds 3 << 20 = 3,145,728 bytes. The two files take 2,100,000 of them, which
    // leaves about 1,045,000, too little for a second copy of this file.
    WriteFile(second, Pattern(1'900'000, 2));
    const auto secondBytes = ReadFile(second);
    const auto firstBytes = ReadFile(first);

    // The second method works on the files the first one left, so the check after each run is also
    // the precondition of the next.
    for (const char* method : {"Shift3", "Aes128Cfb"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(RunTool(Encrypt(method, {second})), 1);
        ExpectUntouched(small.Path(), {{first, firstBytes}, {second, secondBytes}});
    }
}

TEST(Faults, DiskFullWhileDecryptingKeepsTheContainer)
{
    SmallFilesystem small(3 << 20);
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    TempDir roomy;
    const fs::path plain = roomy.Path() / "big.bin";
    WriteFile(plain, Pattern(1'900'000, 3));
    // Encrypting on the roomy file system gives a complete container. Only the decryption then
    // meets the full disk.
    ASSERT_EQ(RunTool(Encrypt("Aes128Cfb", {plain})), 0);
    const fs::path container = small.Path() / "big.bin.enc";
    // A container of about 1.9 MB leaves roughly 1.2 MB free of 3,145,728 bytes, so the decrypted
    // file cannot be written beside it.
    fs::copy_file(roomy.Path() / "big.bin.enc", container);
    const auto bytes = ReadFile(container);

    EXPECT_EQ(RunTool(Decrypt({container})), 1);
    ExpectUntouched(small.Path(), {{container, bytes}});
}

TEST(Faults, DiskFullWhileResealingKeepsTheContainer)
{
    SmallFilesystem small(3 << 20);
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    TempDir roomy;
    const fs::path plain = roomy.Path() / "big.bin";
    WriteFile(plain, Pattern(1'900'000, 8));
    ASSERT_EQ(RunTool(Encrypt("Aes128Cfb", {plain})), 0);
    const fs::path container = small.Path() / "big.bin.enc";
    fs::copy_file(roomy.Path() / "big.bin.enc", container);
    const auto bytes = ReadFile(container);

    ToolRun reseal;
    reseal.args = {"reseal", "--quiet", container.string()};
    reseal.password = kPassword;
    // The new password differs from the old one, so a container that had been resealed even in
    // part would not match the saved bytes.
    reseal.newPassword = "FaultSealed2";
    EXPECT_EQ(RunTool(reseal), 1);
    ExpectUntouched(small.Path(), {{container, bytes}});
}

TEST(Faults, ReadOnlyDirectoryKeepsEverything)
{
    // 4 MB is far more than the 12,000 bytes of the two files need, so lack of space cannot be
    // what stops the tool here.
    SmallFilesystem small(4 << 20);
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    const fs::path plain = small.Path() / "plain.txt";
    const fs::path other = small.Path() / "other.txt";
    WriteFile(plain, Pattern(5000, 4));
    WriteFile(other, Pattern(7000, 5));
    // The contents are recorded while the file system is still writable, before the remount that
    // the tool is tested against.
    std::map<fs::path, std::string> files{{plain, ReadFile(plain)}, {other, ReadFile(other)}};
    ASSERT_TRUE(small.MakeReadOnly());

    EXPECT_EQ(RunTool(Encrypt("XorKey", {plain, other})), 1);
    ExpectUntouched(small.Path(), files);
}

TEST(Faults, UnreadableFileIsReportedAndKept)
{
    TempDir dir;
    const fs::path secret = dir.Path() / "secret.txt";
    const fs::path fine = dir.Path() / "fine.txt";
    WriteFile(secret, Pattern(3000, 6));
    WriteFile(fine, Pattern(3000, 7));
    const auto secretBytes = ReadFile(secret);
    fs::permissions(secret, fs::perms::none);
    // As root the permission bits do not stop a read: run the tool as nobody,
    // in a directory that nobody may write.
    if (testsupport::RunningAsRoot()) {
        // With the directory open to everyone, the unreadable file is the one obstacle left for
        // the tool.
        fs::permissions(dir.Path(), fs::perms::all);
        if (chown(fine.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot hand a file to nobody";
    }
    ToolRun options = Encrypt("Shift9", {secret});
    options.asNobody = true;
    TempDir programDir;
    // When the tool runs as another user it is started from a copy in a directory of its own, not
    // from the build's location.
    if (testsupport::RunningAsRoot()) options.program = CopyToolInto(programDir.Path());
    EXPECT_EQ(RunTool(options), 1);

    // Without root the test itself could not read the file back, so the owner's rights are
    // restored before the comparison.
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ReadFile(secret) == secretBytes);
    EXPECT_FALSE(fs::exists(fs::path(secret.string() + ".enc")));
}

}  // namespace
