#pragma once
// The system's utility object: file services, the config.ini settings file and
// the registry. Each owner holds its own; nothing but m_strKeyPath is kept.

#include <cstdint>
#include <string>
#include <string_view>

namespace sealer {

class PowerClass {
public:
    // Registry key path for the next registry call; callers set it first.
    std::string m_strKeyPath;

    // --- File services ---
    // The path, or its first `headLength` characters, " ... " and its tail so
    // that the result is one character shorter than `limit`.
    std::string ShortenPath(std::string path, int headLength, int limit);

    // --- config.ini: beside the program, or per user once installed
    //     (platform::ConfigFilePath) ---
    // Directory of the running executable, without a trailing separator.
    std::string GetProgramDir();
    // config.ini in the program directory.
    std::string ConfigPath();
    // Value line after the last key line equal to `key`; empty if none.
    // Throws FileError when config.ini cannot be read or is empty.
    std::string ReadConfigValue(const std::string& key);
    // The content of config.ini; throws FileError when it cannot be read or is empty.
    std::string ReadConfig();
    // ReadConfigValue on config.ini's content `text` (from ReadConfig), for callers
    // that look up several keys of one reading.
    static std::string ConfigValueIn(std::string_view text, const std::string& key);
    // Replaces the value line of every entry with this key. Throws FileError,
    // or InvalidArgumentError when a key line is the last line.
    void WriteConfigValue(const std::string& key, const std::string& value);
    // Like WriteConfigValue, but a key that is not there yet is added at the
    // end with its value (the window's own settings, which older files lack).
    void WriteOrAddConfigValue(const std::string& key, const std::string& value);
    // True when some line of the file equals `line`. Throws FileError.
    bool FileHasSection(const std::string& path, const std::string& line);

    // --- Registry ---
    // Read modes: 0 the user's shell folders key, 1 HKEY_CURRENT_USER, 2
    // HKEY_LOCAL_MACHINE, 4 HKEY_CLASSES_ROOT (each with m_strKeyPath), 10 the
    // root named at the start of m_strKeyPath. Delete selectors: 0
    // HKEY_LOCAL_MACHINE, 1 HKEY_CURRENT_USER, 2 or 4 HKEY_CLASSES_ROOT.
    // The value's text; "Registry key was not found :-( " when no key path can
    // be formed, "No REG_SZ" for a value of another type, empty when the key
    // or value is missing.
    std::string ReadRegistryString(int mode, const std::string& valueName);
    // First byte of the value's data; 1 when no key path can be formed, 0 when
    // the key or value is missing.
    int ReadRegistryDword(int mode, const std::string& valueName);
    void DeleteRegistryValue(int selector, const std::string& valueName);

    // --- Conversions ---
    // Digits by place from the last character; any other character counts as
    // a zero digit ("165  " is 16500). HexToInt knows lower-case letters only.
    static int DecimalToInt(std::string_view text);
    static int HexToInt(std::string_view text);
};

}  // namespace sealer
