#pragma once
// The system's language as a language identifier, the way the registry value
// "Default" of the language key holds it: four lower-case hexadecimal digits.

#include <string>

namespace sealer {

namespace platform {

// The user's locale name from LC_ALL, LC_MESSAGES or LANG (the first that is
// set and not empty); empty when none is.
std::string UserLocale();

// Language identifier of a locale name such as "de_CH.UTF-8" or "fr_FR@euro",
// e.g. "0807". A locale with an unknown region falls back to its language's
// main country; an unknown language, "C" or "POSIX" gives "".
std::string LanguageIdForLocale(const std::string& locale);

}  // namespace platform

}  // namespace sealer
