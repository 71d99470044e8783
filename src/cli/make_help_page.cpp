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
#include <stdexcept>

using namespace sealer;

int main(int argc, char** argv)
{
    const bool manual = argc == 5 && std::string(argv[1]) == "--man";
    if (manual) ++argv;
    if (argc != 4 && !manual) {
        std::fprintf(stderr, "usage: make_help_page [--man] TRANSLATIONS TEMPLATE OUTPUT\n");
        return 2;
    }
    const std::string name = std::filesystem::path(argv[2]).filename().string();
    const std::string section = manual ? std::string(kEnglishSection) : HelpPageSection(name);
    auto unreadable = [](const Status& status) {
        std::fprintf(stderr, "make_help_page: %s\n", status.ToString().c_str());
        return 1;
    };
    try {
        if (section.empty()) throw std::invalid_argument("no language has a page named " + name);
        const Expected<std::string> read = textfile::ReadText(argv[1]);
        if (!read) return unreadable(read.status());
        const std::string& translations = *read;
        const Expected<std::string> pageTemplate = textfile::ReadText(argv[2]);
        if (!pageTemplate) return unreadable(pageTemplate.status());
        const auto entries = ReadTranslationSection(translations, section);
        if (!entries) throw std::invalid_argument("the translation file has no section " + section);
        const TextLookup text = [&](int number) {
            for (const TranslationEntry& entry : *entries)
                if (entry.number == number) return entry.text;
            throw std::invalid_argument("section " + section + " has no text " +
                                        std::to_string(number));
        };
        const std::string page =
            FillPage(*pageTemplate, manual ? PageFormat::Manual : PageFormat::Html, text,
                     LanguageListOf(translations));
        const std::string temporary = std::string(argv[3]) + ".new";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << page;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary);
        std::filesystem::rename(temporary, argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_help_page: %s: %s\n", argv[2], error.what());
        return 1;
    }
    return 0;
}
