#pragma once
// Process-wide settings changed for one scope: an environment variable and
// the program directory.

#include <string>

namespace testsupport {

// Sets an environment variable (nullptr: unsets it) and restores the old state.
class EnvScope {
public:
    EnvScope(const char* name, const char* value);
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};

// Points the program directory (config.ini, the translation file) at `dir`.
class ProgramDirScope {
public:
    explicit ProgramDirScope(const std::string& dir);
    ~ProgramDirScope();
    ProgramDirScope(const ProgramDirScope&) = delete;
    ProgramDirScope& operator=(const ProgramDirScope&) = delete;
};

}  // namespace testsupport
