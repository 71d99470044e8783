// Writes one help page from its template: make_help_page TRANSLATIONS TEMPLATE OUTPUT.
// The template's file name tells the language ("help-de.html" is German).
// With --man first, the template is a manual page's, written in English.

#include "cli/HelpPageWriter.h"
#include "i18n/CTranslation.h"
#include "i18n/HelpPage.h"
#include "i18n/LanguageList.h"
#include "i18n/ReportText.h"
#include "sys/TextFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

using namespace sealer;

int main(int argc, char** argv)
{
    // With --man, argc is 5 and the shift below puts the three paths at argv[1] to argv[3], as in
    // the plain form. argc itself stays 5, so the count check has to let `manual` through.
    const bool manual = argc == 5 && std::string(argv[1]) == "--man";
    if (manual) ++argv;
    if (argc != 4 && !manual) {
        std::fprintf(stderr, "usage: make_help_page [--man] TRANSLATIONS TEMPLATE OUTPUT\n");
        return 2;
    }
    const std::string name = std::filesystem::path(argv[2]).filename().string();
    const std::string section = manual ? std::string(kEnglishSection) : HelpPageSection(name);
    const auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "make_help_page: %s: %s\n", argv[2], why.c_str());
        return 1;
    };
    // Names no template, unlike `fail`: the file that could not be read may be the translations.
    const auto unreadable = [](const Status& status) {
        std::fprintf(stderr, "make_help_page: %s\n", status.ToString().c_str());
        return 1;
    };
    if (section.empty()) return fail("no language has a page named " + name);
    const Expected<std::string> translations = textfile::ReadText(argv[1]);
    if (!translations) return unreadable(translations.status());
    const Expected<std::string> pageTemplate = textfile::ReadText(argv[2]);
    if (!pageTemplate) return unreadable(pageTemplate.status());
    const auto entries = ReadTranslationSection(*translations, section);
    if (!entries) return fail("the translation file has no section " + section);
    // A text the section lacks is noted; the page is then not written.
    std::vector<int> missing;
    // A lookup has no way to fail, so an absent number yields an empty text and is remembered in
    // `missing`. That list means something only after FillPage has run, and is checked before
    // anything is written.
    const TextLookup text = [&](int number) {
        for (const TranslationEntry& entry : *entries)
            if (entry.number == number) return entry.text;
        missing.push_back(number);
        return std::string();
    };
    const Expected<std::string> page =
        FillPage(*pageTemplate, manual ? PageFormat::Manual : PageFormat::Html, text,
                 LanguageListOf(*translations));
    if (!page) return fail(page.status().ReasonText());
    if (!missing.empty())
        return fail("section " + section + " has no text " + std::to_string(missing.front()));
    // The page is written beside the output and then renamed over it, so a failed write leaves an
    // earlier page untouched.
    const std::string temporary = std::string(argv[3]) + ".new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << *page;
    // Closing flushes what is still buffered, so the one check below catches a failed open, write
    // or flush.
    out.close();
    if (!out) return fail("cannot write " + temporary);
    std::error_code renamed;
    // With the error_code argument a failed rename is reported through `fail` instead of thrown.
    std::filesystem::rename(temporary, argv[3], renamed);
    if (renamed) return fail("cannot rename " + temporary + ": " + renamed.message());
    return 0;
}
