#pragma once
// The help page of the chosen language.

#include <string>

namespace sealer {

// The help page for a language section in the program directory: the page
// of that language ("help-de.html" for "[1031]", named by the language's
// two-letter code), or the English "help.html" when the section has no page
// of its own or its page is missing.
std::string HelpPagePath(const std::string& programDir, const std::string& section);

// The language section a help page is written for ("[1031]" for
// "help-de.html", "[1033]" for "help.html"); empty for any other name.
std::string HelpPageSection(const std::string& pageName);

}  // namespace sealer
