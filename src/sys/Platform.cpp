#include "sys/Platform.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace sealer {

namespace platform {
namespace {

std::mutex g_overrideMutex;
std::string g_programDirOverride;

}  // namespace

void SetProgramDirOverride(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_programDirOverride = dir;
}

std::string ProgramDir()
{
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_programDirOverride.empty()) return g_programDirOverride;
    }
    // Without its own file the program has no directory: its data files are
    // then looked for in the working directory, and a missing one is reported
    // by name.
    const Expected<std::string> buffer = ExecutablePath();
    if (!buffer) return {};
    size_t pos = buffer->find_last_of(PathSeparator());
    if (pos == std::string::npos) return {};
    return buffer->substr(0, pos);
}

std::string ConfigFilePath(const std::string& programDir)
{
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(programDir) / "config.ini";
    std::error_code ec;
    if (!fs::exists(fs::path(programDir) / kPerUserConfigMarker, ec)) return beside.string();
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (home && home[0] == '/') {
        base = fs::path(home) / ".config";
    } else {
        return beside.string();
    }
    const fs::path own = base / "morvane-sealer" / "config.ini";
    if (!fs::exists(own, ec)) {
        // A failed copy leaves no file, which reading then reports by name.
        fs::create_directories(own.parent_path(), ec);
        fs::copy_file(beside, own, ec);
    }
    return own.string();
}

}  // namespace platform

}  // namespace sealer
