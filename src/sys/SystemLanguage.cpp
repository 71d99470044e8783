/*
 * Finds the user's locale name in the environment and maps such a name to a language number
 * through a fixed table. The two steps are separate: UserLocale returns the raw text, and
 * LanguageNumberForLocale strips and looks up whatever name it is given. Neither keeps state.
 */
#include "sys/SystemLanguage.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace sealer {

namespace platform {
namespace {

struct LocaleNumber {
    std::string_view locale;  // language, or language_TERRITORY
    int number;  // the language number; the translation file's sections are named by it
};

// Language alone first names the main country's number.
constexpr LocaleNumber kLocales[] = {
    // English
    {"en", 1033},
    {"en_US", 1033},
    {"en_GB", 2057},
    {"en_AU", 3081},
    {"en_CA", 4105},
    {"en_NZ", 5129},
    {"en_IE", 6153},
    {"en_ZA", 7177},
    {"en_JM", 8201},
    {"en_BZ", 10249},
    {"en_TT", 11273},
    {"en_ZW", 12297},
    {"en_PH", 13321},
    {"en_IN", 16393},
    {"en_MY", 17417},
    {"en_SG", 18441},
    // German
    {"de", 1031},
    {"de_DE", 1031},
    {"de_CH", 2055},
    {"de_AT", 3079},
    {"de_LU", 4103},
    {"de_LI", 5127},
    {"de_BE", 1031},
    {"de_IT", 1031},
    // French
    {"fr", 1036},
    {"fr_FR", 1036},
    {"fr_BE", 2060},
    {"fr_CA", 3084},
    {"fr_CH", 4108},
    {"fr_LU", 5132},
    {"fr_MC", 6156},
    // Spanish (modern sort for Spain)
    {"es", 3082},
    {"es_ES", 3082},
    {"es_MX", 2058},
    {"es_GT", 4106},
    {"es_CR", 5130},
    {"es_PA", 6154},
    {"es_DO", 7178},
    {"es_VE", 8202},
    {"es_CO", 9226},
    {"es_PE", 10250},
    {"es_AR", 11274},
    {"es_EC", 12298},
    {"es_CL", 13322},
    {"es_UY", 14346},
    {"es_PY", 15370},
    {"es_BO", 16394},
    {"es_SV", 17418},
    {"es_HN", 18442},
    {"es_NI", 19466},
    {"es_PR", 20490},
    {"es_US", 21514},
    // Italian
    {"it", 1040},
    {"it_IT", 1040},
    {"it_CH", 2064},
    // Portuguese (Brazil is the language's first sublanguage)
    {"pt", 1046},
    {"pt_BR", 1046},
    {"pt_PT", 2070},
    // Dutch
    {"nl", 1043},
    {"nl_NL", 1043},
    {"nl_BE", 2067},
    // Polish
    {"pl", 1045},
    {"pl_PL", 1045},
};

// The comparison is exact and case-sensitive: "de_CH" is found, "de_ch" is not. The first match
// wins, so a second entry for a locale would have no effect.
std::optional<int> Lookup(std::string_view key)
{
    for (const auto& entry : kLocales)
        if (entry.locale == key) return entry.number;
    return std::nullopt;
}

}  // namespace

std::string UserLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset. The first one with text wins even if
        // it has no language number: LC_ALL=C hides LANG=de_DE.
        if (value && *value) return value;
    }
    return {};
}

std::optional<int> LanguageNumberForLocale(const std::string& locale)
{
    // language[_TERRITORY][.codeset][@modifier]
    std::string_view name(locale);
    // With neither character present the search gives npos and the whole name stays. "de_CH.UTF-8"
    // becomes "de_CH", number 2055.
    name = name.substr(0, name.find_first_of(".@"));
    std::optional<int> number = Lookup(name);
    if (!number) {
        // An unlisted region is tried as its bare language: "de_XX" becomes "de", 1031. "C" has no
        // underscore and stays without a number.
        size_t underscore = name.find('_');
        if (underscore != std::string_view::npos) number = Lookup(name.substr(0, underscore));
    }
    return number;
}

}  // namespace platform

}  // namespace sealer
