#pragma once
// Helpers shared by the engine tests: hex text, chunked streaming, and the
// unit-by-unit reference form driven the way the batch of old drove it.

#include "engine/BodyTransform.h"
#include "engine/CipherEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes FromHex(std::string_view hex)
{
    auto nibble = [](char c) -> uint8_t {
        if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
        return static_cast<uint8_t>(c - 'A' + 10);
    };
    Bytes out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    return out;
}

inline Bytes FromText(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes RandomBytes(size_t size, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

// Feeds `input` in chunks whose sizes cycle through `chunks` (0 in the list
// means "an empty Update"), then finishes. Each chunk goes through its own
// exactly-sized buffers so that a read or write past them is caught by the
// sanitizers.
inline Bytes Stream(BodyTransform& transform, const Bytes& input, const std::vector<size_t>& chunks)
{
    Bytes output;
    size_t at = 0;
    size_t turn = 0;
    while (at < input.size()) {
        const size_t want = chunks.empty() ? input.size() : chunks[turn++ % chunks.size()];
        const size_t n = std::min(want, input.size() - at);
        Bytes in(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(at + n));
        Bytes out(transform.MaxOutput(n));
        const size_t got = transform.Update(in.data(), n, out.data());
        EXPECT_LE(got, out.size());
        output.insert(output.end(), out.begin(), out.begin() + static_cast<long>(got));
        at += n;
    }
    Bytes tail(transform.MaxOutput(0));
    const size_t got = transform.Finish(tail.data());
    EXPECT_LE(got, tail.size());
    output.insert(output.end(), tail.begin(), tail.begin() + static_cast<long>(got));
    return output;
}

inline Bytes StreamBody(CipherMethod method, Direction direction, std::string_view password,
                        const Bytes& input, const std::vector<size_t>& chunks = {})
{
    auto transform = MakeBodyTransform(method, direction, password);
    EXPECT_TRUE(transform);
    if (!transform) return {};
    Bytes out = Stream(*transform, input, chunks);
    EXPECT_TRUE(transform->Ok()) << transform->Error();
    return out;
}

// The body the unit-by-unit transforms give: bytes one at a time, Hex in
// blocks of 100 bytes / pieces of 200 characters, AES in blocks of 100 bytes.
inline Bytes UnitBody(CipherMethod method, Direction direction, std::string_view password,
                      const Bytes& input)
{
    CipherEngine engine;
    engine.SetPassword(password);
    const bool encrypt = direction == Direction::Encrypt;
    Bytes out;
    switch (method) {
        case CipherMethod::Hex: {
            const size_t unit = encrypt ? kPlainBlockSize : kHexPieceSize;
            for (size_t at = 0; at < input.size(); at += unit) {
                const int n = static_cast<int>(std::min(unit, input.size() - at));
                size_t produced = 0;
                if (encrypt) {
                    engine.HexEncryptBlock(input.data() + at, n);
                    produced = 2 * static_cast<size_t>(n);
                } else {
                    engine.HexDecryptBlock(input.data() + at, n);
                    produced = static_cast<size_t>(n) / 2;
                }
                out.insert(out.end(), engine.m_outBuf.begin(),
                           engine.m_outBuf.begin() + static_cast<long>(produced));
            }
            break;
        }
        case CipherMethod::Aes128Cfb:
            engine.UsePaddedPassword();
            for (size_t at = 0; at < input.size(); at += kPlainBlockSize) {
                const int n =
                    static_cast<int>(std::min<size_t>(kPlainBlockSize, input.size() - at));
                if (encrypt)
                    engine.AesEncryptBlock(input.data() + at, n);
                else
                    engine.AesDecryptBlock(input.data() + at, n);
                out.insert(out.end(), engine.m_outBuf.begin(), engine.m_outBuf.begin() + n);
            }
            break;
        default:
            for (uint8_t b : input)
                out.push_back(encrypt ? engine.EncryptByte(method, b)
                                      : engine.DecryptByte(method, b));
            break;
    }
    return out;
}

inline std::string Printable(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}
