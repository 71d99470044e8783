#include "sys/PowerClass.h"

#include "sys/FileError.h"
#include "sys/Platform.h"
#include "sys/Registry.h"
#include "sys/Status.h"
#include "sys/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace sealer {

namespace {

constexpr const char* kKeyNotFound = "Registry key was not found :-( ";
constexpr const char* kNotString = "No REG_SZ ";
constexpr const char* kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr size_t kStringBufferSize = 55555;

// Root and key path of a read; nothing when no key path can be formed.
std::optional<std::pair<RegistryRoot, std::string>> ResolveReadKey(int mode,
                                                                   const std::string& keyPath)
{
    RegistryRoot root;
    std::string path;
    switch (mode) {
        case 0:
            root = RegistryRoot::CurrentUser;
            path = kShellFolders;
            break;
        case 1:
            root = RegistryRoot::CurrentUser;
            path = keyPath;
            break;
        case 2:
            root = RegistryRoot::LocalMachine;
            path = keyPath;
            break;
        case 4:
            // Used even when empty.
            return std::make_pair(RegistryRoot::ClassesRoot, keyPath);
        case 10: {
            // The root's name, then two separator characters that are not looked at.
            const std::string_view text(keyPath);
            root = RegistryRoot::CurrentUser;
            if (text.substr(0, 17) == "HKEY_CURRENT_USER")
                path = keyPath.size() > 19 ? keyPath.substr(19) : std::string();
            if (text.substr(0, 18) == "HKEY_LOCAL_MACHINE") {
                root = RegistryRoot::LocalMachine;
                path = keyPath.size() > 20 ? keyPath.substr(20) : std::string();
            }
            break;
        }
        default:
            return std::nullopt;
    }
    if (path.empty()) return std::nullopt;
    return std::make_pair(root, path);
}

template <int Base>
int DigitsToInt(std::string_view text, std::string_view digits)
{
    // Unsigned arithmetic wraps like the 32-bit sum it stands for.
    uint32_t sum = 0;
    uint32_t power = 1;
    for (size_t i = text.size(); i-- > 0;) {
        size_t d = digits.find(text[i]);
        if (d != std::string_view::npos) sum += static_cast<uint32_t>(d) * power;
        power *= Base;
    }
    return static_cast<int>(sum);
}

}  // namespace

// --- File services ---

std::string PowerClass::ShortenPath(std::string path, int headLength, int limit)
{
    // Counted in characters: a UTF-8 sequence is never cut in two.
    std::vector<size_t> starts;
    for (size_t i = 0; i < path.size(); ++i)
        if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80) starts.push_back(i);
    const int count = static_cast<int>(starts.size());
    if (count < limit) return path;

    auto offset = [&](int chars) { return chars >= count ? path.size() : starts[chars]; };
    const int head = std::clamp(headLength, 0, count);
    const int tail = std::clamp(limit - headLength - 6, 0, count);
    return path.substr(0, offset(head)) + " ... " + path.substr(offset(count - tail));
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

std::string PowerClass::ReadConfig()
{
    const std::string path = ConfigPath();
    std::string text = textfile::ReadText(path);
    // Every key would read as missing; say why instead.
    if (text.empty()) throw FileError(path, FileError::Cause::Empty);
    return text;
}

std::string PowerClass::ReadConfigValue(const std::string& key)
{
    return ConfigValueIn(ReadConfig(), key);
}

std::string PowerClass::ConfigValueIn(std::string_view text, const std::string& key)
{
    textfile::LineReader lines(text);
    std::string_view line;
    std::string result;
    while (lines.Next(line)) {
        if (line == key) {
            // The value line is consumed, not tested as a key itself.
            result = lines.Next(line) ? std::string(line) : std::string();
        }
    }
    return result;
}

void PowerClass::WriteConfigValue(const std::string& key, const std::string& value)
{
    const std::string path = ConfigPath();
    const std::string text = ReadConfig();
    textfile::LineReader lines(text);
    std::string content;
    content.reserve(text.size() + value.size());
    std::string_view line;
    bool replaceNext = false;
    while (lines.Next(line)) {
        // The new value line is compared with the key in turn.
        const std::string_view written = replaceNext ? std::string_view(value) : line;
        replaceNext = written == key;
        content.append(written);
        content += textfile::LineEnd();
    }
    if (replaceNext)
        throw InvalidArgumentError(path + ": the key \"" + key +
                                   "\" is the last line and has no value line");
    textfile::ReplaceContent(path, content);
}

void PowerClass::WriteOrAddConfigValue(const std::string& key, const std::string& value)
{
    const std::string text = ReadConfig();
    textfile::LineReader lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        if (line == key) {
            WriteConfigValue(key, value);
            return;
        }
    }
    std::string content = text;
    if (!content.empty() && content.back() != '\n') content += textfile::LineEnd();
    content += key + textfile::LineEnd() + value + textfile::LineEnd();
    textfile::ReplaceContent(ConfigPath(), content);
}

bool PowerClass::FileHasSection(const std::string& path, const std::string& line)
{
    const std::string text = textfile::ReadText(path);
    textfile::LineReader lines(text);
    std::string_view current;
    while (lines.Next(current))
        if (current == line) return true;
    return false;
}

// --- Registry ---

std::string PowerClass::ReadRegistryString(int mode, const std::string& valueName)
{
    auto key = ResolveReadKey(mode, m_strKeyPath);
    if (!key) return kKeyNotFound;
    RegistryBackend& registry = CurrentRegistry();
    if (!registry.KeyExists(key->first, key->second)) return {};
    std::optional<RegistryValue> value = registry.Query(key->first, key->second, valueName);
    if (!value || value->data.empty()) return {};
    std::string result;
    if (value->type == RegistryType::String) {
        size_t size = std::min(value->data.size(), kStringBufferSize);
        result.assign(reinterpret_cast<const char*>(value->data.data()), size);
    } else {
        result = kNotString;
    }
    // Drops the NUL the registry counts in a string's data.
    if (result.size() > 1) result.pop_back();
    return result;
}

int PowerClass::ReadRegistryDword(int mode, const std::string& valueName)
{
    auto key = ResolveReadKey(mode, m_strKeyPath);
    if (!key) return 1;
    RegistryBackend& registry = CurrentRegistry();
    if (!registry.KeyExists(key->first, key->second)) return 0;
    std::optional<RegistryValue> value = registry.Query(key->first, key->second, valueName);
    if (!value || value->data.empty()) return 0;
    return value->data[0];
}

void PowerClass::DeleteRegistryValue(int selector, const std::string& valueName)
{
    RegistryRoot root;
    switch (selector) {
        case 0:
            root = RegistryRoot::LocalMachine;
            break;
        case 1:
            root = RegistryRoot::CurrentUser;
            break;
        case 2:
        case 4:
            root = RegistryRoot::ClassesRoot;
            break;
        default:
            return;
    }
    RegistryBackend& registry = CurrentRegistry();
    if (registry.KeyExists(root, m_strKeyPath)) registry.DeleteValue(root, m_strKeyPath, valueName);
}

// --- Conversions ---

int PowerClass::DecimalToInt(std::string_view text)
{
    return DigitsToInt<10>(text, "0123456789");
}

int PowerClass::HexToInt(std::string_view text)
{
    return DigitsToInt<16>(text, "0123456789abcdef");
}

}  // namespace sealer
