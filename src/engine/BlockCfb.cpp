#include "engine/BlockCfb.h"

#include <algorithm>
#include <cstring>

namespace sealer {

namespace {

constexpr size_t kAes = 16;
constexpr size_t kFullSegments = BlockCfbAes::kBlockSize / kAes;          // 6
constexpr size_t kTail = BlockCfbAes::kBlockSize - kFullSegments * kAes;  // 4
constexpr auto kParallel = CryptoPP::BlockTransformation::BT_AllowParallel;

// out = a ^ b for 16 bytes; a and out may be the same place.
inline void Xor16(const uint8_t* a, const uint8_t* b, uint8_t* out)
{
    uint64_t x[2], y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    x[0] ^= y[0];
    x[1] ^= y[1];
    std::memcpy(out, x, 16);
}

}  // namespace

BlockCfbAes::BlockCfbAes(const uint8_t key[16], const uint8_t iv[16])
    : m_aes(key, kAes),
      m_iv(iv, kAes),
      m_firstKeystream(kAes),
      m_feedback(kLanes * kAes),
      m_keystream(kLanes * kFullSegments * kAes),
      m_gathered(kLanes * kFullSegments * kAes)
{
    m_aes.ProcessBlock(m_iv, m_firstKeystream);
}

void BlockCfbAes::EncryptBlocks(const uint8_t* in, uint8_t* out, size_t blocks)
{
    InGroups(&BlockCfbAes::EncryptGroup, in, out, blocks);
}

void BlockCfbAes::DecryptBlocks(const uint8_t* in, uint8_t* out, size_t blocks)
{
    InGroups(&BlockCfbAes::DecryptGroup, in, out, blocks);
}

void BlockCfbAes::InGroups(GroupFn fn, const uint8_t* in, uint8_t* out, size_t blocks)
{
    while (blocks > 0) {
        const size_t group = std::min(blocks, kLanes);
        (this->*fn)(in, out, group);
        in += group * kBlockSize;
        out += group * kBlockSize;
        blocks -= group;
    }
}

// Encryption is sequential inside a block (each keystream segment needs the
// previous ciphertext segment) but independent across blocks: segment r of
// every block in the group goes through AES in one call.
void BlockCfbAes::EncryptGroup(const uint8_t* in, uint8_t* out, size_t blocks)
{
    uint8_t* feedback = m_feedback.BytePtr();
    uint8_t* keystream = m_keystream.BytePtr();
    const uint8_t* first = m_firstKeystream.BytePtr();

    for (size_t j = 0; j < blocks; ++j) {
        const size_t at = j * kBlockSize;
        Xor16(in + at, first, out + at);
        std::memcpy(feedback + j * kAes, out + at, kAes);
    }
    for (size_t r = 1; r <= kFullSegments; ++r) {
        m_aes.AdvancedProcessBlocks(feedback, nullptr, keystream, blocks * kAes, kParallel);
        if (r < kFullSegments) {
            for (size_t j = 0; j < blocks; ++j) {
                const size_t at = j * kBlockSize + r * kAes;
                Xor16(in + at, keystream + j * kAes, out + at);
                std::memcpy(feedback + j * kAes, out + at, kAes);
            }
        } else {
            for (size_t j = 0; j < blocks; ++j) {
                const size_t at = j * kBlockSize + r * kAes;
                for (size_t k = 0; k < kTail; ++k)
                    out[at + k] = static_cast<uint8_t>(in[at + k] ^ keystream[j * kAes + k]);
            }
        }
    }
}

// Decryption knows every feedback segment in advance (it is the ciphertext),
// so all six AES inputs of all blocks go through AES in one call.
void BlockCfbAes::DecryptGroup(const uint8_t* in, uint8_t* out, size_t blocks)
{
    constexpr size_t kFed = kFullSegments * kAes;  // 96 bytes of feedback per block
    uint8_t* gathered = m_gathered.BytePtr();
    uint8_t* keystream = m_keystream.BytePtr();
    const uint8_t* first = m_firstKeystream.BytePtr();

    for (size_t j = 0; j < blocks; ++j) std::memcpy(gathered + j * kFed, in + j * kBlockSize, kFed);
    m_aes.AdvancedProcessBlocks(gathered, nullptr, keystream, blocks * kFed, kParallel);

    for (size_t j = 0; j < blocks; ++j) {
        const uint8_t* c = gathered + j * kFed;  // the ciphertext, safe from `out`
        const uint8_t* ks = keystream + j * kFed;
        uint8_t* p = out + j * kBlockSize;
        const uint8_t* tail = in + j * kBlockSize + kFed;
        uint8_t tailBytes[kTail];
        std::memcpy(tailBytes, tail, kTail);
        Xor16(c, first, p);
        for (size_t r = 1; r < kFullSegments; ++r)
            Xor16(c + r * kAes, ks + (r - 1) * kAes, p + r * kAes);
        for (size_t k = 0; k < kTail; ++k)
            p[kFed + k] = static_cast<uint8_t>(tailBytes[k] ^ ks[(kFullSegments - 1) * kAes + k]);
    }
}

void BlockCfbAes::EncryptOne(const uint8_t* in, uint8_t* out, size_t size)
{
    ProcessOne(in, out, size, false);
}

void BlockCfbAes::DecryptOne(const uint8_t* in, uint8_t* out, size_t size)
{
    ProcessOne(in, out, size, true);
}

// One block on its own, segment by segment. The next segment's feedback is
// always the ciphertext: the output when encrypting, the input when decrypting.
void BlockCfbAes::ProcessOne(const uint8_t* in, uint8_t* out, size_t size, bool decrypting)
{
    size = std::min(size, kBlockSize);
    uint8_t feedback[kAes];
    uint8_t keystream[kAes];
    std::memcpy(feedback, m_iv.BytePtr(), kAes);
    for (size_t at = 0; at < size; at += kAes) {
        m_aes.ProcessBlock(feedback, keystream);
        const size_t n = std::min(kAes, size - at);
        for (size_t k = 0; k < n; ++k) {
            const uint8_t cipherByte =
                decrypting ? in[at + k] : static_cast<uint8_t>(in[at + k] ^ keystream[k]);
            out[at + k] = static_cast<uint8_t>(in[at + k] ^ keystream[k]);
            feedback[k] = cipherByte;
        }
    }
    std::memset(keystream, 0, sizeof keystream);
}

}  // namespace sealer
