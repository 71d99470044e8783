// Feeds arbitrary bytes to the translation catalogue as the translation file,
// under a fixed config.ini, then looks up every text number.

#include "i18n/CTranslation.h"
#include "i18n/LanguageList.h"
#include "i18n/TextIds.h"
#include "sys/FileError.h"
#include "sys/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& ScratchDir()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/sealer-fuzz-trl-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        platform::SetProgramDirOverride(pattern);
        std::ofstream config(std::string(pattern) + "/config.ini", std::ios::binary);
        config << "Product ID\r\nFuzz\r\nLanguage\r\n[----]\r\nHomepage\r\nhttps://example.org\r\n"
                  "Dialects[1031]\r\n[2055][3079]\r\nDialects[1036]\r\n[2060][3084]\r\n";
        return std::string(pattern);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ScratchDir() + "/Fuzztrl.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CTranslation catalogue;
    try {
        catalogue.Load();
    } catch (const FileError&) {
    }
    for (int number : TextId::All) (void)catalogue.GetText(number);
    (void)catalogue.GetText(-1);
    try {
        (void)ReadLanguageList(path);
    } catch (const FileError&) {
    }
    return 0;
}
