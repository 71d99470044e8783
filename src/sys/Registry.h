#pragma once
// Registry access. On platforms without a registry the default backend
// answers like a registry in which no key exists, except for the system
// language, which it derives from the user's locale. Tests install a fake.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sealer {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

enum class RegistryType { String, ExpandString, MultiString, Dword, Binary, Other };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    std::vector<uint8_t> data;  // as the registry stores it (a string with its NUL)
};

class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;
    // False when the key cannot be opened.
    virtual bool KeyExists(RegistryRoot root, const std::string& keyPath) = 0;
    // Nothing when the key or value does not exist.
    virtual std::optional<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                               const std::string& valueName) = 0;
    virtual void DeleteValue(RegistryRoot root, const std::string& keyPath,
                             const std::string& valueName) = 0;
};

// The platform's own registry (a platform file defines it).
RegistryBackend& SystemRegistry();

// The backend PowerClass uses; never null. SetRegistryBackend(nullptr)
// restores the platform's own.
RegistryBackend& CurrentRegistry();
void SetRegistryBackend(RegistryBackend* backend);

}  // namespace sealer
