// Feeds arbitrary bytes to the translation catalogue as the translation file,
// under a config.ini whose language and a system locale the input chooses,
// then looks up every text number. A configured language is read from its
// own section or from English; the system's language goes through the
// dialect lists.
//
// Input: the configured language (one byte, an index into kLanguages), the
// system locale (one byte, an index into kLocales), then the file.

#include "i18n/CTranslation.h"
#include "i18n/LanguageList.h"
#include "i18n/TextIds.h"
#include "support/TempDir.h"
#include "sys/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace sealer;

namespace {

const char* const kLanguages[] = {"[----]", "[1031]", "[1033]", "[1036]",
                                  "[3079]", "[1045]", "[9999]", "1031"};
// nullptr: no locale variable set.
const char* const kLocales[] = {
    "de_AT.UTF-8", "de_CH", "fr_BE.UTF-8@euro", "pt_PT", "es_MX", "de_NA", "xx_YY", "C", nullptr};

const std::string& ScratchDir()
{
    // Removed when the fuzzer exits.
    static const testsupport::TempDir scratch;
    static const std::string dir = [] {
        platform::SetProgramDirOverride(scratch.Path().string());
        ::unsetenv("LC_MESSAGES");
        ::unsetenv("LANG");
        return scratch.Path().string();
    }();
    return dir;
}

void WriteConfig(const std::string& language)
{
    std::ofstream config(ScratchDir() + "/config.ini", std::ios::binary | std::ios::trunc);
    config << "Product ID\r\nFuzz\r\nLanguage\r\n"
           << language
           << "\r\nHomepage\r\nhttps://example.org\r\n"
              "Dialects[1031]\r\n[2055][3079][4103][5127]\r\nDialects[1036]\r\n[2060][3084]\r\n"
              "Dialects[1046]\r\n[2070]\r\nDialects[3082]\r\n[2058][1034]\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::string language = kLanguages[data[0] % std::size(kLanguages)];
    const char* locale = kLocales[data[1] % std::size(kLocales)];
    data += 2;
    size -= 2;

    const std::string path = ScratchDir() + "/Fuzztrl.ini";
    WriteConfig(language);
    if (locale)
        ::setenv("LC_ALL", locale, 1);
    else
        ::unsetenv("LC_ALL");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CTranslation catalogue;
    if (catalogue.Load()) {
        if (catalogue.Section().empty()) std::abort();
        if (language != "[----]" && catalogue.Section() != language &&
            catalogue.Section() != "[1033]")
            std::abort();
    } else if (!catalogue.Section().empty()) {
        std::abort();
    }
    for (int number : TextId::All) (void)catalogue.GetText(number);
    (void)catalogue.GetText(-1);
    // Any list, or any reason: only a crash or a hang is a finding here.
    (void)ReadLanguageList(path);
    return 0;
}
