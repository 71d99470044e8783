#pragma once
// A fast 128-bit hash of a byte stream, used to check that what was read back
// from the disk is what was written. It guards against damage and faults, not
// against an adversary; XXH3-128 runs at memory speed.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sealer {

class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void Update(const uint8_t* data, size_t size);

    struct Digest {
        uint64_t low = 0;
        uint64_t high = 0;
        uint64_t length = 0;  // bytes hashed
        friend bool operator==(const Digest&, const Digest&) = default;
    };
    Digest Final() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    uint64_t m_length = 0;
};

}  // namespace sealer
