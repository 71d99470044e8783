// The platform services of Platform.h and Status.h on POSIX systems.

#include "sys/Platform.h"
#include "sys/Status.h"
#include "sys/SystemLanguage.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace sealer {

std::string SystemErrorText(int error)
{
    // The C locale's descriptions, which stay English also where the window
    // has pointed the message catalogues at the user's language (LANGUAGE).
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c ? ::strerror_l(error, c) : std::strerror(error);
}

namespace platform {

const char* PathSeparator()
{
    return "/";
}

std::optional<int> SystemLanguageNumber()
{
    return LanguageNumberForLocale(UserLocale());
}

Expected<std::string> UserDataDir()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') return std::string(dataHome);
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share";
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.local/share";
    return Status::Error(Status::Op::Open, "~/.local/share", ENOENT);
}

Expected<std::string> ExecutablePath()
{
    std::string buffer(PATH_MAX, '\0');
    ssize_t n;
    for (;;) {
        n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return Status::Error(Status::Op::Open, "/proc/self/exe", errno);
        if (static_cast<size_t>(n) < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

Status OpenWithDesktop(const std::string& target)
{
    auto failed = [&](int error) { return Status::Error(Status::Op::Open, target, error); };
    // A pipe that closes on a successful exec tells whether the handler started.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return failed(errno);

    pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        return failed(error);
    }
    if (child == 0) {
        // Detach the handler: the intermediate process exits at once, so the
        // handler is adopted by init and never becomes our zombie.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            setsid();
#ifdef CLOSE_RANGE_CLOEXEC
            // The handler keeps none of our files or connections open.
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
            const char* argv[] = {"xdg-open", target.c_str(), nullptr};
            execvp(argv[0], const_cast<char* const*>(argv));
            int err = errno;
            ssize_t ignored = write(fds[1], &err, sizeof err);
            (void)ignored;
            _exit(127);
        }
        if (grandchild < 0) {
            int err = errno;
            ssize_t ignored = write(fds[1], &err, sizeof err);
            (void)ignored;
        }
        _exit(0);
    }

    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got;
    do {
        got = read(fds[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    if (got == 0) return Status::Ok();
    return failed(got == static_cast<ssize_t>(sizeof err) && err != 0 ? err : ECHILD);
}

}  // namespace platform

}  // namespace sealer
