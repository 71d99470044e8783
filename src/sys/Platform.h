#pragma once
// The thin layer between the program and the operating system.

#include "sys/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sealer {

namespace platform {

// Directory separator of this platform as a string ("/" or "\\").
const char* PathSeparator();

// Directory of the running executable, without a trailing separator; empty
// when it cannot be found. Tests may point it elsewhere with
// SetProgramDirOverride (an empty text removes the override).
std::string ProgramDir();
void SetProgramDirOverride(const std::string& dir);
// The running program's own file, as the system names it.
Expected<std::string> ExecutablePath();

// The user's data directory: $XDG_DATA_HOME, else ~/.local/share in the home
// directory ($HOME, or the account's where $HOME is unset or not absolute);
// ENOENT when there is none.
Expected<std::string> UserDataDir();

// The file that marks an installed program: the install step leaves it in the
// program directory, the build tree has none.
inline constexpr const char* kPerUserConfigMarker = "per-user-config";

// Where the program in `programDir` keeps config.ini: beside itself, or, when
// it is installed (marked as above), in the user's configuration directory,
// $XDG_CONFIG_HOME/morvane-sealer (~/.config without it), where the file is
// copied from beside the program the first time it is asked for.
std::string ConfigFilePath(const std::string& programDir);

// Opens a document or web address with the desktop's default handler, passing
// it as one argument (no shell). Fails, with the system's reason, when no
// handler could be started.
Status OpenWithDesktop(const std::string& target);

}  // namespace platform

}  // namespace sealer
