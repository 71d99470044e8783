// Reading the password line from a descriptor: what each kind of descriptor
// gives, and that a refused read hands back no password.

#include "cli/PasswordInput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <termios.h>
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

// A closed number is kept from the files opened later, or refused when it
// cannot be: above the soft descriptor limit, which a batch raises later.
TEST(PasswordInput, AClosedNumberIsKeptOrRefused)
{
    const int below = ClosedNumber();
    ASSERT_GE(below, 0);
    ASSERT_TRUE(ReservePasswordDescriptor(below).ok());
    const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_NE(next, below);
    ::close(next);
    std::string password = "left over";
    EXPECT_EQ(ReadPasswordLine(below, password).Why(), Status::Reason::PasswordNotOpen);
    ::close(below);

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit lowered{64, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const Status above = ReservePasswordDescriptor(100);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(above.Why(), Status::Reason::PasswordNotOpen) << above.ToString();
}

// A descriptor that is a terminal is read with echo off: what is typed is not
// shown.
TEST(PasswordInput, ATerminalNamedByItsNumberDoesNotShowTheSecret)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios settings{};
    ASSERT_EQ(::tcgetattr(slave, &settings), 0);
    settings.c_lflag |= ECHO | ICANON;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &settings), 0);

    std::string password;
    Status read;
    std::thread reader([&] { read = ReadPasswordFromDescriptor(slave, password); });
    // Typed once echo is off, as a person would, after the tool is waiting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        ASSERT_EQ(::tcgetattr(slave, &settings), 0);
        if (!(settings.c_lflag & ECHO) || std::chrono::steady_clock::now() > until) break;
        std::this_thread::yield();
    }
    EXPECT_FALSE(settings.c_lflag & ECHO);
    ASSERT_EQ(::write(master, "Secret42\n", 9), 9);
    reader.join();
    EXPECT_TRUE(read.ok()) << read.ToString();
    EXPECT_EQ(password, "Secret42");

    // Nothing came back to the screen, and echo is on again.
    ASSERT_EQ(::fcntl(master, F_SETFL, O_NONBLOCK), 0);
    char shown[64];
    const ssize_t got = ::read(master, shown, sizeof shown);
    EXPECT_EQ(std::string(shown, got > 0 ? static_cast<size_t>(got) : 0).find("Secret42"),
              std::string::npos);
    ASSERT_EQ(::tcgetattr(slave, &settings), 0);
    EXPECT_TRUE(settings.c_lflag & ECHO);
    ::close(slave);
    ::close(master);
}

}  // namespace
