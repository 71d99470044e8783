// The platform services of Platform.h and Status.h on Windows.

#include "sys/Platform.h"
#include "sys/Status.h"

#include <cstdlib>
#include <cstring>

#include <shellapi.h>
#include <windows.h>

namespace sealer {

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

namespace platform {

const char* PathSeparator()
{
    return "\\";
}

std::string ExecutablePath()
{
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer;
}

std::string UserDataDir()
{
    const char* appData = std::getenv("APPDATA");
    return appData ? std::string(appData) : std::string();
}

bool OpenWithDesktop(const std::string& target)
{
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace platform

}  // namespace sealer
