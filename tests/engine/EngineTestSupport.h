#pragma once
// Helpers shared by the engine tests: hex text, random bodies and chunked
// streaming; the reference model the streams are compared with.

#include "engine/BodyTransform.h"
#include "support/CipherEngine.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace sealer;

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

inline Bytes RandomBytes(size_t size, unsigned seed)
{
    const std::string bytes = testsupport::Pattern(size, seed);
    return Bytes(bytes.begin(), bytes.end());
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
