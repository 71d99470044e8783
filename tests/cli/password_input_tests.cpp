// Reading the password line from a descriptor: what each kind of descriptor
// gives, and that a refused read hands back no password.

#include "cli/PasswordInput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace sealer;

namespace {

// A descriptor reading `content` from its start.
int Holding(const std::string& content)
{
    const int fd = ::memfd_create("password", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A descriptor number that was just closed: nothing is open on it.
int ClosedNumber()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd;
}

TEST(PasswordInput, EachDescriptorGivesItsLineOrWhyNot)
{
    const struct {
        const char* what;
        std::function<int()> open;
        Status::Reason reason;  // System: see `error`; with error 0: read
        int error;
        std::string password;
    } cases[] = {
        {"a line", [] { return Holding("Secret42\r\nrest"); }, Status::Reason::System, 0,
         "Secret42"},
        {"no line end", [] { return Holding("Secret42"); }, Status::Reason::System, 0, "Secret42"},
        {"nothing", [] { return Holding(""); }, Status::Reason::System, 0, ""},
        {"the longest line", [] { return Holding(std::string(128, 'x') + "\n"); },
         Status::Reason::System, 0, std::string(128, 'x')},
        {"a line too long", [] { return Holding(std::string(129, 'x') + "\n"); },
         Status::Reason::PasswordTooLong, 0, ""},
        {"not open", [] { return ClosedNumber(); }, Status::Reason::PasswordNotOpen, 0, ""},
        {"open for writing only", [] { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); },
         Status::Reason::PasswordNotOpen, 0, ""},
        {"a directory", [] { return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); },
         Status::Reason::System, EISDIR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = c.open();
        ASSERT_GE(fd, 0);
        std::string password = "left over";
        const Status read = ReadPasswordLine(fd, password);
        ::close(fd);
        const bool refused = c.reason != Status::Reason::System || c.error != 0;
        EXPECT_EQ(read.ok(), !refused) << read.ToString();
        EXPECT_EQ(read.Why(), c.reason);
        EXPECT_EQ(read.Errno(), c.error);
        EXPECT_EQ(password, c.password);
        if (c.reason == Status::Reason::PasswordTooLong) {
            EXPECT_EQ(read.Detail(), "127");
        }
    }
}

}  // namespace
