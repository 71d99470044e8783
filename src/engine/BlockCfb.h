#pragma once
// AES-128 in CFB mode (128-bit feedback) over 100-byte blocks that each start
// afresh from the same key and vector. One key schedule serves the whole body;
// many blocks are processed side by side so that the AES unit stays busy.

#include <cryptopp/aes.h>
#include <cryptopp/secblock.h>

#include <cstddef>
#include <cstdint>

namespace sealer {

class BlockCfbAes {
public:
    static constexpr size_t kBlockSize = 100;

    BlockCfbAes(const uint8_t key[16], const uint8_t iv[16]);

    // `blocks` whole 100-byte blocks. `out` may be `in` itself, but must not
    // overlap it otherwise.
    void EncryptBlocks(const uint8_t* in, uint8_t* out, size_t blocks);
    void DecryptBlocks(const uint8_t* in, uint8_t* out, size_t blocks);

    // One block of 0..100 bytes (the last, shorter block of a body).
    void EncryptOne(const uint8_t* in, uint8_t* out, size_t size);
    void DecryptOne(const uint8_t* in, uint8_t* out, size_t size);

private:
    // Blocks handled side by side in one pass: enough to keep the AES unit
    // busy, few enough for the working buffers to stay in the first-level cache.
    static constexpr size_t kLanes = 24;

    void EncryptGroup(const uint8_t* in, uint8_t* out, size_t blocks);
    void DecryptGroup(const uint8_t* in, uint8_t* out, size_t blocks);
    // Splits `blocks` into groups of at most kLanes and runs `fn` on each.
    using GroupFn = void (BlockCfbAes::*)(const uint8_t*, uint8_t*, size_t);
    void ProcessOne(const uint8_t* in, uint8_t* out, size_t size, bool decrypting);
    void InGroups(GroupFn fn, const uint8_t* in, uint8_t* out, size_t blocks);

    CryptoPP::AES::Encryption m_aes;
    CryptoPP::SecByteBlock m_iv;
    CryptoPP::SecByteBlock m_firstKeystream;  // AES(iv): the same for every block
    CryptoPP::SecByteBlock m_feedback;        // kLanes * 16
    CryptoPP::SecByteBlock m_keystream;       // kLanes * 96
    CryptoPP::SecByteBlock m_gathered;        // kLanes * 96
};

}  // namespace sealer
