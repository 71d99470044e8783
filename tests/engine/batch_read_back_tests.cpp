// The check of a large new file while it is being written: every byte is read
// back exactly once, and only after the range holding it is on the device (or
// the whole file is flushed); the check goes on while the writing waits, and
// the file gets its name only after its last byte was checked.

#include "batch_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <ostream>
#include <thread>

using namespace sealer;

using namespace batchtest;

namespace {

const std::string kPassword = "Secret42";

struct ReadBackCase {
    bool encrypt;
    CipherMethod method;  // Hex doubles the bytes, Sealed adds a tag to each of its chunks
};

// Test listings show the case, not its bytes.
void PrintTo(const ReadBackCase& c, std::ostream* os)
{
    *os << (c.encrypt ? "Encrypt " : "Decrypt ") << MethodName(c.method);
}

std::string CaseName(const ::testing::TestParamInfo<ReadBackCase>& info)
{
    return std::string(info.param.encrypt ? "Encrypt_" : "Decrypt_") +
           std::string(MethodName(info.param.method));
}

std::vector<ReadBackCase> AllCases()
{
    std::vector<ReadBackCase> cases;
    for (bool encrypt : {true, false})
        for (CipherMethod method : {CipherMethod::XorKey, CipherMethod::Hex,
                                    CipherMethod::Aes128Cfb, CipherMethod::Sealed})
            cases.push_back({encrypt, method});
    return cases;
}

class BatchReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(BatchReadBack, EveryByteIsReadOnceFromSettledRangesBeforeTheNameIsGiven)
{
    const ReadBackCase c = GetParam();
    TempDir dir{TempDir::Trash::Inside};
    const std::string content = Pattern(1000000, 5);
    const std::string plain = dir.File("big.dat");
    WriteFile(plain, content);
    if (!c.encrypt) {
        ScriptedFrontEnd maker;
        maker.rows = {plain};
        maker.passwords = {kPassword};
        ASSERT_EQ(Encrypt(maker, c.method).done, 1);
    }

