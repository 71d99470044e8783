/*
 * Tells from a file's first 30 bytes whether it is a container, and of which method. The name is
 * checked before opening and the open handle again after it, then the bytes go to
 * ParseContainerHeader, whose refusals are restated with the path. The folder test looks at the
 * name first, so files with another ending are never opened.
 */
#include "engine/ContainerProbe.h"

#include "engine/ContainerHeader.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sealer {

Expected<int> ContainerMethodOf(const std::string& path)
{
    const Status notRegular =
        Status::Failure(Status::Op::Stat, path, Status::Reason::NotRegularFile);
    // Only a regular file is read, never through a link (the batch keeps
    // links as they are): a pipe or device named instead is not opened.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return Status::Error(Status::Op::Stat, path, errno);
    if (!S_ISREG(named.st_mode)) return notRegular;
    // The name may have come to mean something else since lstat: O_NOFOLLOW refuses a link,
    // O_NONBLOCK keeps a pipe from blocking, and fstat below checks what was really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Status::Error(Status::Op::Open, path, errno);
    struct stat st {};
    uint8_t bytes[kHeaderSize] = {};
    Status failed = Status::Ok();
    ssize_t got = 0;
    if (::fstat(fd, &st) != 0)
        failed = Status::Error(Status::Op::Stat, path, errno);
    else if (!S_ISREG(st.st_mode))
        failed = notRegular;
    else if ((got = ::read(fd, bytes, sizeof bytes)) < 0)
        failed = Status::Error(Status::Op::Read, path, errno);
    ::close(fd);
    // A Status is true when it is Ok, so this returns the failure. A short read is no failure; the
    // parser judges it by its size.
    if (!failed) return failed;
    const Expected<ContainerHeader> header = ParseContainerHeader(bytes, static_cast<size_t>(got));
    if (!header) {
        const Status& refused = header.status();
        if (refused.Why() == Status::Reason::NotAContainer)
            return Status::Failure(Status::Op::Read, path, Status::Reason::NotAContainer);
        // A truncated header, a bad method and inconsistent fields all become Damaged; the
        // parser's detail tells them apart.
        return Status::Failure(Status::Op::Read, path, Status::Reason::Damaged, refused.Detail());
    }
    return header->method;
}

bool IsContainerToDecrypt(const std::string& path)
{
    constexpr std::string_view suffix = ".enc";
    const size_t slash = path.find_last_of('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // A file named just ".enc" is refused, since nothing would remain of its name.
    if (name.size() <= suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return false;
    return ContainerMethodOf(path).ok();
}

}  // namespace sealer
