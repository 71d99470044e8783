#pragma once
// The command line of morvane-sealer-cli read into what the run is to do.

#include "engine/CipherMethod.h"

#include <string>
#include <vector>

struct CommandLine {
    enum class Action {
        Run,      // encrypt or decrypt `files`
        Help,     // show the usage and the help text
        Version,  // show the version
        Usage,    // a usage error: `message` says what is wrong
    };
    Action action = Action::Usage;
    std::string message;
    bool encrypting = true;
    CipherMethod method = CipherMethod::Sealed;
    int passwordFd = -1;  // -1: ask on the terminal
    bool force = false;
    bool quiet = false;
    std::vector<std::string> files;  // never empty for Run
};

// `args` are the arguments after the program name. Words the user typed are
// quoted in `message` escaped (TerminalText.h) when `escapeNames` is set.
CommandLine ParseCommandLine(const std::vector<std::string>& args, bool escapeNames);
