#pragma once
// The system's utility object: file services, the config.ini settings file and
// the registry. Each owner holds its own; nothing but m_strKeyPath is kept.

#include <cstdint>
#include <string>
#include <string_view>

class PowerClass {
public:
    // Registry key path for the next registry call; callers set it first.
    std::string m_strKeyPath;

    // --- File services ---
    // Size in bytes; 0 when the path names nothing.
    uint64_t GetFileSize(std::string path);
    // The path, or its first `headLength` characters, " ... " and its tail so
    // that the result is one character shorter than `limit`.
    std::string ShortenPath(std::string path, int headLength, int limit);
    // Removes one file: permanently, or to the user's trash. Always 0.
    int RemoveFile(std::string path, bool bRecycle);

    // --- config.ini in the program directory ---
    // Directory of the running executable, without a trailing separator.
    std::string GetProgramDir();
    // Value line after the last key line equal to `key`; empty if none.
    // Throws FileError when config.ini cannot be read.
    std::string ReadConfigValue(const std::string& key);
    // Replaces the value line of every entry with this key. Throws FileError,
    // or InvalidArgumentError when a key line is the last line.
    void WriteConfigValue(const std::string& key, const std::string& value);
    // True when some line of the file equals `line`. Throws FileError.
    bool FileHasSection(const std::string& path, const std::string& line);

    // --- Registry ---
    std::string ReadRegistryString(int mode, const std::string& valueName);
    int ReadRegistryDword(int mode, const std::string& valueName);
    void DeleteRegistryValue(int selector, const std::string& valueName);

    // --- Conversions ---
    static int DecimalToInt(std::string_view text);
    static int HexToInt(std::string_view text);
};
