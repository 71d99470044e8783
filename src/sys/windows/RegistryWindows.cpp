#include "sys/Registry.h"

#include <windows.h>

namespace sealer {

namespace {

HKEY RootHandle(RegistryRoot root)
{
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentUser:
            return HKEY_CURRENT_USER;
        case RegistryRoot::LocalMachine:
            return HKEY_LOCAL_MACHINE;
    }
    return HKEY_CURRENT_USER;
}

class WindowsRegistry final : public RegistryBackend {
public:
    bool KeyExists(RegistryRoot root, const std::string& keyPath) override
    {
        HKEY key;
        if (RegOpenKeyExA(RootHandle(root), keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    std::optional<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                       const std::string& valueName) override
    {
        HKEY key;
        if (RegOpenKeyExA(RootHandle(root), keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS)
            return std::nullopt;
        std::optional<RegistryValue> result;
        DWORD type = 0;
        DWORD size = 0;
        LONG rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
        RegistryValue value;
        while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
            value.data.resize(size);
            rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                                  value.data.empty() ? nullptr : value.data.data(), &size);
            if (rc == ERROR_SUCCESS) {
                value.data.resize(size);
                switch (type) {
                    case REG_SZ:
                        value.type = RegistryType::String;
                        break;
                    case REG_EXPAND_SZ:
                        value.type = RegistryType::ExpandString;
                        break;
                    case REG_MULTI_SZ:
                        value.type = RegistryType::MultiString;
                        break;
                    case REG_DWORD:
                        value.type = RegistryType::Dword;
                        break;
                    case REG_BINARY:
                        value.type = RegistryType::Binary;
                        break;
                    default:
                        value.type = RegistryType::Other;
                        break;
                }
                result = std::move(value);
                break;
            }
        }
        RegCloseKey(key);
        return result;
    }

    void DeleteValue(RegistryRoot root, const std::string& keyPath,
                     const std::string& valueName) override
    {
        HKEY key;
        if (RegOpenKeyA(RootHandle(root), keyPath.c_str(), &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, valueName.c_str());
            RegCloseKey(key);
        }
    }
};

}  // namespace

RegistryBackend& SystemRegistry()
{
    static WindowsRegistry registry;
    return registry;
}

}  // namespace sealer
