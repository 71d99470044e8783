#include "cli/PasswordInput.h"

#include "cli/TerminalEchoOff.h"
#include "engine/PasswordRules.h"
#include "engine/SecureWipe.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sealer {

Status ReservePasswordDescriptor(int fd)
{
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return Status::Ok();
    const int placeholder = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (placeholder < 0) return Status::Error(Status::Op::Open, "/dev/null", errno);
    if (placeholder == fd) return Status::Ok();
    const bool taken = ::dup3(placeholder, fd, O_CLOEXEC) == fd;
    const int error = errno;
    (void)::close(placeholder);  // /dev/null, only ever duplicated
    if (taken) return Status::Ok();
    // A number above the soft descriptor limit fails with EBADF. The batch
    // raises that limit later, and a file of ours could then get the number:
    // such a descriptor is refused now, as the closed one it is.
    if (error == EBADF)
        return Status::Failure(Status::Op::Read, {}, Status::Reason::PasswordNotOpen);
    return Status::Error(Status::Op::Open, "/dev/null", error);
}

Status ReadPasswordLine(int fd, std::string& password)
{
    password.clear();
    std::array<char, kPasswordReadLimit + 2> buffer;  // the limit and "\r\n"
    size_t length = 0;
    Status result;
    for (;;) {
        if (const void* end = std::memchr(buffer.data(), '\n', length)) {
            length = static_cast<size_t>(static_cast<const char*>(end) - buffer.data());
            break;
        }
        // Past the limit even if a last "\r" starts the line end: refused
        // without waiting for more.
        if (length - (length > 0 && buffer[length - 1] == '\r') > kPasswordReadLimit) break;
        // One byte at a time: nothing after the line end is taken from a
        // descriptor that others may read on.
        const ssize_t n = ::read(fd, buffer.data() + length, 1);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = errno == EBADF
                         ? Status::Failure(Status::Op::Read, {}, Status::Reason::PasswordNotOpen)
                         : Status::Error(Status::Op::Read, {}, errno);
            break;
        }
        if (n == 0) break;  // the end of the input ends the line too
        length += static_cast<size_t>(n);
    }
    if (result.ok()) {
        if (length > 0 && buffer[length - 1] == '\r') --length;
        if (length > kPasswordReadLimit)
            result = Status::Failure(Status::Op::Read, {}, Status::Reason::PasswordTooLong,
                                     std::to_string(kMaxPasswordLength));
        else
            password.assign(buffer.data(), length);
    }
    WipeBytes(buffer.data(), buffer.size());
    return result;
}

Status ReadPasswordFromDescriptor(int fd, std::string& password)
{
    password.clear();
    if (!::isatty(fd)) return ReadPasswordLine(fd, password);
    // A terminal named by its number: typed with echo on, the secret would be
    // shown, so it is read with echo off or not at all.
    TerminalEchoOff echoOff(fd);
    if (!echoOff.Silenced()) return echoOff.Silenced();
    Status result = ReadPasswordLine(fd, password);
    if (result.Why() == Status::Reason::PasswordTooLong) (void)::tcflush(fd, TCIFLUSH);
    return result;
}

Status ReadPasswordFromTerminal(const std::string& prompt, std::string& password)
{
    password.clear();
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return Status::Failure(Status::Op::Open, "/dev/tty", Status::Reason::NoTerminal);
    Status result;
    {
        // A secret typed with echo on would be shown: not read at all then.
        TerminalEchoOff echoOff(tty);
        result = echoOff.Silenced();
        if (result) {
            const std::string shown = prompt + " ";
            if (::write(tty, shown.data(), shown.size()) < 0) {
                // The prompt is a courtesy; reading still works.
            }
            result = ReadPasswordLine(tty, password);
            // Input left after a refused line is dropped: the shell would run it.
            if (result.Why() == Status::Reason::PasswordTooLong) (void)::tcflush(tty, TCIFLUSH);
        }
    }
    (void)::close(tty);  // a terminal: nothing of ours is lost if closing it fails
    return result;
}

}  // namespace sealer
