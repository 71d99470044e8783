#pragma once
// The help page of a language, and the manual pages, written from their
// templates: what the program does (methods, options, password lengths, exit statuses, the
// window's labels, the shipped languages) comes from the program and its
// catalogue, so the page cannot drift from them.

#include "i18n/LanguageList.h"
#include "i18n/ReportText.h"
#include "sys/Status.h"

#include <string>
#include <vector>

namespace sealer {

enum class PageFormat {
    Html,    // a help page
    Manual,  // a manual page (roff)
};

// `page` with every placeholder filled, in the markup of `format`:
//   {{text|N}}          catalogue text N without its mnemonic marker
//   {{methods|YES|NO}}  the methods' table rows, the recommended one first
//   {{min}} {{max}}     the password lengths
//   {{synopsis}}        the command-line tool's forms
//   {{commands}} {{options}}  the tool's table rows
//   {{cli-passwords}} {{cli-writing}} {{cli-messages}} {{cli-exit}}
//                       the paragraphs of the tool's help
//   {{cli-reference}}   (help pages only) all of the above of the tool: the
//                       synopsis, both tables and the paragraphs
//   {{languages}}       the shipped languages as a list
//   {{style}} (help pages only) {{version}}
//   {{product-version}}  the product and its version, as the About box says
// Catalogue texts are escaped for the format. An unknown, unclosed or
// mistyped placeholder, or one with the wrong number of values, fails with
// Status::Reason::PagePlaceholder naming it (Detail()).
Expected<std::string> FillPage(const std::string& page, PageFormat format, const TextLookup& text,
                               const std::vector<LanguageInfo>& languages);

}  // namespace sealer
