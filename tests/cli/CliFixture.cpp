#include "CliFixture.h"

#include "sys/Platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string Pattern(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 7;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

namespace {

// Milliseconds from now to `deadline`, at least 0.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads both pipes to their end; false when the deadline came first.
bool DrainBoth(int out, int err, Result& result, Clock::time_point deadline)
{
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const int ready = ::poll(fds, 2, MillisecondsLeft(deadline));
        if (ready == 0) return false;
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// Exit status of the wait status `status`, -1 when the process did not exit.
int ExitStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void Cli::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "cli-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    const fs::path bin = root / "bin";
    work = root / "work";
    fs::create_directories(bin);
    fs::create_directories(work);
    const char* fromEnv = std::getenv("SEALER_CLI");
    const fs::path tool = fromEnv && *fromEnv ? fs::path(fromEnv) : fs::path(SEALER_CLI_PATH);
    program = bin / "morvane-sealer-cli";
    fs::copy_file(tool, program);
    const fs::path data = SEALER_SHIPPED_DATA_DIR;
    fs::copy_file(data / "MorvaneSealertrl.ini", bin / "MorvaneSealertrl.ini");
    fs::copy_file(data / "config.ini", bin / "config.ini");
    platform::SetProgramDirOverride(bin.string());
    // English, whatever the machine's language.
    UseLanguage("[1033]");
}

void Cli::UseLanguage(const std::string& section)
{
    const fs::path path = program.parent_path() / "config.ini";
    std::string config = ReadFile(path);
    const auto at = config.find("Language\n");
    ASSERT_NE(at, std::string::npos);
    const auto valueEnd = config.find('\n', at + 9);
    config.replace(at + 9, valueEnd - (at + 9), section);
    WriteFile(path, config);
    catalogue.Load();
}

void Cli::TearDown()
{
    platform::SetProgramDirOverride("");
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

Result Cli::Run(const std::vector<std::string>& args, std::optional<std::string> password)
{
    int pass[2] = {-1, -1};
    if (password) {
        EXPECT_EQ(::pipe(pass), 0);
        // Small enough for the pipe's buffer: written before the child starts.
        EXPECT_EQ(::write(pass[1], password->data(), password->size()),
                  static_cast<ssize_t>(password->size()));
        ::close(pass[1]);
    }
    Result result = RunWithDescriptor3(args, pass[0]);
    if (password) ::close(pass[0]);
    return result;
}

Result Cli::RunWithDescriptor3(const std::vector<std::string>& args, int fd3)
{
    int out[2], err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: a prompt cannot hang the test
        if (::chdir(work.c_str()) != 0) ::_exit(126);
        const int nul = ::open("/dev/null", O_RDONLY);
        ::dup2(nul, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (fd3 >= 0) {
            ::dup2(fd3, 3);
            ::fcntl(3, F_SETFD, 0);
        } else {
            ::close(3);
        }
        for (int fd = 4; fd < 64; ++fd) ::close(fd);
        std::vector<char*> argv;
        std::string name = program.string();
        argv.push_back(name.data());
        std::vector<std::string> copies(args);
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(name.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Result result;
    const bool ended = DrainBoth(out[0], err[0], result, Clock::now() + kHangGuard);
    ::close(out[0]);
    ::close(err[0]);
    if (!ended) {
        ADD_FAILURE() << "the tool did not end; killed";
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = ended ? ExitStatus(status) : -1;
    return result;
}

fs::path Cli::Add(const std::string& name, const std::string& content)
{
    WriteFile(work / name, content);
    return work / name;
}

std::map<std::string, std::string> Cli::Files() const
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(work))
        files[e.path().filename().string()] = ReadFile(e.path());
    return files;
}

TerminalRun::TerminalRun(const fs::path& program, const fs::path& dir,
                         const std::vector<std::string>& args)
{
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 200;
    if (::openpty(&m_master, &m_slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(m_master);
        if (::login_tty(m_slave) != 0) ::_exit(126);
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const rlimit noCore{0, 0};  // SIGQUIT would leave a core file
        ::setrlimit(RLIMIT_CORE, &noCore);
        // As a shell starts a job in the foreground, whatever the test runner
        // ignores or blocks.
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> argv;
        std::string name = program.string();
        argv.push_back(name.data());
        std::vector<std::string> copies(args);
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(name.c_str(), argv.data());
        ::_exit(127);
    }
}

TerminalRun::~TerminalRun()
{
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
}

bool TerminalRun::ReadSome(Clock::time_point deadline)
{
    pollfd fd{m_master, POLLIN, 0};
    // Short waits, so that an ended tool is noticed though the parent keeps
    // the terminal open.
    const int ready = ::poll(&fd, 1, std::min(MillisecondsLeft(deadline), 50));
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0) return false;
    m_screen.append(buffer, static_cast<size_t>(n));
    return true;
}

bool TerminalRun::WaitFor(const std::string& text)
{
    const auto deadline = Clock::now() + kHangGuard;
    while (m_screen.find(text) == std::string::npos) {
        if (Clock::now() >= deadline) return false;
        if (!ReadSome(deadline) && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            while (ReadSome(Clock::now())) {
            }
            return m_screen.find(text) != std::string::npos;
        }
    }
    return true;
}

void TerminalRun::Type(const std::string& keys)
{
    EXPECT_EQ(::write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void TerminalRun::Wait()
{
    const auto deadline = Clock::now() + kHangGuard;
    while (!m_ended) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
        } else if (Clock::now() >= deadline) {
            ADD_FAILURE() << "the tool did not end; killed";
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            m_ended = true;
        } else {
            ReadSome(deadline);
        }
    }
    while (ReadSome(Clock::now())) {
    }
}

bool TerminalRun::Echo() const
{
    termios settings{};
    EXPECT_EQ(::tcgetattr(m_slave, &settings), 0);
    return (settings.c_lflag & ECHO) != 0;
}

size_t TerminalRun::PendingInput() const
{
    int count = 0;
    EXPECT_EQ(::ioctl(m_slave, FIONREAD, &count), 0);
    return static_cast<size_t>(count);
}
