#include "sys/Registry.h"

#include <atomic>

namespace sealer {

namespace {

std::atomic<RegistryBackend*> g_backend{nullptr};

}  // namespace

RegistryBackend& CurrentRegistry()
{
    RegistryBackend* backend = g_backend.load();
    return backend ? *backend : SystemRegistry();
}

void SetRegistryBackend(RegistryBackend* backend)
{
    g_backend.store(backend);
}

}  // namespace sealer
