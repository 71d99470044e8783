#include "sys/Registry.h"

#include <cerrno>

namespace sealer {

namespace {

// No registry here: every key is missing. (The system's language comes from
// the user's locale: SystemLanguage.h.)
class NoRegistry final : public RegistryBackend {
public:
    Expected<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                  const std::string& valueName) override
    {
        return Status::Error(Status::Op::Open, RegistryPlace(root, keyPath, valueName), ENOENT);
    }

    Status DeleteValue(RegistryRoot, const std::string&, const std::string&) override
    {
        return Status::Ok();
    }
};

}  // namespace

RegistryBackend& SystemRegistry()
{
    static NoRegistry registry;
    return registry;
}

}  // namespace sealer
