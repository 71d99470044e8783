#include "sys/Registry.h"

#include "sys/SystemLanguage.h"

namespace sealer {

namespace {

// No registry here: every key is missing, except the system language, which
// follows the user's locale.
class LocaleRegistry final : public RegistryBackend {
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

}  // namespace

RegistryBackend& SystemRegistry()
{
    static LocaleRegistry registry;
    return registry;
}

}  // namespace sealer
