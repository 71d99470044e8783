#pragma once
// The user's wastebasket.

#include <string>

namespace platform {

// Moves one file (or symbolic link) to the user's trash without asking. On
// Linux this is the freedesktop.org trash: the home trash under
// $XDG_DATA_HOME/Trash, or the .Trash-$uid directory at the top of the file's
// own file system. False, with `error` set, when the file stays where it is.
bool MoveToTrash(const std::string& path, std::string& error);

}  // namespace platform
