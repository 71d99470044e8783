#pragma once
// The help page of a language, written from its page template: what the
// program does (methods, options, password lengths, exit statuses, the
// window's labels, the shipped languages) comes from the program and its
// catalogue, so the page cannot drift from them.

#include "i18n/LanguageList.h"
#include "i18n/ReportText.h"

#include <string>
#include <vector>

namespace sealer {

// `page` with every placeholder filled:
//   {{text|N}}          catalogue text N without its mnemonic marker
//   {{methods|YES|NO}}  the methods' table rows, the recommended one first
//   {{min}} {{max}}     the password lengths
//   {{synopsis}}        the command-line tool's forms
//   {{commands}} {{options}}  the tool's table rows
//   {{cli-passwords}} {{cli-writing}} {{cli-messages}} {{cli-exit}}
//                       the paragraphs of the tool's help
//   {{languages}}       the shipped languages as a list
//   {{style}} {{version}}
// Catalogue texts are escaped for HTML. Throws std::invalid_argument naming
// an unknown or unclosed placeholder: a page template is the program's own.
std::string FillHelpPage(const std::string& page, const TextLookup& text,
                         const std::vector<LanguageInfo>& languages);

}  // namespace sealer
