// A Sealed key that cannot be derived stops the batch at its file, which stays
// as it was, and the report says why: the derivation's own reason, not a
// shortage of memory that never happened.

#include "batch_support.h"

#include "engine/FileTransaction.h"

#include <gtest/gtest.h>

#include <map>

using namespace batchtest;

namespace {

TEST(BatchKeys, AKeyThatCannotBeDerivedIsReportedWithItsOwnReason)
{
    TempDir dir;
    const std::string plain = dir.File("plain.txt");
    WriteFile(plain, "content");
    ScriptedFrontEnd ui;
    ui.passwords = {"Secret42pass"};
    BatchContext ctx(ui, SystemFileSystem(), size_t{64} << 10);
    // Parameters no derivation takes: it fails before any work.
    ctx.sealedKeys = SealedKeyCache(SealedKdfParams{0, 0});

    const FileResult result = EncryptOneFile(ctx, 0, plain, CipherMethod::Sealed);
    EXPECT_EQ(result.outcome, FileOutcome::Failed);
    EXPECT_TRUE(result.stopBatch);
    ASSERT_EQ(ui.reports.size(), 1u);
    const BatchReport& report = ui.reports[0];
    EXPECT_EQ(report.code, ReportCode::FileError);
    EXPECT_EQ(report.status.Why(), Status::Reason::KeyNotDerived);
    EXPECT_NE(report.status.Errno(), ENOMEM);
    EXPECT_EQ(report.status.Path(), plain);
    EXPECT_EQ(Snapshot(dir.Path()), (std::map<std::string, std::string>{{"plain.txt", "content"}}));
}

}  // namespace
