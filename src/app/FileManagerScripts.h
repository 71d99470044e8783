#pragma once
// The scripts that put "Encrypt with ..." and "Decrypt with ..." into the
// context menu of file managers that run scripts from a folder of the user's
// (GNOME Files: $XDG_DATA_HOME/nautilus/scripts). Each script starts the
// program with --encrypt or --decrypt and the selected files; the program
// opens with them in its list and waits for the user.

#include "sys/Status.h"

#include <string>
#include <vector>

namespace sealer {

// The line every script of ours carries. A file is ours only when it is
// exactly what the program writes (this line, a hint, and the one command);
// removal takes only such files, and installing never replaces another.
inline constexpr const char* kScriptMark = "# morvane-sealer file manager script";

struct FileManagerScript {
    std::string name;    // the menu entry, in the user's language
    std::string option;  // "--encrypt" or "--decrypt"
};

// The folder GNOME Files runs scripts from; empty without a data directory.
std::string FileManagerScriptsDir();

// Writes one executable script per entry into `dir` (made, with its parents,
// when missing), each running `program` with its option and the files it is
// given. A script of ours of the same name is replaced; any other file of
// that name is left alone and the result is its path with EEXIST. Scripts of
// ours under other names (another language's) are removed first.
Status InstallFileManagerScripts(const std::string& dir, const std::string& program,
                                 const std::vector<FileManagerScript>& scripts);

// Removes every script of ours from `dir`, whatever its name; a missing
// folder has none.
Status RemoveFileManagerScripts(const std::string& dir);

// The command `morvane-sealer --install-file-manager-scripts` (or
// --remove-...): does it with the names of the configured language, says so
// in that language on standard output (standard error when it fails), and
// returns the exit status, 0 when done.
int RunFileManagerScriptsCommand(bool install);

}  // namespace sealer
