// The batch's buffers hold plain content while a file is at work; once its
// work ends, nothing of it is left in them for the rest of the batch.

#include "batch_support.h"

#include "engine/FileTransaction.h"
#include "engine/VerifyFile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace batchtest;

namespace {

const std::string kPassword = "Secret42";
constexpr size_t kChunk = size_t{64} << 10;

// Every byte of every buffer is zero; and the buffers were used at all.
void ExpectWiped(BatchContext& ctx, const std::string& step)
{
    size_t held = 0;
    for (const BatchContext::Buffer* buffer :
         {&ctx.in[0], &ctx.in[1], &ctx.out[0], &ctx.out[1], &ctx.readBack, &ctx.readBackPlain}) {
        held += buffer->size;
        const uint8_t* data = buffer->data.get();
        EXPECT_TRUE(std::all_of(data, data + buffer->size, [](uint8_t b) { return b == 0; }))
            << step;
    }
    EXPECT_GT(held, 0u) << step;
}

TEST(BatchWipe, NoPlainContentStaysInTheBuffersAfterAFile)
{
    struct Case {
        const char* name;
        size_t size;
        CipherMethod method;
    };
    const Case cases[] = {
        {"one chunk", 10000, CipherMethod::Aes128Cfb},
        {"several chunks", 5 * kChunk + 123, CipherMethod::Aes128Cfb},
        {"several chunks, Hex (verify reads the body)", 3 * kChunk + 7, CipherMethod::Hex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir(TempDir::Trash::Inside);
        const std::string plain = dir.File("plain.txt");
        WriteFile(plain, Pattern(c.size, 3));
        ScriptedFrontEnd ui;
        ui.passwords = {kPassword};
        ui.forBatch = true;
        BatchContext ctx(ui, SystemFileSystem(), kChunk);

        ASSERT_EQ(EncryptOneFile(ctx, 0, plain, c.method).outcome, FileOutcome::Done);
        ExpectWiped(ctx, "encrypted");
        ASSERT_EQ(VerifyOneFile(ctx, 0, plain + ".enc").outcome, FileOutcome::Done);
        ExpectWiped(ctx, "verified");
        ASSERT_EQ(DecryptOneFile(ctx, 0, plain + ".enc").outcome, FileOutcome::Done);
        ExpectWiped(ctx, "decrypted");
        EXPECT_EQ(ReadFile(plain), Pattern(c.size, 3));
    }
}

}  // namespace
