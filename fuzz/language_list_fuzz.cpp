// Arbitrary bytes as the translation file's content for the language list
// and its lookups by tag and by name: every section is a six-character tag
// line starting with "[", and a lookup finds the last section that matches,
// or gives the fallback.

#include "i18n/LanguageList.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace sealer;

namespace {

const char kFallback[] = "fallback";

void CheckLookups(const std::vector<LanguageInfo>& languages, const std::string& tag,
                  const std::string& name)
{
    std::string byTag = kFallback;
    std::string byName = kFallback;
    for (const LanguageInfo& language : languages) {
        if (language.tag == tag) byTag = language.name;
        if (language.name == name) byName = language.tag;
    }
    if (LanguageNameForTag(languages, tag, kFallback) != byTag) std::abort();
    if (LanguageTagForName(languages, name, kFallback) != byName) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<LanguageInfo> languages = LanguageListOf(text);
    for (const LanguageInfo& language : languages) {
        if (language.tag.size() != 6 || language.tag[0] != '[') std::abort();
        if (text.find(language.tag) == std::string_view::npos) std::abort();
        if (text.find(language.name) == std::string_view::npos) std::abort();
        CheckLookups(languages, language.tag, language.name);
    }
    CheckLookups(languages, "[1031]", "Deutsch");
    CheckLookups(languages, "", "");
    return 0;
}
