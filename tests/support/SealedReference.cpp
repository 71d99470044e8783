/*
 * Builds a container in memory with libsodium primitives. The password goes through Argon2id to a
 * 32-byte key, which authenticates the header fields and also seeds StreamWriter. StreamWriter
 * then appends the body chunk by chunk, and each Push changes the nonce for the next, so chunks
 * must be pushed in file order.
 */
#include "support/SealedReference.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kChunk = 65536;
constexpr uint8_t kTagMessage = 0;
constexpr uint8_t kTagFinal = 3;
constexpr uint8_t kRekeyBit = 2;

void PutLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLe64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The writing end of the stream: a key for ChaCha20, and the 12-byte nonce
// made of a 32-bit counter and eight bytes that every chunk's MAC changes.
class StreamWriter {
public:
    StreamWriter(const uint8_t key[32], const std::array<uint8_t, 24>& header)
    {
        // The key and the first 16 header bytes give the stream's own key; the last eight header
        // bytes become the changing part of the nonce.
        crypto_core_hchacha20(m_key, header.data(), key, nullptr);
        PutLe32(m_nonce, 1);
        std::memcpy(m_nonce + 4, header.data() + 16, 8);
    }

    ~StreamWriter() { sodium_memzero(m_key, sizeof m_key); }

    void Push(const uint8_t* plain, size_t size, uint8_t tag, std::vector<uint8_t>& out)
    {
        uint8_t polyKey[64] = {};
        // Encrypting zeros yields raw keystream. Block 0 keys the MAC, block 1 hides the tag and
        // the text starts at block 2, so no keystream is used twice.
        crypto_stream_chacha20_ietf_xor_ic(polyKey, polyKey, sizeof polyKey, m_nonce, 0, m_key);
        crypto_onetimeauth_poly1305_state mac;
        crypto_onetimeauth_poly1305_init(&mac, polyKey);

        uint8_t tagBlock[64] = {tag};
        crypto_stream_chacha20_ietf_xor_ic(tagBlock, tagBlock, sizeof tagBlock, m_nonce, 1, m_key);
        crypto_onetimeauth_poly1305_update(&mac, tagBlock, sizeof tagBlock);

        const size_t at = out.size();
        // Each chunk grows by 17 bytes: the encrypted tag in front and the 16-byte MAC behind.
        // `plain` must not point into `out`, which may move here.
        out.resize(at + 1 + size + crypto_onetimeauth_poly1305_BYTES);
        out[at] = tagBlock[0];
        uint8_t* cipher = out.data() + at + 1;
        if (size > 0) crypto_stream_chacha20_ietf_xor_ic(cipher, plain, size, m_nonce, 2, m_key);
        crypto_onetimeauth_poly1305_update(&mac, cipher, size);
        // The stream pads with (size mod 16) zero bytes, not up to a multiple of 16.
        static const uint8_t zeros[16] = {};
        // A chunk of 20 bytes is followed by 4 zero bytes, and the length below is 64 + 20 = 84.
        crypto_onetimeauth_poly1305_update(&mac, zeros, size % 16);
        uint8_t lengths[16];
        PutLe64(lengths, 0);  // no additional data
        PutLe64(lengths + 8, sizeof tagBlock + size);
        crypto_onetimeauth_poly1305_update(&mac, lengths, sizeof lengths);
        uint8_t* tagOut = cipher + size;
        crypto_onetimeauth_poly1305_final(&mac, tagOut);

        for (int i = 0; i < 8; ++i) m_nonce[4 + i] ^= tagOut[i];
        const uint32_t counter =
            (static_cast<uint32_t>(m_nonce[0]) | static_cast<uint32_t>(m_nonce[1]) << 8 |
             static_cast<uint32_t>(m_nonce[2]) << 16 | static_cast<uint32_t>(m_nonce[3]) << 24) +
            1;
        PutLe32(m_nonce, counter);
        // The final tag 3 contains bit 2 and so changes the key, while tag 0 does not. A counter
        // that wraps to 0 forces the change too.
        if ((tag & kRekeyBit) != 0 || counter == 0) Rekey();
        sodium_memzero(polyKey, sizeof polyKey);
    }

private:
    void Rekey()
    {
        uint8_t fresh[40];
        std::memcpy(fresh, m_key, 32);
        std::memcpy(fresh + 32, m_nonce + 4, 8);
        // Runs under the old key and the advanced counter, so it must precede the copies and the
        // counter reset below.
        crypto_stream_chacha20_ietf_xor_ic(fresh, fresh, sizeof fresh, m_nonce, 0, m_key);
        std::memcpy(m_key, fresh, 32);
        std::memcpy(m_nonce + 4, fresh + 32, 8);
        PutLe32(m_nonce, 1);
        sodium_memzero(fresh, sizeof fresh);
    }

    uint8_t m_key[32];
    uint8_t m_nonce[12];
};

}  // namespace

std::vector<uint8_t> SealedReferenceContainer(std::string_view password,
                                              const SealedReferenceInputs& inputs,
                                              const std::vector<uint8_t>& plain)
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    uint8_t key[32];
    if (crypto_pwhash(key, sizeof key, password.data(), password.size(), inputs.salt.data(),
                      inputs.passes, size_t{inputs.memoryKiB} * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Argon2id failed");
    std::vector<uint8_t> file = SealedReferenceContainerWithKey(key, inputs, plain);
    sodium_memzero(key, sizeof key);
    return file;
}

std::vector<uint8_t> SealedReferenceContainerWithKey(const uint8_t key[32],
                                                     const SealedReferenceInputs& inputs,
                                                     const std::vector<uint8_t>& plain)
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    static const char kFront[] = "Qelvonbox Morvane SealeR y";
    std::vector<uint8_t> file(kFront, kFront + 26);
    // No check values, method 6, format version 1, Argon2id v1.3.
    const uint8_t fields[] = {0, 0, 0, 6, 1, 1};
    file.insert(file.end(), fields, fields + sizeof fields);
    // 26 + 6 bytes are written so far; this adds room for the two numbers at 32 and 36.
    file.resize(40);
    PutLe32(&file[32], inputs.passes);
    PutLe32(&file[36], inputs.memoryKiB);
    file.insert(file.end(), inputs.salt.begin(), inputs.salt.end());
    uint8_t check[16];
    // Covers the 56 bytes up to the end of the salt. The check fills 56..71, the stream header
    // 72..95, and chunks start at 96.
    crypto_generichash(check, sizeof check, file.data(), file.size(), key, 32);
    file.insert(file.end(), check, check + sizeof check);
    file.insert(file.end(), inputs.streamHeader.begin(), inputs.streamHeader.end());

    StreamWriter stream(key, inputs.streamHeader);
    size_t at = 0;
    // 150000 bytes give two full chunks and a final one of 18928. An exact multiple of 65536, or
    // an empty body, ends with an empty final chunk.
    for (; plain.size() - at >= kChunk; at += kChunk)
        stream.Push(plain.data() + at, kChunk, kTagMessage, file);
    stream.Push(plain.data() + at, plain.size() - at, kTagFinal, file);
    return file;
}
