#include "engine/BodyTransform.h"

#include "engine/BlockCfb.h"
#include "engine/SecureWipe.h"

#include <cryptopp/argnames.h>
#include <cryptopp/basecode.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/secblock.h>

#include <algorithm>
#include <cstring>

namespace sealer {

std::string PadAesPassword(std::string_view password)
{
    if (password.size() >= kMinAesPasswordSize || password.empty()) return std::string(password);
    std::string padded;
    const size_t times = kMinAesPasswordSize / password.size() + 1;  // smallest k with k * n > 32
    padded.reserve(times * password.size());
    for (size_t i = 0; i < times; ++i) padded.append(password);
    return padded;
}

namespace {

// Byte loops run over runs of this many bytes with a fixed trip count and
// non-aliasing pointers so that the compiler turns them into vector code at -O2.
constexpr size_t kRun = 4096;

// ---------------------------------------------------------------- Shift3 / Shift9

void SubtractRun(const uint8_t* __restrict in, uint8_t* __restrict out, uint8_t delta)
{
    for (size_t i = 0; i < kRun; ++i) out[i] = static_cast<uint8_t>(in[i] - delta);
}

class ShiftTransform final : public BodyTransform {
public:
    // Encryption subtracts the shift, decryption adds it (subtracts 256 - shift).
    explicit ShiftTransform(uint8_t delta) : m_delta(delta) {}

    size_t MaxOutput(size_t inputSize) const override { return inputSize; }

    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        size_t i = 0;
        for (; size - i >= kRun; i += kRun) SubtractRun(in + i, out + i, m_delta);
        for (; i < size; ++i) out[i] = static_cast<uint8_t>(in[i] - m_delta);
        return size;
    }

    size_t Finish(uint8_t*) override { return 0; }

private:
    uint8_t m_delta;
};

// ---------------------------------------------------------------- XorKey / XorNotKey

void XorRun(const uint8_t* __restrict in, const uint8_t* __restrict key, uint8_t* __restrict out)
{
    for (size_t i = 0; i < kRun; ++i) out[i] = static_cast<uint8_t>(in[i] ^ key[i]);
}

class XorTransform final : public BodyTransform {
public:
    // k XOR (NOT p) equals p XOR (NOT k): the complementing method simply uses
    // the complemented key. Both directions are the same operation.
    XorTransform(std::string_view password, bool complement) : m_length(password.size())
    {
        if (m_length == 0) return;
        // The password repeated over its own length plus one run, so that a run
        // starting at any key position reads its key bytes in one straight line.
        m_expanded.New(m_length + kRun);
        for (size_t i = 0; i < m_expanded.size(); ++i) {
            const uint8_t k = static_cast<uint8_t>(password[i % m_length]);
            m_expanded[i] = complement ? static_cast<uint8_t>(~k) : k;
        }
    }

    size_t MaxOutput(size_t inputSize) const override { return inputSize; }

    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        if (m_length == 0) return 0;
        const uint8_t* key = m_expanded.BytePtr();
        size_t i = 0;
        for (; size - i >= kRun; i += kRun) {
            XorRun(in + i, key + m_keyPos, out + i);
            m_keyPos = (m_keyPos + kRun) % m_length;
        }
        for (; i < size; ++i) {
            out[i] = static_cast<uint8_t>(in[i] ^ key[m_keyPos]);
            if (++m_keyPos == m_length) m_keyPos = 0;
        }
        return size;
    }

    size_t Finish(uint8_t*) override { return 0; }

    bool Ok() const override { return m_length > 0; }
    std::string Error() const override
    {
        return Ok() ? std::string() : std::string("the method needs a password and none was given");
    }

private:
    size_t m_length;
    size_t m_keyPos = 0;
    CryptoPP::SecByteBlock m_expanded;  // wiped when destroyed
};

// ---------------------------------------------------------------- Hex

