#pragma once
// The program's view of its system: config.ini, the registry and the question
// about running elevated. A facade: the work is done by ConfigFile.h,
// Registry.h and Platform.h; each owner holds its own, and it keeps no state.

#include "sys/Registry.h"
#include "sys/Status.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sealer {

class PowerClass {
public:
    // The path, shortened for a line of text (PathText.h).
    std::string ShortenPath(std::string path, int headLength, int limit);

    // --- config.ini: beside the program, or per user once installed
    //     (platform::ConfigFilePath) ---
    // Directory of the running executable, without a trailing separator.
    std::string GetProgramDir();
    // Where config.ini is.
    std::string ConfigPath();
    // The content of config.ini; Empty when it holds nothing.
    Expected<std::string> ReadConfig();
    // Value line after the last key line equal to `key`; empty if none.
    Expected<std::string> ReadConfigValue(const std::string& key);
    // ReadConfigValue on config.ini's content `text` (from ReadConfig), for
    // callers that look up several keys of one reading.
    static std::string ConfigValueIn(std::string_view text, const std::string& key);
    // Replaces the value line of every entry with this key; KeyWithoutValue
    // when a key line is the last line.
    Status WriteConfigValue(const std::string& key, const std::string& value);
    // Like WriteConfigValue, but a key that is not there yet is added at the
    // end with its value (the window's own settings, which older files lack).
    Status WriteOrAddConfigValue(const std::string& key, const std::string& value);
    // Whether some line of the file equals `line`.
    Expected<bool> FileHasSection(const std::string& path, const std::string& line);

    // --- Registry (CurrentRegistry(); on this platform one without keys) ---
    // A string value (REG_SZ) without its terminating NUL; EINVAL for a value
    // of another type, ENOENT when the key or value is not there.
    Expected<std::string> ReadRegistryString(RegistryRoot root, const std::string& keyPath,
                                             const std::string& valueName);
    // A 32-bit value (REG_DWORD); EINVAL for a value of another type, ENOENT
    // when the key or value is not there.
    Expected<uint32_t> ReadRegistryDword(RegistryRoot root, const std::string& keyPath,
                                         const std::string& valueName);
    Status DeleteRegistryValue(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName);

    // The User Account Control question: whether the system's policy says
    // programs run with reduced rights until the user confirms ("EnableLUA"
    // is 1). Never true where there is no such policy.
    bool UserAccountControlOn();
};

}  // namespace sealer
