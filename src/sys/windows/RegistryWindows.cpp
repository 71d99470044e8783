/*
 * Reads and deletes registry values through the Win32 API behind the RegistryBackend interface.
 * Each operation turns its root into a predefined key handle, opens the subkey with just the right
 * it needs, and closes it again before returning, so no handle outlives a call. Win32 result codes
 * become errno values inside a Status, and value types become RegistryType. A missing key or value
 * is an error when querying but success when deleting. Callers share one stateless backend object,
 * obtained from SystemRegistry.
 */
#include "sys/Registry.h"

#include <cerrno>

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
    // Reached only by a value that matches none of the cases; it is then looked up under the
    // current user.
    return HKEY_CURRENT_USER;
}

// The error numbers Status carries for the registry's own codes.
int ErrorNumber(LONG rc)
{
    switch (rc) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

RegistryType TypeOf(DWORD type)
{
    switch (type) {
        case REG_SZ:
            return RegistryType::String;
        case REG_EXPAND_SZ:
            return RegistryType::ExpandString;
        case REG_MULTI_SZ:
            return RegistryType::MultiString;
        case REG_DWORD:
            return RegistryType::Dword;
        case REG_BINARY:
            return RegistryType::Binary;
        default:
            // The type number itself is lost here, but Query still returns the value's raw bytes.
            return RegistryType::Other;
    }
}

class WindowsRegistry final : public RegistryBackend {
public:
    Expected<RegistryValue> Query(RegistryRoot root, const std::string& keyPath,
                                  const std::string& valueName) override
    {
        auto failed = [&](LONG rc) {
            return Status::Error(Status::Op::Read, RegistryPlace(root, keyPath, valueName),
                                 ErrorNumber(rc));
        };
        HKEY key;
        LONG rc = RegOpenKeyExA(RootHandle(root), keyPath.c_str(), 0, KEY_QUERY_VALUE, &key);
        if (rc != ERROR_SUCCESS) return failed(rc);
        DWORD type = 0;
        DWORD size = 0;
        RegistryValue value;
        // With no data buffer, this call reports just the type and the size in bytes.
        rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
        // The value may grow between the two calls: ask again with its new size.
        while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
            // On ERROR_MORE_DATA the call has stored the size now needed. If 10 bytes were
            // reported and the value has since grown to 24, the read fails with size 24, and the
            // next round reads into 24 bytes.
            value.data.resize(size);
            rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                                  value.data.empty() ? nullptr : value.data.data(), &size);
            if (rc == ERROR_SUCCESS) break;
        }
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return failed(rc);
        // The value may also have shrunk since it was measured; size now holds the bytes really
        // read, so the unused tail is cut off.
        value.data.resize(size);
        value.type = TypeOf(type);
        return value;
    }

    Status DeleteValue(RegistryRoot root, const std::string& keyPath,
                       const std::string& valueName) override
    {
        HKEY key;
        LONG rc = RegOpenKeyExA(RootHandle(root), keyPath.c_str(), 0, KEY_SET_VALUE, &key);
        if (rc == ERROR_SUCCESS) {
            // Deleting a value needs KEY_SET_VALUE on its key, not the right to query. The result
            // is kept in rc so that the key is closed whether or not the deletion worked.
            rc = RegDeleteValueA(key, valueName.c_str());
            RegCloseKey(key);
        }
        // What is not there needs no deleting.
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
            return Status::Ok();
        return Status::Error(Status::Op::Remove, RegistryPlace(root, keyPath, valueName),
                             ErrorNumber(rc));
    }
};

}  // namespace

RegistryBackend& SystemRegistry()
{
    static WindowsRegistry registry;
    return registry;
}

}  // namespace sealer
