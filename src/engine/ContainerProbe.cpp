#include "engine/ContainerProbe.h"

#include "engine/ContainerHeader.h"

#include <cctype>
#include <cstdint>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sealer {

std::optional<int> ContainerMethodOf(const std::string& path)
{
    // Only a regular file is read, never through a link (the batch keeps
    // links as they are): a pipe or device named instead is not opened.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    uint8_t bytes[kHeaderSize] = {};
    ssize_t got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    const HeaderParseResult header = ParseContainerHeader(bytes, static_cast<size_t>(got));
    if (!header.Ok()) return std::nullopt;
    return header.header.method;
}

bool IsContainerToDecrypt(const std::string& path)
{
    constexpr std::string_view suffix = ".enc";
    const size_t slash = path.find_last_of('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() <= suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return false;
    return ContainerMethodOf(path).has_value();
}

}  // namespace sealer
