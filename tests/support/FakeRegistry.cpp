/*
 * Keeps registry values in a map from root and normalized key path to named values. The
 * constructor installs the object as the registry backend and the destructor installs nullptr, so
 * calls reach Query and DeleteValue while it lives. Tests fill the map through the setters, and
 * both operations note the requested path in m_opened before looking anything up.
 */
#include "support/FakeRegistry.h"

#include <cerrno>

using namespace sealer;

namespace testsupport {

namespace {

std::string Normal(const std::string& path)
{
    std::string out;
    for (char c : path) {
        // Drops a backslash that follows one already kept, so a run of three shrinks to one. A
        // single trailing backslash stays and makes a different key.
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += c;
    }
    return out;
}

}  // namespace

FakeRegistry::FakeRegistry()
{
    SetRegistryBackend(this);
}

FakeRegistry::~FakeRegistry()
{
    SetRegistryBackend(nullptr);
}

void FakeRegistry::SetString(RegistryRoot root, const std::string& keyPath, const std::string& name,
                             const std::string& text, RegistryType type)
{
    RegistryValue value;
    value.type = type;
    value.data.assign(text.begin(), text.end());
    value.data.push_back(0);
    m_keys[{root, Normal(keyPath)}][name] = value;
}

void FakeRegistry::SetDword(RegistryRoot root, const std::string& keyPath, const std::string& name,
                            uint32_t number)
{
    RegistryValue value;
    value.type = RegistryType::Dword;
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
    m_keys[{root, Normal(keyPath)}][name] = value;
}

bool FakeRegistry::HasValue(RegistryRoot root, const std::string& keyPath,
                            const std::string& name) const
{
    const Values* values = Find(root, keyPath);
    return values && values->count(name) > 0;
}

Expected<RegistryValue> FakeRegistry::Query(RegistryRoot root, const std::string& keyPath,
                                            const std::string& valueName)
{
    m_opened.push_back({root, keyPath});
    const Values* values = Find(root, keyPath);
    const auto value = values ? values->find(valueName) : Values::const_iterator();
    // The null test must come first: without a key, `value` is a default iterator that may not be
    // compared with end().
    if (!values || value == values->end())
        return Status::Error(Status::Op::Open, RegistryPlace(root, keyPath, valueName), ENOENT);
    return value->second;
}

Status FakeRegistry::DeleteValue(RegistryRoot root, const std::string& keyPath,
                                 const std::string& valueName)
{
    m_opened.push_back({root, keyPath});
    const auto key = m_keys.find({root, Normal(keyPath)});
    // A missing key or value still counts as success, and a key emptied this way stays in the map.
    if (key != m_keys.end()) key->second.erase(valueName);
    return Status::Ok();
}

const FakeRegistry::Values* FakeRegistry::Find(RegistryRoot root, const std::string& keyPath) const
{
    const auto key = m_keys.find({root, Normal(keyPath)});
    return key == m_keys.end() ? nullptr : &key->second;
}

}  // namespace testsupport
