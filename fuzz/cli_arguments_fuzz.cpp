// Arbitrary argument lists (the input split at zero bytes) read as the
// command-line tool's arguments. A run always has files, each one of the
// arguments; a refusal always names a reason, quotes only what was typed, and
// its escaped form shows no control character.

#include "cli/CommandLine.h"
#include "cli/TerminalText.h"
#include "sys/Status.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sealer;

namespace {

bool HasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    if (size > 0) {
        args.emplace_back();
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == 0)
                args.emplace_back();
            else
                args.back() += static_cast<char>(data[i]);
        }
    }
    const Expected<CommandLine> parsed = ParseCommandLine(args);
    if (!parsed) {
        const Status& problem = parsed.status();
        if (problem.Why() < Status::Reason::UsageNoCommand ||
            problem.Why() > Status::Reason::UsageNoFiles)
            std::abort();
        // What the message quotes was typed, and its shown form on a terminal
        // has no control character left.
        const std::string& quoted = problem.Detail();
        const bool typed =
            quoted.empty() || std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
                return arg.find(quoted) != std::string::npos;
            });
        if (!typed) std::abort();
        if (HasControlCharacter(EscapedText(quoted))) std::abort();
        return 0;
    }
    const CommandLine& line = *parsed;
    switch (line.action) {
        case CliAction::Encrypt:
        case CliAction::Decrypt:
            if (line.files.empty() || args.empty()) std::abort();
            if (line.settings.encrypting != (args[0] == "encrypt")) std::abort();
            if (line.action == CliAction::Decrypt && line.method != CipherMethod::Sealed)
                std::abort();
            if (!MethodFromNumber(static_cast<int>(line.method))) std::abort();
            if (line.settings.passwordFd < -1) std::abort();
            for (const std::string& file : line.files)
                if (std::find(args.begin() + 1, args.end(), file) == args.end()) std::abort();
            break;
        case CliAction::Verify:
        case CliAction::Reseal:
            if (line.files.empty() || args.empty()) std::abort();
            if (args[0] != (line.action == CliAction::Verify ? "verify" : "reseal")) std::abort();
            if (line.method != CipherMethod::Sealed) std::abort();
            for (const std::string& file : line.files)
                if (std::find(args.begin() + 1, args.end(), file) == args.end()) std::abort();
            break;
        case CliAction::Help:
        case CliAction::Version:
            if (args.empty() || args[0].rfind("-", 0) != 0) std::abort();
            break;
    }
    return 0;
}
