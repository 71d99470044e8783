/*
 * Runs a program in a child process and collects its output and status under a time limit. The
 * constructor prepares the descriptors, forks and, in the child, arranges descriptors, signals and
 * user before the exec. Wait then reads the pipes or the terminal while the child runs, because a
 * child that fills an unread buffer would block. Reap is the one place that collects the exit
 * status and sets m_ended, which keeps later calls and the destructor from waiting for or killing
 * a process that is already gone.
 */
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from now to `deadline`, at least 0.
int MillisecondsLeft(Clock::time_point deadline)
{
    // The remainder is cut to whole milliseconds. A deadline that has passed gives 0, which makes
    // poll return at once, whereas a negative value would make it wait without limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads both pipes to their end; false when the deadline came first.
bool DrainBoth(int out, int err, ChildResult& result, Clock::time_point deadline)
{
    // Both pipes are watched together. Reading one to its end first could leave the child stuck
    // writing to the other.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const int ready = ::poll(fds, 2, MillisecondsLeft(deadline));
        if (ready == 0) return false;
        if (ready < 0) {
            // An interrupted poll is repeated. The timeout is worked out again from the deadline,
            // so interruptions do not extend it.
            if (errno == EINTR) continue;
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not only POLLIN: a writer that has closed its end may be reported
            // as a hang-up alone, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else {
                // End of file and a read error both finish this pipe. poll skips negative
                // descriptors, and since only this local copy changes, the destructor still closes
                // the real one.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// The status of the wait status `status`: the exit status, or minus the signal.
int StatusOf(int status)
{
    // An exit with status 1 gives 1, and a death by SIGKILL gives -9, so the sign tells the two
    // kinds of ending apart.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1;
}

// In the child: the signals as a shell leaves them to a job it starts, whatever
// the test runner ignores or blocks, and no core file.
void ResetChildState()
{
    // Ignored signals and the signal mask survive an exec, so without this the program would
    // inherit them from the test runner.
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

ChildProcess::ChildProcess(const ChildOptions& options) : m_output(options.output)
{
    using Output = ChildOptions::Output;
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> words{options.program.string()};
    words.insert(words.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, so that vector must be complete before this loop
    // and must not change afterwards.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    uid_t uid = 0;
    gid_t gid = 0;
    if (options.asNobody && RunningAsRoot()) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) throw std::runtime_error("there is no user nobody");
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }

    // Small enough for a pipe's buffer: written before the child starts.
    const auto filledPipe = [](const std::string& bytes, int pipe[2]) {
        if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // The write end is closed right after the write, so the reader gets these bytes and then
        // the end of the file.
        if (::write(pipe[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("writing a descriptor's pipe failed");
        ::close(pipe[1]);
    };
    int input3[2] = {-1, -1};
    if (options.input3) filledPipe(*options.input3, input3);
    // Given bytes take precedence over a descriptor of the caller. Only the pipe made here is
    // closed later; `descriptor3` stays the caller's.
    const int fd3 = options.input3 ? input3[0] : options.descriptor3;
    int input4[2] = {-1, -1};
    if (options.input4) filledPipe(*options.input4, input4);

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int output = -1;
    int master = -1;
    switch (options.output) {
        case Output::Pipes:
            if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
                throw std::runtime_error("pipe failed");
            break;
        case Output::File:
            // O_APPEND keeps what the file already holds, and standard output and error both go
            // through this one open file.
            output =
                ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (output < 0) throw std::runtime_error("cannot open " + options.outputFile.string());
            break;
        case Output::Terminal: {
            winsize size{};
            size.ws_row = 24;
            size.ws_col = 200;
            if (::openpty(&master, &m_slave, nullptr, nullptr, &size) != 0)
                throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
            ::fcntl(master, F_SETFD, FD_CLOEXEC);
            break;
        }
    }
    const int nul = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        if (options.output == Output::Terminal) {
            // login_tty starts a new session, makes the terminal its controlling terminal and puts
            // it on descriptors 0, 1 and 2. That is why the other branch does these steps by hand.
            if (::login_tty(m_slave) != 0) ::_exit(126);
        } else {
            ::setsid();
            ::dup2(nul, 0);
            ::dup2(options.output == Output::Pipes ? out[1] : output, 1);
            ::dup2(options.output == Output::Pipes ? err[1] : output, 2);
        }
        // dup2 normally yields a copy without the close-on-exec flag. When the source already is
        // descriptor 3 it changes nothing, so the flag is cleared explicitly.
        if (fd3 >= 0) {
            ::dup2(fd3, 3);
            ::fcntl(3, F_SETFD, 0);
        } else {
            ::close(3);
        }
        int firstClosed = 4;
        if (input4[0] >= 0) {
            ::dup2(input4[0], 4);
            ::fcntl(4, F_SETFD, 0);
            firstClosed = 5;
        }
        // Descriptors that the test process has open without close-on-exec would otherwise reach
        // the program. Closing starts at 5 when descriptor 4 is in use.
        for (int fd = firstClosed; fd < 64; ++fd) ::close(fd);
        // A relative program path is resolved after this change of directory. Status 126 marks a
        // failed preparation, and 127 an exec that failed.
        if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(126);
        ResetChildState();
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (uid != 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    ::close(nul);
    if (options.input3) ::close(input3[0]);
    if (options.input4) ::close(input4[0]);
    if (output >= 0) ::close(output);
    // The parent must give up its copies of the write ends. While they were open, the pipes would
    // never report their end and DrainBoth would run into the deadline.
    if (options.output == Output::Pipes) {
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    if (options.output == Output::Terminal) m_out = master;
}

ChildProcess::~ChildProcess()
{
    // Once the child is reaped its process number may be given to another process, so the signal
    // is sent only before that.
    if (!m_ended) {
        ::kill(m_pid, SIGKILL);
        Reap(true);
    }
    for (int fd : {m_out, m_err, m_slave})
        if (fd >= 0) ::close(fd);
}

void ChildProcess::Kill()
{
    // The failure is recorded here, so a test fails after a hang even if it does not look at the
    // status.
    ADD_FAILURE() << "the child did not end within " << kHangGuard.count() << " s; killed";
    ::kill(m_pid, SIGKILL);
    Reap(true);
}

bool ChildProcess::Reap(bool block)
{
    int status = 0;
    pid_t got;
    do {
        // Without blocking, waitpid returns 0 while the child still runs, and the function then
        // reports false and leaves the result untouched.
        got = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != m_pid) return false;
    m_ended = true;
    m_result.status = StatusOf(status);
    return true;
}

const ChildResult& ChildProcess::Wait()
{
    // The child may already have been reaped, by an earlier Wait or by WaitFor. The stored result
    // is returned then.
    if (m_ended) return m_result;
    const auto deadline = Clock::now() + kHangGuard;
    switch (m_output) {
        case ChildOptions::Output::Pipes:
            if (DrainBoth(m_out, m_err, m_result, deadline))
                Reap(true);
            else
                Kill();
            break;
        case ChildOptions::Output::File:
        case ChildOptions::Output::Terminal: {
            const bool terminal = m_output == ChildOptions::Output::Terminal;
            // For a file there is nothing to read, so the loop only sleeps between checks. For a
            // terminal, ReadTerminal does the waiting and collects output at the same time.
            while (!Reap(false)) {
                if (Clock::now() >= deadline) {
                    Kill();
                    break;
                }
                if (terminal)
                    ReadTerminal(deadline);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Output written just before the end may still be in the terminal. A deadline of now
            // makes each poll return immediately, so this takes what is there and stops.
            while (terminal && ReadTerminal(Clock::now())) {
            }
            break;
        }
    }
    return m_result;
}

bool ChildProcess::ReadTerminal(Clock::time_point deadline)
{
    pollfd fd{m_out, POLLIN, 0};
    // Short waits, so that an ended child is noticed though the parent keeps
    // the terminal open.
    const int ready = ::poll(&fd, 1, std::min(MillisecondsLeft(deadline), 50));
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(m_out, buffer, sizeof buffer);
    if (n <= 0) return false;
    m_result.out.append(buffer, static_cast<size_t>(n));
    return true;
}

bool ChildProcess::WaitFor(const std::string& text)
{
    const auto deadline = Clock::now() + kHangGuard;
    while (m_result.out.find(text) == std::string::npos) {
        if (Clock::now() >= deadline) return false;
        // The child is checked only when no output came. If it has ended, the remaining output is
        // read before the last search, since the text may be in it.
        if (!ReadTerminal(deadline) && Reap(false)) {
            while (ReadTerminal(Clock::now())) {
            }
            return m_result.out.find(text) != std::string::npos;
        }
    }
    return true;
}

void ChildProcess::Type(const std::string& keys)
{
    // What is written to the master side reaches the child as keyboard input.
    EXPECT_EQ(::write(m_out, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

bool ChildProcess::Echo() const
{
    termios settings{};
    EXPECT_EQ(::tcgetattr(m_slave, &settings), 0);
    // The flag is read from the child's side of the terminal, which the parent keeps open for this
    // purpose.
    return (settings.c_lflag & ECHO) != 0;
}

size_t ChildProcess::PendingInput() const
{
    int count = 0;
    EXPECT_EQ(::ioctl(m_slave, FIONREAD, &count), 0);
    return static_cast<size_t>(count);
}

ChildResult RunChild(const ChildOptions& options)
{
    ChildProcess child(options);
    // Wait returns a reference into `child`; returning by value copies the result before the
    // destructor runs.
    return child.Wait();
}

}  // namespace testsupport
