// Arbitrary argument lists (the input split at zero bytes) read as the
// command-line tool's arguments. A run always has files, each one of the
// arguments; a refusal always says why, and with escaping on it shows no
// control character of what was typed.

#include "cli/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
    for (bool escape : {false, true}) {
        const CommandLine line = ParseCommandLine(args, escape);
        switch (line.action) {
            case CommandLine::Action::Run:
                if (line.files.empty() || args.empty()) std::abort();
                if (line.encrypting != (args[0] == "encrypt")) std::abort();
                if (!line.encrypting && line.method != CipherMethod::Sealed) std::abort();
                if (!MethodFromNumber(static_cast<int>(line.method))) std::abort();
                if (line.passwordFd < -1) std::abort();
                for (const std::string& file : line.files)
                    if (std::find(args.begin() + 1, args.end(), file) == args.end()) std::abort();
                break;
            case CommandLine::Action::Help:
            case CommandLine::Action::Version:
                if (args.size() < 1 || args[0].rfind("-", 0) != 0) std::abort();
                break;
            case CommandLine::Action::Usage:
                if (line.message.empty() || line.message.back() != '.') std::abort();
                if (escape && HasControlCharacter(line.message)) std::abort();
                break;
        }
    }
    return 0;
}