// Encoding 100-byte blocks one after the other gives the same characters as
// encoding the whole body at once, so every chunk goes through one encoder.
// The base-16 encoder is used without the grouping stage of the hex encoder
// (grouping is off here anyway): the same characters, in less time.
class HexEncodeTransform final : public BodyTransform {
public:
    size_t MaxOutput(size_t inputSize) const override { return 2 * inputSize; }

    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        if (size == 0) return 0;
        static const CryptoPP::byte kDigits[] = "0123456789ABCDEF";
        CryptoPP::BaseN_Encoder encoder(new CryptoPP::ArraySink(out, 2 * size));
        encoder.IsolatedInitialize(
            CryptoPP::MakeParameters(CryptoPP::Name::EncodingLookupArray(), &kDigits[0], false)(
                CryptoPP::Name::Log2Base(), 4, true));
        encoder.Put(in, size);
        encoder.MessageEnd();
        return 2 * size;
    }

    size_t Finish(uint8_t*) override { return 0; }
};

bool IsHexDigit(uint8_t c)
{
    const uint8_t lower = static_cast<uint8_t>(c | 0x20);
    return static_cast<uint8_t>(c - '0') < 10 || static_cast<uint8_t>(lower - 'a') < 6;
}

// Index of the first character that is not a hexadecimal digit, or `size`.
size_t FirstNonHex(const uint8_t* text, size_t size)
{
    size_t i = 0;
    for (; size - i >= kRun; i += kRun) {
        uint8_t bad = 0;
        const uint8_t* run = text + i;
        for (size_t k = 0; k < kRun; ++k) bad |= static_cast<uint8_t>(!IsHexDigit(run[k]));
        if (bad) break;
    }
    for (; i < size; ++i)
        if (!IsHexDigit(text[i])) return i;
    return size;
}

// A body of hexadecimal digits is read in pieces of 200 characters; since a
// piece of digits only decodes to exactly half as many bytes, decoding the
// whole body at once gives the same bytes, the odd last character of an odd
// body dropped as the piece decoder drops it. A character that is not a digit
// would make its piece decode short (and leave stale bytes behind), so such a
// body is refused instead.
class HexDecodeTransform final : public BodyTransform {
public:
    size_t MaxOutput(size_t inputSize) const override { return (inputSize + 1) / 2; }

    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        if (!m_ok || size == 0) return 0;
        const size_t bad = FirstNonHex(in, size);
        if (bad != size) {
            Fail(m_offset + bad, in[bad]);
            return 0;
        }
        m_offset += size;

        size_t written = 0;
        if (m_hasPending) {
            const uint8_t pair[2] = {m_pending, in[0]};
            written += Decode(pair, 2, out);
            ++in;
            --size;
            m_hasPending = false;
        }
        const size_t even = size & ~size_t(1);
        written += Decode(in, even, out + written);
        if (even != size) {
            m_pending = in[even];
            m_hasPending = true;
        }
        return written;
    }

    // A last odd character is dropped.
    size_t Finish(uint8_t*) override
    {
        m_hasPending = false;
        return 0;
    }

    bool Ok() const override { return m_ok; }
    std::string Error() const override { return m_error; }

private:
    static size_t Decode(const uint8_t* in, size_t size, uint8_t* out)
    {
        if (size == 0) return 0;
        CryptoPP::ArraySink* sink = new CryptoPP::ArraySink(out, size / 2);
        CryptoPP::HexDecoder decoder(sink);
        decoder.Put(in, size);
        decoder.MessageEnd();
        return static_cast<size_t>(sink->TotalPutLength());
    }

    void Fail(uint64_t offset, uint8_t character)
    {
        static const char digits[] = "0123456789ABCDEF";
        m_ok = false;
        m_error = "the Hex body holds a character that is not a hexadecimal digit (byte 0x";
        m_error += digits[character >> 4];
        m_error += digits[character & 15];
        m_error += " at body offset " + std::to_string(offset) + ")";
    }

    bool m_ok = true;
    std::string m_error;
    uint64_t m_offset = 0;  // body characters seen so far
    bool m_hasPending = false;
    uint8_t m_pending = 0;
};

// ---------------------------------------------------------------- Aes128Cfb

