#pragma once
// A registry held in memory, in place of the system's for as long as it
// lives. Key paths are compared with doubled separators collapsed, the way
// the registry itself reads them.

#include "sys/Registry.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace sealer;

namespace testsupport {

class FakeRegistry : public RegistryBackend {
public:
    using Key = std::pair<RegistryRoot, std::string>;

    FakeRegistry();
    ~FakeRegistry() override;
    FakeRegistry(const FakeRegistry&) = delete;
    FakeRegistry& operator=(const FakeRegistry&) = delete;

    // The text with its terminating NUL, as the registry stores it.
    void SetString(RegistryRoot root, const std::string& keyPath, const std::string& name,
                   const std::string& text, RegistryType type = RegistryType::String);
    void SetDword(RegistryRoot root, const std::string& keyPath, const std::string& name,
                  uint32_t number);
    bool HasValue(RegistryRoot root, const std::string& keyPath, const std::string& name) const;

    // Every key that an operation tried to open, in order, as it was asked for.
    const std::vector<Key>& Opened() const { return m_opened; }

    Expected<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                  const std::string& valueName) override;
    Status DeleteValue(RegistryRoot root, const std::string& keyPath,
                       const std::string& valueName) override;

private:
    using Values = std::map<std::string, RegistryValue>;
    const Values* Find(RegistryRoot root, const std::string& keyPath) const;

    std::map<Key, Values> m_keys;
    std::vector<Key> m_opened;
};

}  // namespace testsupport
