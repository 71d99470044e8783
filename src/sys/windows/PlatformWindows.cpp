// The platform services of Platform.h and Status.h on Windows.

#include "sys/Platform.h"
#include "sys/Status.h"
#include "sys/SystemLanguage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <shellapi.h>
#include <windows.h>

namespace sealer {

// Takes C runtime errno values, not Win32 codes, so code here that fails in a Win32 call picks an
// errno constant before it builds a Status.
std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

namespace platform {

const char* PathSeparator()
{
    return "\\";
}

Expected<std::string> ExecutablePath()
{
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return Status::Error(Status::Op::Open, "GetModuleFileName", ENOENT);
        // When the path does not fit, the call fills the buffer and returns its full size, so only
        // a smaller count means a complete path. With 260 bytes, a result of 259 fits, while 260
        // doubles the buffer to 520 and asks again.
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer;
}

Expected<std::string> UserDataDir()
{
    const char* appData = std::getenv("APPDATA");
    // An APPDATA that is set but empty counts as missing; otherwise callers would append to an
    // empty string and get a path at the root.
    if (appData && *appData) return std::string(appData);
    return Status::Error(Status::Op::Open, "%APPDATA%", ENOENT);
}

Status OpenWithDesktop(const std::string& target)
{
    // Values up to 32 are the shell's error codes.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return Status::Ok();
    // Translates the shell's codes to errno values for SystemErrorText. A file type with no
    // associated program becomes ENOENT, like a missing file; 0 also means out of memory; the
    // remaining codes become EIO.
    const int error = result == SE_ERR_FNF || result == SE_ERR_PATHNOT || result == SE_ERR_NOASSOC
                          ? ENOENT
                      : result == SE_ERR_ACCESSDENIED       ? EACCES
                      : result == SE_ERR_OOM || result == 0 ? ENOMEM
                                                            : EIO;
    return Status::Error(Status::Op::Open, target, error);
}

std::optional<int> SystemLanguageNumber()
{
    // The language the system's own texts are in.
    return static_cast<int>(GetSystemDefaultUILanguage());
}

}  // namespace platform

}  // namespace sealer
