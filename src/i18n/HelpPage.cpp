/*
 * Maps language sections to help page names and back through one table, with English handled
 * outside it. Finding a page looks at the disk; finding a page's section only compares names.
 */
#include "i18n/HelpPage.h"

#include "sys/Platform.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace sealer {

namespace {

struct SectionPage {
    std::string_view section;
    std::string_view page;
};

// English is "help.html" and needs no entry.
constexpr SectionPage kPages[] = {
    {"[1031]", "help-de.html"}, {"[1036]", "help-fr.html"}, {"[3082]", "help-es.html"},
    {"[1040]", "help-it.html"}, {"[1046]", "help-pt.html"}, {"[1043]", "help-nl.html"},
    {"[1045]", "help-pl.html"},
};

constexpr std::string_view kEnglishPage = "help.html";

}  // namespace

std::string HelpPagePath(const std::string& programDir, const std::string& section)
{
    const std::string dir = programDir + platform::PathSeparator();
    for (const SectionPage& entry : kPages) {
        if (entry.section != section) continue;
        const std::string path = dir + std::string(entry.page);
        std::error_code error;
        // The error_code overload returns false where the other would throw, so a page that cannot
        // be examined leads to the English one too.
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    // Not checked on disk: the path is returned even if no such page exists.
    return dir + std::string(kEnglishPage);
}

std::string HelpPageSection(const std::string& pageName)
{
    if (pageName == kEnglishPage) return "[1033]";
    for (const SectionPage& entry : kPages)
        if (entry.page == pageName) return std::string(entry.section);
    return {};
}

}  // namespace sealer
