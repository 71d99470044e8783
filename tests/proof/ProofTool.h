#pragma once
// The command-line tool as the proof tests run it: the built tool (or a copy
// of it), the password through --password-fd 3, its messages to a file.

#include "support/ChildProcess.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ToolRun {
    std::string program = SEALER_CLI_PATH;   // the tool (its directory holds config.ini)
    std::vector<std::string> args;           // after the program name, the command word first
    std::optional<std::string> password;     // given through --password-fd 3 when set
    std::optional<std::string> newPassword;  // reseal: given through --new-password-fd 4
    bool asNobody = false;                   // as user "nobody" (only when running as root)
    std::string messagesPath = "/dev/null";  // where the tool's output and messages go
};

// The child process of the run, not yet started.
testsupport::ChildOptions ChildOf(const ToolRun& run);

// Runs the tool and returns its exit status (minus the signal that ended it).
int RunTool(const ToolRun& run);

// A copy of the tool with config.ini and the translation file in `dir`, which
// is made readable for every user; returns the copy's path. For runs as
// another user, who may not reach the build tree.
std::string CopyToolInto(const std::filesystem::path& dir);

// The plain bytes a container (of any method, Sealed too) decrypts to, or
// nothing when it is not a complete, well-formed container that the password
// opens.
std::optional<std::string> DecryptContainer(const std::filesystem::path& path,
                                            const std::string& password);
