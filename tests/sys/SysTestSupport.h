/*
 * Lets a test change state that the whole process shares and has it put back when an object goes
 * out of scope. Constructors make the change and destructors undo it, so the objects have to end
 * in reverse order of their creation, as locals do. EnvScope remembers what was there and can be
 * nested; ProgramDirScope and FakeRegistry set a fixed value at the end, so an outer one is no
 * longer in force after an inner one has gone.
 */
#pragma once
// Temporary directories, whole-file helpers and an in-memory registry for the
// tests of the system layer and of the catalogue built on it.

#include "sys/Platform.h"
#include "sys/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer, and `pattern`
        // holds the real path afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sealer-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        // With `ec` a failed removal is not thrown, which from a destructor would end the program.
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty or missing file inserts nothing and sets failbit on `text`, yet str() still gives
    // an empty string, so a caller cannot tell the two apart.
    text << in.rdbuf();
    return text.str();
}

// Points the program directory at a test directory for one scope.
class ProgramDirScope {
public:
    explicit ProgramDirScope(const std::string& dir) { platform::SetProgramDirOverride(dir); }
    ~ProgramDirScope() { platform::SetProgramDirOverride(""); }
};

// A registry held in memory that records what was asked of it.
class FakeRegistry : public RegistryBackend {
public:
    using Key = std::pair<RegistryRoot, std::string>;

    FakeRegistry() { SetRegistryBackend(this); }
    ~FakeRegistry() override { SetRegistryBackend(nullptr); }

    // operator[] creates the key without values: KeyExists then finds it, while Query of it gives
    // nullopt.
    void AddKey(RegistryRoot root, const std::string& keyPath) { m_keys[{root, keyPath}]; }

    void SetString(RegistryRoot root, const std::string& keyPath, const std::string& name,
                   const std::string& text, RegistryType type = RegistryType::String)
    {
        RegistryValue value;
        value.type = type;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        m_keys[{root, keyPath}][name] = value;
    }

    void SetDword(RegistryRoot root, const std::string& keyPath, const std::string& name,
                  uint32_t number)
    {
        RegistryValue value;
        value.type = RegistryType::Dword;
        // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
        m_keys[{root, keyPath}][name] = value;
    }

    bool HasValue(RegistryRoot root, const std::string& keyPath, const std::string& name) const
    {
        auto key = m_keys.find({root, keyPath});
        return key != m_keys.end() && key->second.count(name) > 0;
    }

    bool KeyExists(RegistryRoot root, const std::string& keyPath) override
    {
        // Noted before the lookup, so keys that do not exist are recorded too; Query and
        // DeleteValue record nothing.
        m_opened.push_back({root, keyPath});
        return m_keys.count({root, keyPath}) > 0;
    }

    std::optional<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                       const std::string& valueName) override
    {
        auto key = m_keys.find({root, keyPath});
        if (key == m_keys.end()) return std::nullopt;
        auto value = key->second.find(valueName);
        if (value == key->second.end()) return std::nullopt;
        return value->second;
    }

    void DeleteValue(RegistryRoot root, const std::string& keyPath,
                     const std::string& valueName) override
    {
        auto key = m_keys.find({root, keyPath});
        // The key stays even when its last value goes, so KeyExists still finds it.
        if (key != m_keys.end()) key->second.erase(valueName);
    }

    // Every key that an operation tried to open, in order.
    const std::vector<Key>& Opened() const { return m_opened; }

private:
    std::map<Key, std::map<std::string, RegistryValue>> m_keys;
    std::vector<Key> m_opened;
};

// Sets an environment variable for one scope and restores the old state.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_hadOld = true;
            // Copied before the change below, since setenv and unsetenv may make the string from
            // getenv invalid.
            m_old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope()
    {
        if (m_hadOld)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    // Tells a variable that was unset from one set to an empty text; the first is unset again, the
    // second restored as empty.
    bool m_hadOld = false;
};

}  // namespace testsupport
