#pragma once
// The command line of morvane-sealer-cli, read into what it asks for without
// touching anything, and its usage and help texts in the user's language.

#include "cli/CliFrontEnd.h"
#include "engine/CipherMethod.h"
#include "i18n/ReportText.h"
#include "sys/Status.h"

#include <string>
#include <string_view>
#include <vector>

namespace sealer {

inline constexpr const char* kCliProgramName = "morvane-sealer-cli";

// The tool's exit statuses: every file done; at least one file reported and
// kept; a usage error or a refused password.
inline constexpr int kExitAllDone = 0;
inline constexpr int kExitSomeKept = 1;
inline constexpr int kExitUsage = 2;

enum class CliAction { Help, Version, Encrypt, Decrypt, Verify, Reseal };

struct CommandLine {
    CliAction action = CliAction::Help;
    CliFrontEnd::Settings settings;
    CipherMethod method = CipherMethod::Sealed;
    // A folder among the files stands for the regular files below it.
    bool recursive = false;
    std::vector<std::string> files;
};

// An option the parser accepts: its name, its short form (empty when it has
// none), the commands it belongs to, whether a value follows it, whether it
// stands alone in place of a command (--help, --version), and whether reseal
// takes it.
struct CliOption {
    std::string_view name;
    std::string_view shortName;
    bool encrypt = false;
    bool decrypt = false;
    bool takesValue = false;
    bool standsAlone = false;
    bool verify = false;
    bool reseal = false;
};

// Every option, in the order the help lists them; the parser accepts these
// and no others.
const std::vector<CliOption>& CliOptions();

// A line of the help's tables: a command or option as typed, and what it does.
struct CliHelpRow {
    std::string name;
    std::string description;
};
std::vector<CliHelpRow> CliCommandRows(const TextLookup& text);
std::vector<CliHelpRow> CliOptionRows(const TextLookup& text);

// The synopsis's forms, one line each, without "Usage:" and the program name.
std::vector<std::string> UsageForms(const TextLookup& text);

// The paragraph on passwords with the methods that need one and the lengths.
std::string PasswordParagraph(const TextLookup& text);

// `args` without the program name. A command line that cannot be followed
// fails with one of the Status::Reason::Usage... reasons (StatusReason says it
// in the user's language): Path() is the option it concerns (for an unknown
// option, the command), Detail() the argument as typed.
Expected<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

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
