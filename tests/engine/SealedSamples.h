#pragma once
// The inputs of the Sealed sample containers in tests/data/sealed (written by
// scripts/make-sealed-samples.py from the same values) and of the containers
// the tests seal themselves.

#include "engine/SealedFormat.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace sealer;

inline constexpr char kSamplePassword[] = "Sample2024pass";
// The cheapest parameters a reader accepts, so that the tests stay quick.
inline constexpr SealedKdfParams kSampleParams{1, 8192};
inline constexpr size_t kSampleSizes[] = {0, 1, 65535, 65536, 65537, 200000};

// Salt bytes 0x00, 0x01, ... 0x0f.
inline SealedSalt SampleSalt()
{
    SealedSalt salt{};
    for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(i);
    return salt;
}

// Stream header bytes 0x20, 0x21, ... 0x37, for the containers the tests seal
// themselves (the samples of tests/data/sealed have random ones).
inline SealedStreamHeader SampleStreamHeader()
{
    SealedStreamHeader header{};
    for (size_t i = 0; i < header.size(); ++i) header[i] = static_cast<uint8_t>(0x20 + i);
    return header;
}

// Plain byte i is (31 i + 7) mod 251: no period that divides the chunk size.
inline std::vector<uint8_t> SamplePlain(size_t size)
{
    std::vector<uint8_t> plain(size);
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>((31 * i + 7) % 251);
    return plain;
}

inline std::string SampleFileName(size_t size)
{
    return "plain-" + std::to_string(size) + ".enc";
}
