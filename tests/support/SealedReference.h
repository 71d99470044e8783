#pragma once
// The reference model of a Sealed container: the header fields and the
// chunked stream built step by step from the crypto library's documented
// primitives (Argon2id, keyed BLAKE2b, HChaCha20, ChaCha20 with a block
// counter, Poly1305), as FORMAT.md describes them. Unlike the program's
// writer it takes the stream header as an input, so a test can give it the
// header of a container the program wrote and expect the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SealedReferenceInputs {
    std::array<uint8_t, 16> salt{};
    uint32_t passes = 1;
    uint32_t memoryKiB = 8192;
    std::array<uint8_t, 24> streamHeader{};
};

// The whole container of `plain` under `password`.
std::vector<uint8_t> SealedReferenceContainer(std::string_view password,
                                              const SealedReferenceInputs& inputs,
                                              const std::vector<uint8_t>& plain);

// The same from the 32-byte key that Argon2id gives for the inputs, for
// tests that derive it once.
std::vector<uint8_t> SealedReferenceContainerWithKey(const uint8_t key[32],
                                                     const SealedReferenceInputs& inputs,
                                                     const std::vector<uint8_t>& plain);
