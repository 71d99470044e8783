#pragma once
// Starts the command-line tool as a child process, for tests that kill it or
// run it against a hostile file system.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    std::string program = SEALER_CLI_PATH;  // the tool (its directory holds config.ini)
    std::vector<std::string> args;          // after the program name
    std::optional<std::string> password;    // fed through --password-fd 3 when set
    bool dropPrivileges = false;            // run as "nobody" (only when running as root)
    std::string stderrPath = "/dev/null";   // where the tool's messages go
    bool noTerminal = false;                // in a session of its own, without a terminal
};

// Starts the tool; returns its process id.
pid_t StartCli(const CliOptions& options);

// Waits for the process; returns its exit status, or -signal when killed.
int WaitCli(pid_t pid);

// Starts and waits.
int RunCli(const CliOptions& options);

bool RunningAsRoot();

// A copy of the tool with config.ini and the translation file in `dir`, which
// is made readable for every user; returns the copy's path. For runs as
// another user, who may not reach the build tree.
std::string CopyToolInto(const std::filesystem::path& dir);

// File helpers shared by the proof tests.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);

// The plain bytes a container decrypts to, or nothing when it is not a
// complete, well-formed container that the password opens.
std::optional<std::vector<uint8_t>> DecryptContainer(const std::filesystem::path& path,
                                                     const std::string& password);

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
