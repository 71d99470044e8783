#pragma once
// Overwrites key material with zeros in a way the compiler may not drop.

#include <cstddef>
#include <string>

namespace sealer {

inline void WipeBytes(void* data, size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// Zeros the whole allocated capacity of the string, not only its length.
inline void WipeString(std::string& text)
{
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

}  // namespace sealer