class AesTransform final : public BodyTransform {
public:
    AesTransform(Direction direction, std::string_view password)
        : m_encrypt(direction == Direction::Encrypt)
    {
        if (password.empty()) return;
        std::string padded = PadAesPassword(password);
        uint8_t key[16];
        uint8_t iv[16];
        for (size_t i = 0; i < 16; ++i) {
            key[i] = static_cast<uint8_t>(padded[i]);
            iv[i] = static_cast<uint8_t>(padded[31 - i]);
        }
        WipeString(padded);
        m_cipher = std::make_unique<BlockCfbAes>(key, iv);
        WipeBytes(key, sizeof key);
        WipeBytes(iv, sizeof iv);
        m_held.New(BlockCfbAes::kBlockSize);
    }

    ~AesTransform() override = default;

    size_t MaxOutput(size_t inputSize) const override
    {
        return inputSize + BlockCfbAes::kBlockSize - 1;
    }

    size_t Update(const uint8_t* in, size_t size, uint8_t* out) override
    {
        if (!m_cipher) return 0;
        constexpr size_t kBlock = BlockCfbAes::kBlockSize;
        size_t written = 0;
        if (m_heldSize > 0) {
            const size_t take = std::min(size, kBlock - m_heldSize);
            if (take == 0) return 0;  // nothing given (`in` may then be null)
            std::memcpy(m_held.BytePtr() + m_heldSize, in, take);
            m_heldSize += take;
            in += take;
            size -= take;
            if (m_heldSize < kBlock) return 0;
            Whole(m_held.BytePtr(), out, 1);
            written += kBlock;
            m_heldSize = 0;
        }
        const size_t blocks = size / kBlock;
        Whole(in, out + written, blocks);
        written += blocks * kBlock;
        m_heldSize = size - blocks * kBlock;
        if (m_heldSize > 0) std::memcpy(m_held.BytePtr(), in + blocks * kBlock, m_heldSize);
        return written;
    }

    size_t Finish(uint8_t* out) override
    {
        if (!m_cipher || m_heldSize == 0) return 0;
        const size_t n = m_heldSize;
        if (m_encrypt)
            m_cipher->EncryptOne(m_held.BytePtr(), out, n);
        else
            m_cipher->DecryptOne(m_held.BytePtr(), out, n);
        m_heldSize = 0;
        return n;
    }

    bool Ok() const override { return m_cipher != nullptr; }
    std::string Error() const override
    {
        return Ok() ? std::string() : std::string("the method needs a password and none was given");
    }

private:
    void Whole(const uint8_t* in, uint8_t* out, size_t blocks)
    {
        if (m_encrypt)
            m_cipher->EncryptBlocks(in, out, blocks);
        else
            m_cipher->DecryptBlocks(in, out, blocks);
    }

    bool m_encrypt;
    std::unique_ptr<BlockCfbAes> m_cipher;
    CryptoPP::SecByteBlock m_held;  // a block not yet complete (wiped when destroyed)
    size_t m_heldSize = 0;
};

}  // namespace

std::unique_ptr<BodyTransform> MakeBodyTransform(CipherMethod method, Direction direction,
                                                 std::string_view password)
{
    const bool encrypt = direction == Direction::Encrypt;
    switch (method) {
        case CipherMethod::Hex:
            if (encrypt) return std::make_unique<HexEncodeTransform>();
            return std::make_unique<HexDecodeTransform>();
        case CipherMethod::Shift3:
            return std::make_unique<ShiftTransform>(encrypt ? 3 : 256 - 3);
        case CipherMethod::Shift9:
            return std::make_unique<ShiftTransform>(encrypt ? 9 : 256 - 9);
        case CipherMethod::XorKey:
            return std::make_unique<XorTransform>(password, false);
        case CipherMethod::XorNotKey:
            return std::make_unique<XorTransform>(password, true);
        case CipherMethod::Aes128Cfb:
            return std::make_unique<AesTransform>(direction, password);
        case CipherMethod::Sealed:
            break;  // keyed per batch: see SealedFormat.h
    }
    return nullptr;
}

}  // namespace sealer
