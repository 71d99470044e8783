#include "cli/CommandLine.h"

#include "cli/TerminalText.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace {

std::optional<CipherMethod> ParseMethod(const std::string& text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return MethodFromNumber(text[0] - '0');
    for (int number = 0; number < kCipherMethodCount; ++number) {
        const CipherMethod method = static_cast<CipherMethod>(number);
        const std::string_view name = MethodName(method);
        if (name.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(text[i]));
        if (same) return method;
    }
    return std::nullopt;
}

std::optional<int> ParseDescriptor(const std::string& text)
{
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

CommandLine Refused(std::string message)
{
    CommandLine line;
    line.action = CommandLine::Action::Usage;
    line.message = std::move(message);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, bool escapeNames)
{
    auto shown = [escapeNames](const std::string& arg) {
        return escapeNames ? EscapedText(arg) : arg;
    };
    CommandLine line;
    if (args.empty()) return Refused("a command is needed.");
    if (args[0] == "--help" || args[0] == "-h") {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (args[0] == "--version") {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const std::string& command = args[0];
    if (command != "encrypt" && command != "decrypt")
        return Refused("unknown command \"" + shown(command) + "\".");
    line.encrypting = command == "encrypt";

    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        if (arg == "--force" || arg == "-f") {
            if (hasValue) return Refused("--force takes no value.");
            line.force = true;
        } else if (arg == "--quiet" || arg == "-q") {
            if (hasValue) return Refused("--quiet takes no value.");
            line.quiet = true;
        } else if (arg == "--method" && line.encrypting) {
            if (!takeValue()) return Refused("--method needs a method name or number.");
            const auto parsed = ParseMethod(value);
            if (!parsed) return Refused("unknown method \"" + shown(value) + "\".");
            line.method = *parsed;
        } else if (arg == "--password-fd") {
            if (!takeValue()) return Refused("--password-fd needs a file descriptor number.");
            const auto fd = ParseDescriptor(value);
            if (!fd) return Refused("\"" + shown(value) + "\" is not a file descriptor number.");
            line.passwordFd = *fd;
        } else if (arg == "--help" || arg == "--version") {
            return Refused(arg + " stands alone.");
        } else {
            return Refused("unknown option \"" + shown(arg) + "\" for " + command + ".");
        }
    }
    if (line.files.empty()) return Refused("no files given.");
    line.action = CommandLine::Action::Run;
    return line;
}
