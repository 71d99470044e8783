#pragma once
// The command line of morvane-sealer-cli, read into what it asks for without
// touching anything, and its usage and help texts in the user's language.

#include "cli/CliFrontEnd.h"
#include "engine/CipherMethod.h"
#include "i18n/ReportText.h"

#include <string>
#include <variant>
#include <vector>

namespace sealer {

inline constexpr const char* kCliProgramName = "morvane-sealer-cli";

enum class CliAction { Help, Version, Encrypt, Decrypt };

struct CommandLine {
    CliAction action = CliAction::Help;
    CliFrontEnd::Settings settings;
    CipherMethod method = CipherMethod::Sealed;
    std::vector<std::string> files;
};

// Why a command line cannot be followed: a text number and the values of its
// placeholders {option}, {arg} (as typed) and {command}.
struct UsageProblem {
    int text = 0;
    std::string option;
    std::string arg;
    std::string command;
};

// `args` without the program name.
std::variant<CommandLine, UsageProblem> ParseCommandLine(const std::vector<std::string>& args);

// The synopsis ("Usage:" and one line per form) and the whole help, wrapped to
// `width` columns.
std::string UsageText(const TextLookup& text, size_t width = 79);
std::string HelpText(const TextLookup& text, const std::string& configPath, size_t width = 79);

// `paragraph` wrapped at spaces to `width` columns (counted in characters),
// every line indented by `indent` columns; the first line's indentation begins
// with `head` (a table's left column).
std::string WrapText(const std::string& paragraph, size_t width, size_t indent,
                     const std::string& head = {});

}  // namespace sealer
