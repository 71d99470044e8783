#include "engine/ContentHash.h"

#define XXH_STATIC_LINKING_ONLY  // the state's layout, to hold it by value
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library picks the widest vector unit the processor has, at run time.
#include <xxh_x86dispatch.h>
#endif

namespace sealer {

struct ContentHash::State {
    XXH3_state_t state;
};

ContentHash::ContentHash() : m_state(std::make_unique<State>())
{
    XXH3_INITSTATE(&m_state->state);
    XXH3_128bits_reset(&m_state->state);
}

ContentHash::~ContentHash() = default;

void ContentHash::Update(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    XXH3_128bits_update(&m_state->state, data, size);
    m_length += size;
}

ContentHash::Digest ContentHash::Final() const
{
    const XXH128_hash_t h = XXH3_128bits_digest(&m_state->state);
    return Digest{h.low64, h.high64, m_length};
}

}  // namespace sealer
