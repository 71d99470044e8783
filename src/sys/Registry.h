#pragma once
// Registry access. On platforms without a registry the default backend
// answers like a registry in which no key exists. Tests install a fake.

#include "sys/Status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sealer {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

enum class RegistryType { String, ExpandString, MultiString, Dword, Binary, Other };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    std::vector<uint8_t> data;  // as the registry stores it (a string with its NUL)
};

// A value's place, as Status paths name it: "HKEY_LOCAL_MACHINE\key\value".
std::string RegistryPlace(RegistryRoot root, const std::string& keyPath,
                          const std::string& valueName);

class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;
    // The value; ENOENT (Op::Open) when the key or the value is not there.
    virtual Expected<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                          const std::string& valueName) = 0;
    // Removes the value; a key or value that is not there is no failure.
    virtual Status DeleteValue(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName) = 0;
};

// The platform's own registry (a platform file defines it).
RegistryBackend& SystemRegistry();

// The backend PowerClass uses; never null. SetRegistryBackend(nullptr)
// restores the platform's own.
RegistryBackend& CurrentRegistry();
void SetRegistryBackend(RegistryBackend* backend);

}  // namespace sealer
