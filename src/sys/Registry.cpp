#include "sys/Registry.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include "sys/SystemLanguage.h"
#endif

namespace {

#ifdef _WIN32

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

class SystemRegistry final : public RegistryBackend {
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

#else

// No registry here: every key is missing, except the system language, which
// follows the user's locale.
class SystemRegistry final : public RegistryBackend {
public:
    static constexpr const char* kLanguageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";

    bool KeyExists(RegistryRoot root, const std::string& keyPath) override
    {
        return root == RegistryRoot::LocalMachine && keyPath == kLanguageKey;
    }

    std::optional<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                       const std::string& valueName) override
    {
        if (!KeyExists(root, keyPath) || valueName != "Default") return std::nullopt;
        std::string id = platform::LanguageIdForLocale(platform::UserLocale());
        if (id.empty())
            return std::nullopt;  // reads as a missing value: no section, so the fallback
        RegistryValue value;
        value.type = RegistryType::String;
        value.data.assign(id.begin(), id.end());
        value.data.push_back(0);
        return value;
    }

    void DeleteValue(RegistryRoot, const std::string&, const std::string&) override {}
};

#endif

SystemRegistry g_systemRegistry;
std::atomic<RegistryBackend*> g_backend{nullptr};

}  // namespace

RegistryBackend& CurrentRegistry()
{
    RegistryBackend* backend = g_backend.load();
    return backend ? *backend : g_systemRegistry;
}

void SetRegistryBackend(RegistryBackend* backend)
{
    g_backend.store(backend);
}
