// Streams arbitrary bytes through the body transforms in arbitrary chunk sizes:
// encryption must give the bytes of the unit-by-unit transforms and decryption
// must give the plain bytes back; arbitrary bytes decrypted as a body must give
// the unit-by-unit result (or, for Hex, be refused exactly when they hold a
// character that is not a hexadecimal digit).
//
// Input: method byte, chunk seed byte, password length byte, the password,
// then the plain bytes.

#include "engine/BodyTransform.h"
#include "support/CipherEngine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sealer;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Stream(BodyTransform& t, const Bytes& input, uint32_t seed)
{
    Bytes output;
    size_t at = 0;
    while (at < input.size()) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>((seed >> 16) % 701, input.size() - at);
        Bytes in(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(at + n));
        Bytes out(t.MaxOutput(n));
        const size_t got = t.Update(in.data(), n, out.data());
        if (got > out.size()) std::abort();
        output.insert(output.end(), out.begin(), out.begin() + static_cast<long>(got));
        at += n;
    }
    Bytes tail(t.MaxOutput(0));
    const size_t got = t.Finish(tail.data());
    if (got > tail.size()) std::abort();
    output.insert(output.end(), tail.begin(), tail.begin() + static_cast<long>(got));
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    // Methods 0..5: Sealed has no body transform of its own (its key belongs to
    // the batch); sealed_reader_fuzz covers it.
    const auto method = static_cast<CipherMethod>(data[0] % static_cast<int>(CipherMethod::Sealed));
    const uint32_t seed = data[1];
    size_t passwordLength = 1 + data[2] % 127;
    data += 3;
    size -= 3;
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string password;
    for (size_t i = 0; i < passwordLength; ++i) password += alphabet[(i < size ? data[i] : i) % 62];
    const Bytes plain(data, data + size);

    auto enc = MakeBodyTransform(method, Direction::Encrypt, password);
    const Bytes body = Stream(*enc, plain, seed);
    if (!enc->Ok() || body != UnitBody(method, Direction::Encrypt, password, plain)) std::abort();

    auto dec = MakeBodyTransform(method, Direction::Decrypt, password);
    if (Stream(*dec, body, seed + 1) != plain || !dec->Ok()) std::abort();

    // The same bytes read as a body.
    auto raw = MakeBodyTransform(method, Direction::Decrypt, password);
    const Bytes out = Stream(*raw, plain, seed + 2);
    if (method == CipherMethod::Hex) {
        const bool allDigits =
            std::all_of(plain.begin(), plain.end(), [](uint8_t c) { return std::isxdigit(c); });
        if (raw->Ok() != allDigits) std::abort();
        if (!raw->Ok()) return 0;
    }
    if (!raw->Ok() || out != UnitBody(method, Direction::Decrypt, password, plain)) std::abort();
    return 0;
}
