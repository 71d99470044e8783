#pragma once
// A program run as a child process, the way a person or a script runs it: on
// pipes whose output the test reads, with its output going to a file, or on a
// pseudo-terminal that is its controlling terminal.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A child that would otherwise hang the test is killed after this long, and
// the test fails.
inline constexpr std::chrono::seconds kHangGuard{60};

struct ChildOptions {
    enum class Output {
        Pipes,     // standard output and error read into the result
        File,      // both appended to `outputFile`
        Terminal,  // a pseudo-terminal as its terminal and standard input, output and error
    };

    std::filesystem::path program;
    std::vector<std::string> args;  // after the program name
    std::filesystem::path workDir;  // its working directory (empty: the test's)
    Output output = Output::Pipes;
    std::filesystem::path outputFile;  // for Output::File
    // Descriptor 3 of the child: these bytes on a pipe, or else `descriptor3`
    // (-1: none).
    std::optional<std::string> input3;
    int descriptor3 = -1;
    // Descriptor 4 of the child: these bytes on a pipe (none when unset).
    std::optional<std::string> input4;
    bool asNobody = false;  // as user "nobody" when the test runs as root
};

struct ChildResult {
    int status = -1;  // the exit status, or minus the signal that ended the child
    std::string out;  // standard output (with Output::Terminal: everything shown)
    std::string err;  // standard error
};

// Starts the child at construction. Outside Output::Terminal, standard input
// is /dev/null and the child has a session of its own without a terminal, so
// that a prompt cannot hang the test.
class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options);
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }

    // Waits for the child to end, reading what it writes meanwhile.
    const ChildResult& Wait();

    // On a terminal: reads what the child shows until `text` has appeared;
    // false when it does not before the child ends or the hang guard passes.
    bool WaitFor(const std::string& text);
    // On a terminal: types `keys`.
    void Type(const std::string& keys);
    // On a terminal: its ECHO flag now.
    bool Echo() const;
    // On a terminal: typed bytes that nobody has read.
    size_t PendingInput() const;
    // On a terminal: everything shown so far.
    const std::string& Screen() const { return m_result.out; }

private:
    bool ReadTerminal(std::chrono::steady_clock::time_point deadline);
    bool Reap(bool block);
    void Kill();

    ChildOptions::Output m_output;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_out = -1;    // Pipes: standard output; Terminal: the terminal's master side
    int m_err = -1;    // Pipes: standard error
    int m_slave = -1;  // Terminal: the child's side, kept to read its settings
    ChildResult m_result;
};

// Starts the child and waits for it.
ChildResult RunChild(const ChildOptions& options);

bool RunningAsRoot();

}  // namespace testsupport
