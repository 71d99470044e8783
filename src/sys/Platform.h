#pragma once
// The thin layer between PowerClass and the operating system.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Directory separator of this platform as a string ("/" or "\\").
const char* PathSeparator();

// Directory of the running executable, without a trailing separator; empty
// when it cannot be found. Tests may point it elsewhere with
// SetProgramDirOverride (an empty text removes the override).
std::string ProgramDir();
void SetProgramDirOverride(const std::string& dir);

// Opens a document or web address with the desktop's default handler, passing
// it as one argument (no shell). False when no handler could be started.
bool OpenWithDesktop(const std::string& target);

}  // namespace platform
