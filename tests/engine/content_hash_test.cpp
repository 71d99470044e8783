/*
 * Checks that a ContentHash fed through any number of Update calls depends only on the bytes and
 * their count, and that Final gives a different digest once a bit or the length changes.
 */
#include "engine/ContentHash.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace sealer;

namespace {

ContentHash::Digest HashInChunks(const std::vector<uint8_t>& data, size_t chunk)
{
    ContentHash hash;
    // The chunk must not be zero, or the loop would not advance; the last update takes whatever
    // remains.
    for (size_t at = 0; at < data.size(); at += chunk) {
        hash.Update(data.data() + at, std::min(chunk, data.size() - at));
    }
    return hash.Final();
}

TEST(ContentHash, SameBytesSameDigestWhateverTheChunking)
{
    std::vector<uint8_t> data(100'003);
    std::iota(data.begin(), data.end(), uint8_t{7});
    const auto whole = HashInChunks(data, data.size());
    for (size_t chunk : {1, 3, 255, 4096, 65'537}) {
        EXPECT_EQ(HashInChunks(data, chunk), whole) << chunk;
    }
    EXPECT_EQ(whole.length, data.size());
}

TEST(ContentHash, OneChangedBitOrAMissingByteChangesTheDigest)
{
    std::vector<uint8_t> data(5000, 0xA5);
    const auto original = HashInChunks(data, 1000);
    data[4321] ^= 0x10;
    EXPECT_NE(HashInChunks(data, 1000), original);
    // Flipping the same bit again restores the data, so the next comparison differs by the missing
    // byte alone.
    data[4321] ^= 0x10;
    data.pop_back();
    EXPECT_NE(HashInChunks(data, 1000), original);
    // Trailing zero bytes are not lost in the digest either.
    std::vector<uint8_t> zeros(10, 0);
    std::vector<uint8_t> moreZeros(11, 0);
    EXPECT_NE(HashInChunks(zeros, 4), HashInChunks(moreZeros, 4));
}

}  // namespace
