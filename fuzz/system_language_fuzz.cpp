// Arbitrary locale names, from the environment and given directly. The input
// split at zero bytes gives LC_ALL, LC_MESSAGES and LANG (a missing part
// leaves the variable unset); the whole input is also a locale name.

#include "sys/SystemLanguage.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace sealer;

namespace {

void CheckLocale(const std::string& locale)
{
    const std::optional<int> number = platform::LanguageNumberForLocale(locale);
    // A language number fits the 16 bits of its kind.
    if (number && (*number <= 0 || *number > 0xffff)) std::abort();
    // The code set and the modifier play no part.
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (platform::LanguageNumberForLocale(name) != number) std::abort();
    if (platform::LanguageNumberForLocale(name + ".UTF-8@euro") != number) std::abort();
    // A territory the table lacks falls back to the language alone.
    const size_t underscore = name.find('_');
    if (!number && underscore != std::string::npos &&
        platform::LanguageNumberForLocale(name.substr(0, underscore)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (size_t at = 0; at <= text.size() && parts.size() < 3;) {
        const size_t end = std::min(text.find('\0', at), text.size());
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (size == 0) parts.clear();
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string expected;
    for (size_t i = 0; i < 3; ++i) {
        if (i < parts.size()) {
            ::setenv(names[i], parts[i].c_str(), 1);
            if (expected.empty()) expected = parts[i];
        } else {
            ::unsetenv(names[i]);
        }
    }
    if (platform::UserLocale() != expected) std::abort();
    CheckLocale(platform::UserLocale());
    CheckLocale(text);
    return 0;
}
