/*
 * Gives access to settings from two sources, config.ini and the registry. The config calls work
 * out the file's path anew each time and pass the work to configfile, so a changed program
 * directory counts from the next call. The registry calls go through CurrentRegistry(), and the
 * typed readers check the stored type before they convert the bytes. Failures come back as a
 * Status, except in UserAccountControlOn, which turns them into false.
 */
#include "sys/PowerClass.h"

#include "sys/ConfigFile.h"
#include "sys/PathText.h"
#include "sys/Platform.h"

#include <cerrno>
#include <utility>

namespace sealer {

namespace {

constexpr const char* kPolicyKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

Status WrongType(RegistryRoot root, const std::string& keyPath, const std::string& valueName)
{
    // A value of the wrong type is reported like a failed read, with EINVAL and the place of the
    // value in the registry.
    return Status::Error(Status::Op::Read, RegistryPlace(root, keyPath, valueName), EINVAL);
}

}  // namespace

std::string PowerClass::ShortenPath(std::string path, int headLength, int limit)
{
    return sealer::ShortenPath(std::move(path), headLength, limit);
}

// --- config.ini ---

std::string PowerClass::GetProgramDir()
{
    return platform::ProgramDir();
}

std::string PowerClass::ConfigPath()
{
    return platform::ConfigFilePath(GetProgramDir());
}

Expected<std::string> PowerClass::ReadConfig()
{
    return configfile::Read(ConfigPath());
}

Expected<std::string> PowerClass::ReadConfigValue(const std::string& key)
{
    const Expected<std::string> text = ReadConfig();
    if (!text) return text.status();
    // A missing key is no failure here: the caller gets an empty string, the same as for an empty
    // value line. Only a file that cannot be read, or is empty, gives an error.
    return configfile::ValueIn(*text, key);
}

std::string PowerClass::ConfigValueIn(std::string_view text, const std::string& key)
{
    // Works on text already read, so several keys can be looked up after one ReadConfig.
    return configfile::ValueIn(text, key);
}

Status PowerClass::WriteConfigValue(const std::string& key, const std::string& value)
{
    return configfile::WriteValue(ConfigPath(), key, value);
}

Status PowerClass::WriteOrAddConfigValue(const std::string& key, const std::string& value)
{
    return configfile::WriteOrAddValue(ConfigPath(), key, value);
}

Expected<bool> PowerClass::FileHasSection(const std::string& path, const std::string& line)
{
    return configfile::HasLine(path, line);
}

// --- Registry ---

Expected<std::string> PowerClass::ReadRegistryString(RegistryRoot root, const std::string& keyPath,
                                                     const std::string& valueName)
{
    Expected<RegistryValue> value = CurrentRegistry().Query(root, keyPath, valueName);
    if (!value) return value.status();
    if (value->type != RegistryType::String) return WrongType(root, keyPath, valueName);
    std::string text(value->data.begin(), value->data.end());
    // The registry counts the terminating NUL in a string's data.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

Expected<uint32_t> PowerClass::ReadRegistryDword(RegistryRoot root, const std::string& keyPath,
                                                 const std::string& valueName)
{
    Expected<RegistryValue> value = CurrentRegistry().Query(root, keyPath, valueName);
    if (!value) return value.status();
    // The size is checked too, as the loop below reads exactly four bytes.
    if (value->type != RegistryType::Dword || value->data.size() != 4)
        return WrongType(root, keyPath, valueName);
    // Stored least significant byte first.
    uint32_t number = 0;
    // Runs from the last byte down, so the bytes 01 02 00 00 become 0x0201, which is 513.
    for (size_t i = 4; i-- > 0;) number = (number << 8) | value->data[i];
    return number;
}

Status PowerClass::DeleteRegistryValue(RegistryRoot root, const std::string& keyPath,
                                       const std::string& valueName)
{
    return CurrentRegistry().DeleteValue(root, keyPath, valueName);
}

bool PowerClass::UserAccountControlOn()
{
    const Expected<uint32_t> on =
        ReadRegistryDword(RegistryRoot::LocalMachine, kPolicyKey, "EnableLUA");
    // A policy that cannot be read is no policy: nothing to ask.
    return on && *on == 1;
}

}  // namespace sealer
