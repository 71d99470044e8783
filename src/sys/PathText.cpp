/*
 * Cuts the middle out of a long path, counting UTF-8 characters by their first bytes.
 */
#include "sys/PathText.h"

#include <algorithm>
#include <vector>

namespace sealer {

std::string ShortenPath(std::string path, int headLength, int limit)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < path.size(); ++i)
        if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80) starts.push_back(i);
    const int count = static_cast<int>(starts.size());
    if (count < limit) return path;

    auto offset = [&](int chars) { return chars >= count ? path.size() : starts[chars]; };
    const int head = std::clamp(headLength, 0, count);
    // The 6 is the five characters of " ... " plus one: limit 20 and head 5 leave a tail of 9,
    // together 19.
    const int tail = std::clamp(limit - headLength - 6, 0, count);
    return path.substr(0, offset(head)) + " ... " + path.substr(offset(count - tail));
}

}  // namespace sealer
