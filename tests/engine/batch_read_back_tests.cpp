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
