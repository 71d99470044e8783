#pragma once
// The command-line tool run as a child process from a program directory of
// its own (a copy of the tool, config.ini set to English, the translation
// file), on pipes or on a pseudo-terminal.

#include "i18n/CTranslation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string Pattern(size_t size, unsigned seed);

struct Result {
    int status = -1;  // exit status; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// A run that would otherwise hang is ended after this long and fails the test.
inline constexpr std::chrono::seconds kHangGuard{60};

class Cli : public ::testing::Test {
protected:
    std::filesystem::path root;     // scratch directory
    std::filesystem::path program;  // the tool's copy in its program directory
    std::filesystem::path work;     // the files the tool works on

    void SetUp() override;
    void TearDown() override;

    std::string Text(int number) const { return catalogue.GetText(number); }
    // Sets the language of the tool's config.ini ("[1031]") and loads its texts.
    void UseLanguage(const std::string& section);

    // Runs the tool with `args`; `password` (when given) is offered on descriptor 3.
    Result Run(const std::vector<std::string>& args,
               std::optional<std::string> password = std::nullopt);
    // Runs the tool with `args` and `fd3` as its descriptor 3 (-1: none).
    Result RunWithDescriptor3(const std::vector<std::string>& args, int fd3);

    std::filesystem::path Add(const std::string& name, const std::string& content);

    // Every file in the work directory with its content.
    std::map<std::string, std::string> Files() const;

    CTranslation catalogue;
};

// The tool started on a pseudo-terminal that is its controlling terminal and
// its standard input, output and error, as when a person runs it.
class TerminalRun {
public:
    TerminalRun(const std::filesystem::path& program, const std::filesystem::path& dir,
                const std::vector<std::string>& args);
    ~TerminalRun();

    // Reads what the tool shows until `text` has appeared; false when it does
    // not appear before the tool closes the terminal or the hang guard ends.
    bool WaitFor(const std::string& text);
    void Type(const std::string& keys);
    // Waits for the tool to end and reads what it showed meanwhile.
    void Wait();

    pid_t Pid() const { return m_pid; }
    bool Echo() const;                                      // the terminal's ECHO flag now
    size_t PendingInput() const;                            // typed bytes nobody has read
    const std::string& Screen() const { return m_screen; }  // everything shown so far
    int status = 0;                                         // the wait status once Wait() returned

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline);

    int m_master = -1;
    int m_slave = -1;
    pid_t m_pid = -1;
    bool m_ended = false;
    std::string m_screen;
};
