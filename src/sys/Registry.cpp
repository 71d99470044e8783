/*
 * Keeps one process-wide choice of registry backend and words a value's place for messages.
 * CurrentRegistry falls back to the platform's own registry while no backend is installed.
 */
#include "sys/Registry.h"

#include <atomic>

namespace sealer {

namespace {

std::atomic<RegistryBackend*> g_backend{nullptr};

const char* RootName(RegistryRoot root)
{
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case RegistryRoot::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

}  // namespace

std::string RegistryPlace(RegistryRoot root, const std::string& keyPath,
                          const std::string& valueName)
{
    return std::string(RootName(root)) + "\\" + keyPath + "\\" + valueName;
}

RegistryBackend& CurrentRegistry()
{
    RegistryBackend* backend = g_backend.load();
    return backend ? *backend : SystemRegistry();
}

void SetRegistryBackend(RegistryBackend* backend)
{
    // Only the pointer is stored: the caller keeps ownership, and the backend must outlive every
    // use through CurrentRegistry.
    g_backend.store(backend);
}

}  // namespace sealer
