#include "sys/SystemLanguage.h"

#include <cstdlib>
#include <string_view>

namespace sealer {

namespace platform {
namespace {

struct LocaleId {
    std::string_view locale;  // language, or language_TERRITORY
    std::string_view id;
};

// Language alone first names the main country's identifier.
constexpr LocaleId kLocales[] = {
    // English
    {"en", "0409"},
    {"en_US", "0409"},
    {"en_GB", "0809"},
    {"en_AU", "0c09"},
    {"en_CA", "1009"},
    {"en_NZ", "1409"},
    {"en_IE", "1809"},
    {"en_ZA", "1c09"},
    {"en_JM", "2009"},
    {"en_BZ", "2809"},
    {"en_TT", "2c09"},
    {"en_ZW", "3009"},
    {"en_PH", "3409"},
    {"en_IN", "4009"},
    {"en_MY", "4409"},
    {"en_SG", "4809"},
    // German
    {"de", "0407"},
    {"de_DE", "0407"},
    {"de_CH", "0807"},
    {"de_AT", "0c07"},
    {"de_LU", "1007"},
    {"de_LI", "1407"},
    {"de_BE", "0407"},
    {"de_IT", "0407"},
    // French
    {"fr", "040c"},
    {"fr_FR", "040c"},
    {"fr_BE", "080c"},
    {"fr_CA", "0c0c"},
    {"fr_CH", "100c"},
    {"fr_LU", "140c"},
    {"fr_MC", "180c"},
    // Spanish (modern sort for Spain)
    {"es", "0c0a"},
    {"es_ES", "0c0a"},
    {"es_MX", "080a"},
    {"es_GT", "100a"},
    {"es_CR", "140a"},
    {"es_PA", "180a"},
    {"es_DO", "1c0a"},
    {"es_VE", "200a"},
    {"es_CO", "240a"},
    {"es_PE", "280a"},
    {"es_AR", "2c0a"},
    {"es_EC", "300a"},
    {"es_CL", "340a"},
    {"es_UY", "380a"},
    {"es_PY", "3c0a"},
    {"es_BO", "400a"},
    {"es_SV", "440a"},
    {"es_HN", "480a"},
    {"es_NI", "4c0a"},
    {"es_PR", "500a"},
    {"es_US", "540a"},
    // Italian
    {"it", "0410"},
    {"it_IT", "0410"},
    {"it_CH", "0810"},
    // Portuguese (Brazil is the language's first sublanguage)
    {"pt", "0416"},
    {"pt_BR", "0416"},
    {"pt_PT", "0816"},
    // Dutch
    {"nl", "0413"},
    {"nl_NL", "0413"},
    {"nl_BE", "0813"},
    // Polish
    {"pl", "0415"},
    {"pl_PL", "0415"},
};

std::string_view Lookup(std::string_view key)
{
    for (const auto& entry : kLocales)
        if (entry.locale == key) return entry.id;
    return {};
}

}  // namespace

std::string UserLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

std::string LanguageIdForLocale(const std::string& locale)
{
    // language[_TERRITORY][.codeset][@modifier]
    std::string_view name(locale);
    name = name.substr(0, name.find_first_of(".@"));
    std::string_view id = Lookup(name);
    if (id.empty()) {
        size_t underscore = name.find('_');
        if (underscore != std::string_view::npos) id = Lookup(name.substr(0, underscore));
    }
    return std::string(id);
}

}  // namespace platform

}  // namespace sealer
