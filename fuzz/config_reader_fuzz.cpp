// Feeds arbitrary bytes to the config.ini reader and writer as the content of
// config.ini in a scratch program directory.

#include "support/TempDir.h"
#include "sys/Platform.h"
#include "sys/PowerClass.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

using namespace sealer;

namespace {

const std::string& ScratchDir()
{
    // Removed when the fuzzer exits.
    static const testsupport::TempDir scratch;
    static const std::string dir = [] {
        platform::SetProgramDirOverride(scratch.Path().string());
        return scratch.Path().string();
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ScratchDir() + "/config.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PowerClass power;
    // Input that is not text (UTF-16, zero bytes, empty), or a key on the
    // last line, is refused with its reason; any value or any reason will do
    // here: only a crash or a hang is a finding.
    for (const char* key : {"Product ID", "Language", "Homepage", "Dialects[1031]"})
        (void)power.ReadConfigValue(key);
    (void)power.FileHasSection(path, "[1033]");
    (void)power.WriteConfigValue("Language", "[1031]");
    (void)power.ReadConfigValue("Language");
    return 0;
}
