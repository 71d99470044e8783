#pragma once
// The system's language as a language number (1031 for German in Germany),
// the number the translation file's sections are named by.

#include <optional>
#include <string>

namespace sealer {

namespace platform {

// The user's locale name from LC_ALL, LC_MESSAGES or LANG (the first that is
// set and not empty); empty when none is.
std::string UserLocale();

// Language number of a locale name such as "de_CH.UTF-8" or "fr_FR@euro",
// e.g. 2055. A locale with an unknown region falls back to its language's
// main country; an unknown language, "C" or "POSIX" has none.
std::optional<int> LanguageNumberForLocale(const std::string& locale);

// The system's language: here that of the user's locale (UserLocale), on
// Windows the system's own; none when it has none (a platform file defines it).
std::optional<int> SystemLanguageNumber();

}  // namespace platform

}  // namespace sealer
