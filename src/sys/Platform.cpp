#include "sys/Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

std::mutex g_overrideMutex;
std::string g_programDirOverride;

}  // namespace

const char* PathSeparator()
{
#ifdef _WIN32
    return "\\";
#else
    return "/";
#endif
}

void SetProgramDirOverride(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_programDirOverride = dir;
}

std::string ProgramDir()
{
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_programDirOverride.empty()) return g_programDirOverride;
    }
#ifdef _WIN32
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    std::string buffer(PATH_MAX, '\0');
    ssize_t n;
    for (;;) {
        n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(static_cast<size_t>(n));
#endif
    size_t pos = buffer.find_last_of(PathSeparator());
    if (pos == std::string::npos) return {};
    return buffer.substr(0, pos);
}

std::string ConfigFilePath(const std::string& programDir)
{
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(programDir) / "config.ini";
    std::error_code ec;
    if (!fs::exists(fs::path(programDir) / kPerUserConfigMarker, ec)) return beside.string();
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (home && home[0] == '/') {
        base = fs::path(home) / ".config";
    } else {
        return beside.string();
    }
    const fs::path own = base / "morvane-sealer" / "config.ini";
    if (!fs::exists(own, ec)) {
        // A failed copy leaves no file, which reading then reports by name.
        fs::create_directories(own.parent_path(), ec);
        fs::copy_file(beside, own, ec);
    }
    return own.string();
}

bool OpenWithDesktop(const std::string& target)
{
#ifdef _WIN32
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
#else
    // A pipe that closes on a successful exec tells whether the handler started.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;

    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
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
    return got == 0;
#endif
}

}  // namespace platform
