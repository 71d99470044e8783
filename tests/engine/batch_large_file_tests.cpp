// Files beyond 4 GiB: sizes, progress and the body are carried in 64 bits.

#include "batch_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace sealer;

using namespace batchtest;

namespace {

// A size cut to 32 bits would come out as 4097, so a lost upper half shows at once in the size
// checks.
constexpr uint64_t kSize = (uint64_t{1} << 32) + 4097;  // just past 4 GiB
// The first and last byte, and both sides of the 2 GiB and 4 GiB boundaries, where a signed or
// unsigned 32-bit offset would wrap.
const uint64_t kMarks[] = {0,
                           (uint64_t{1} << 31) - 1,
                           uint64_t{1} << 31,
                           (uint64_t{1} << 32) - 1,
                           uint64_t{1} << 32,
                           kSize - 1};

// Reads a single byte at a 64-bit offset, so the huge file is never loaded; a failed open surfaces
// as a failed pread expectation, and 0 is returned.
uint8_t ByteAt(const std::string& path, uint64_t offset)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    uint8_t b = 0;
    EXPECT_EQ(::pread(fd, &b, 1, static_cast<off_t>(offset)), 1) << path << " @" << offset;
    ::close(fd);
    return b;
}

// Yields 0 when the entry can't be read, which makes the test skip on /dev/shm instead of risking
// memory.
uint64_t AvailableMemory()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    std::string unit;
    while (in >> key >> kib >> unit)
        if (key == "MemAvailable:") return kib * 1024;
    return 0;
}

// A sparse file of kSize bytes after `prefix`, with a marker byte at each of kMarks.
bool MakeSparse(const std::string& path, const std::string& prefix)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    // Growing the file by ftruncate leaves a hole that reads as zeros, so only the prefix and the
    // markers need real blocks.
    bool ok = ::write(fd, prefix.data(), prefix.size()) == static_cast<ssize_t>(prefix.size()) &&
              ::ftruncate(fd, static_cast<off_t>(prefix.size() + kSize)) == 0;
    for (size_t i = 0; ok && i < std::size(kMarks); ++i) {
        const uint8_t b = static_cast<uint8_t>(0x41 + i);
        ok = ::pwrite(fd, &b, 1, static_cast<off_t>(prefix.size() + kMarks[i])) == 1;
    }
    ::close(fd);
    struct stat st {};
    // st_blocks counts 512-byte units; a file system that filled the hole would allocate about
    // kSize and fail this.
    return ok && ::stat(path.c_str(), &st) == 0 &&
           static_cast<uint64_t>(st.st_blocks) * 512 < kSize / 2;
}

// Each direction writes one real 4 GiB file; a memory-backed directory keeps
// that from waiting on the disk.
TEST(BatchLargeFile, SparseFilesPast4GiBInBothDirections)
{
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    TempDir dir(TempDir::Trash::Inside, base);
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(dir.Path().c_str(), &vfs), 0);
    // Free space in /dev/shm is only a limit on its size, so the memory behind it is checked
    // separately.
    if (static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize < kSize + (uint64_t{1} << 30) ||
        (base == "/dev/shm" && AvailableMemory() < kSize + (uint64_t{2} << 30)))
        GTEST_SKIP() << "not enough room for a 4 GiB file";

    const std::string path = dir.File("huge.img");
    if (!MakeSparse(path, "")) GTEST_SKIP() << "no sparse files here";

    ScriptedFrontEnd ui;
    ui.rows = {path};
    ASSERT_EQ(Encrypt(ui, CipherMethod::Shift3).done, 1);
    const std::string container = path + ".enc";
    EXPECT_FALSE(fs::exists(path));
    // Shift3 keeps the body's length, so only the 30-byte header is added.
    EXPECT_EQ(fs::file_size(container), kSize + 30);
    for (size_t i = 0; i < std::size(kMarks); ++i)
        EXPECT_EQ(ByteAt(container, 30 + kMarks[i]), static_cast<uint8_t>(0x41 + i - 3));
    EXPECT_EQ(ByteAt(container, 30 + 12345), 0xFD);  // a zero byte, shifted
    auto positions = ui.Only("Progress:");
    ASSERT_EQ(positions.size(), 101u);  // every position once
    EXPECT_EQ(positions.back(), "100");
    // Frees the 4 GiB before the second direction writes its own; the room check allowed for one
    // such file.
    fs::remove(container);

    // The other way: a sparse Shift3 container past 4 GiB.
    std::string header = "Qelvonbox Morvane SealeR y";
    // Appended by count, since a literal would end at its first zero byte; 26 + 3 + 1 gives the
    // 30-byte header.
    header += std::string(3, '\0');
    header += '\1';
    const std::string sealed = dir.File("huge2.img.enc");
    ASSERT_TRUE(MakeSparse(sealed, header));
    ScriptedFrontEnd back;
    back.rows = {sealed};
    ASSERT_EQ(Decrypt(back).done, 1);
    const std::string plain = dir.File("huge2.img");
    EXPECT_FALSE(fs::exists(sealed));
    EXPECT_EQ(fs::file_size(plain), kSize);
    for (size_t i = 0; i < std::size(kMarks); ++i)
        EXPECT_EQ(ByteAt(plain, kMarks[i]), 0x41 + i + 3);
    EXPECT_EQ(ByteAt(plain, uint64_t{3} << 30), 3);
    positions = back.Only("Progress:");
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), "100");
}

}  // namespace