    FaultyFileSystem files;
    // Halfway through the writing, the writing waits until the check has
    // read something back: the check does not wait for the writing to end.
    std::atomic<bool> readBackStarted{false}, readWhileWriting{false}, held{false};
    files.beforeStep = [&](Step step) {
        if (step == Step::ReadAt) readBackStarted = true;
    };
    files.beforeWrite = [&](uint64_t written) {
        if (written < 600000 || held.exchange(true)) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!readBackStarted && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        readWhileWriting = readBackStarted.load();
    };
    ScriptedFrontEnd ui;
    ui.rows = {c.encrypt ? plain : plain + ".enc"};
    ui.passwords = {kPassword};
    BatchOptions options;
    options.files = &files;
    options.chunkSize = 64 * 1024;
    const BatchOutcome outcome = c.encrypt ? RunEncryptBatch(ui, ui.Start(), c.method, options)
                                           : RunDecryptBatch(ui, ui.Start(), options);
    ASSERT_EQ(outcome.done, 1);
    if (!c.encrypt) {
        EXPECT_EQ(ReadFile(plain), content);
    }

    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    uint64_t written = 0, settled = 0, readBack = 0;
    bool flushed = false;
    size_t lastRead = kNone, published = kNone;
    for (size_t i = 0; i < files.io.size(); ++i) {
        const FaultyFileSystem::Io& e = files.io[i];
        SCOPED_TRACE("event " + std::to_string(i));
        switch (e.step) {
            case Step::Write:
                EXPECT_EQ(e.offset, written);
                written += e.length;
                break;
            case Step::SettleRange:
                // Only bytes already written, each range once, in order.
                EXPECT_EQ(e.offset, settled);
                EXPECT_LE(e.offset + e.length, written);
                settled = e.offset + e.length;
                break;
            case Step::SyncAndDropCache:
                EXPECT_EQ(e.length, written);
                flushed = true;
                break;
            case Step::ReadAt:
                EXPECT_EQ(e.offset, readBack);
                readBack += e.length;
                EXPECT_TRUE(flushed || readBack <= settled);
                lastRead = i;
                break;
            case Step::Publish:
                published = i;
                break;
            default:
                break;
        }
    }
    EXPECT_GT(written, 1000000u / 2);
    EXPECT_EQ(readBack, written);
    EXPECT_TRUE(readWhileWriting);
    EXPECT_NE(published, kNone);
    EXPECT_GT(published, lastRead);
}

INSTANTIATE_TEST_SUITE_P(Methods, BatchReadBack, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace

namespace {

// A byte that differs on the device from what was written, wherever it is:
// the container is not kept, the file stays as it was, nothing else appears.
// The body is decrypted whole from what was read back, whatever the method;
// the flipped byte is found in the header, in the first chunk, in a range
// settled while the file was still written, and in the last byte.
struct DamageCase {
    const char* name;
    bool reseal;          // else encrypt
    CipherMethod method;  // of the encryption, or of the container re-sealed
    uint64_t offset;      // kLastByte: the container's last byte
};

constexpr uint64_t kLastByte = ~uint64_t{0};

const DamageCase kDamageCases[] = {
    {"Sealed_header", false, CipherMethod::Sealed, 40},
    {"Sealed_stream_header", false, CipherMethod::Sealed, 80},
    {"Sealed_first_chunk", false, CipherMethod::Sealed, 1000},
    {"Sealed_settled_range", false, CipherMethod::Sealed, 700000},
    {"Sealed_last_byte", false, CipherMethod::Sealed, kLastByte},
    {"Aes128Cfb_header", false, CipherMethod::Aes128Cfb, 10},
    {"Aes128Cfb_settled_range", false, CipherMethod::Aes128Cfb, 700000},
    {"Aes128Cfb_last_byte", false, CipherMethod::Aes128Cfb, kLastByte},
    {"XorKey_settled_range", false, CipherMethod::XorKey, 700000},
    {"Reseal_header", true, CipherMethod::Aes128Cfb, 40},
    {"Reseal_first_chunk", true, CipherMethod::Aes128Cfb, 1000},
    {"Reseal_settled_range", true, CipherMethod::Aes128Cfb, 700000},
    {"Reseal_last_byte", true, CipherMethod::Aes128Cfb, kLastByte},
};

// Test listings show the case, not its bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class BatchReadBackDamage : public ::testing::TestWithParam<DamageCase> {};

// The size of the container `method` makes of `content`.
uint64_t ContainerSize(CipherMethod method, const std::string& content)
{
    TempDir scratch{TempDir::Trash::Inside};
    const std::string path = scratch.File("x");
    WriteFile(path, content);
    ScriptedFrontEnd maker;
    maker.rows = {path};
    maker.passwords = {kPassword};
    EXPECT_EQ(Encrypt(maker, method).done, 1);
    return fs::file_size(path + ".enc");
}

TEST_P(BatchReadBackDamage, FlippedByteKeepsTheFile)
{
    const DamageCase c = GetParam();
    TempDir dir{TempDir::Trash::Inside};
    const std::string content = Pattern(1000000, 9);
    std::string path = dir.File("big.dat");
    WriteFile(path, content);
    if (c.reseal) {
        ScriptedFrontEnd maker;
        maker.rows = {path};
        maker.passwords = {kPassword};
        ASSERT_EQ(Encrypt(maker, c.method).done, 1);
        path += ".enc";
    }
    const uint64_t offset =
        c.offset != kLastByte
            ? c.offset
            : ContainerSize(c.reseal ? CipherMethod::Sealed : c.method, content) - 1;
    const auto before = Snapshot(dir.Path());

    FaultyFileSystem files;
    files.flipReadBackAt = offset;
    ScriptedFrontEnd ui;
    ui.rows = {path};
    ui.passwords = {kPassword, "NewSecret42"};
    BatchOptions options;
    options.files = &files;
    options.chunkSize = 64 * 1024;
    const BatchOutcome outcome = c.reseal ? RunResealBatch(ui, ui.Start(), options)
                                          : RunEncryptBatch(ui, ui.Start(), c.method, options);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(outcome.reported, 1);
    ASSERT_FALSE(ui.reports.empty());
    EXPECT_EQ(ui.reports[0].code, ReportCode::VerifyMismatch) << CodeName(ui.reports[0].code);
    EXPECT_EQ(Snapshot(dir.Path()), before);
    // The flipped byte was read back, so the check reached it.
    bool reached = false;
    for (const FaultyFileSystem::Io& e : files.io)
        if (e.step == Step::ReadAt && e.offset <= offset && offset - e.offset < e.length)
            reached = true;
    EXPECT_TRUE(reached);
}

INSTANTIATE_TEST_SUITE_P(Offsets, BatchReadBackDamage, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
