#include "engine/ContainerProbe.h"

#include "engine/ContainerHeader.h"

#include <cstdint>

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

}  // namespace sealer
