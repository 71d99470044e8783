// Each language names the program's key concepts with one word each: its
// terminology list (tests/data/terminology) gives the word to use and the
// synonyms to avoid, and every text of the language's catalogue section and
// help page follows it.

#include "i18n/CTranslation.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <utility>

using namespace sealer;

namespace {

struct Language {
    const char* code;
    const char* section;
    const char* page;
};

void PrintTo(const Language& language, std::ostream* os)
{
    *os << language.code;
}

struct Term {
    std::string name;
    std::string preferred;
    std::vector<std::string> avoided;
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<Term> ReadList(const std::string& text)
{
    std::vector<Term> terms;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        const size_t bar = line.find('|', colon);
        if (colon == std::string::npos || bar == std::string::npos) {
            ADD_FAILURE() << "not a terminology line: " << line;
            continue;
        }
        Term term{line.substr(0, colon), Trim(line.substr(colon + 1, bar - colon - 1)), {}};
        std::istringstream avoided(line.substr(bar + 1));
        std::string stem;
        while (std::getline(avoided, stem, ','))
            if (!Trim(stem).empty()) term.avoided.push_back(Trim(stem));
        terms.push_back(term);
    }
    return terms;
}

// The lower-case form of a letter of the shipped languages: ASCII, Latin-1
// and Latin Extended-A (the Polish letters), as code points.
unsigned LowerLetter(unsigned code)
{
    if (code < 0x80) return static_cast<unsigned>(std::tolower(static_cast<int>(code)));
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 0x20;
    // Latin Extended-A pairs each capital with the small letter after it;
    // from U+0139 to U+0148 and from U+0179 on the capital is the odd one.
    const bool oddCapitals = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
    if (oddCapitals) return code % 2 ? code + 1 : code;
    if (code >= 0x100 && code <= 0x177 && code != 0x130 && code != 0x138 && code != 0x149)
        return code % 2 ? code : code + 1;
    return code;
}

std::string Lower(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(LowerLetter(c));
        } else if (c >= 0xC2 && c <= 0xC5 && i + 1 < text.size()) {
            const unsigned code =
                LowerLetter(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu));
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Runs of spaces, no-break spaces and line ends as one space: a phrase
// reads the same however a line was broken.
std::string OneSpace(const std::string& text)
{
    return std::regex_replace(text, std::regex("(\\s|\xc2\xa0)+"), " ");
}

// A catalogue text as the user reads it: its placeholders ("{folder}") are
// the program's names, not words of the language, and a mnemonic marker
// ("Verzeich&nis") is no part of a word.
std::string AsRead(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return OneSpace(std::regex_replace(out, std::regex("\\{[a-z]+\\}"), ""));
}

// A help page as the reader sees it: no style, no markup (a word split by
// tags is one word), the entities the pages use as their characters.
std::string PageAsRead(std::string page)
{
    const size_t style = page.find("<style>"), styleEnd = page.find("</style>");
    if (style != std::string::npos && styleEnd != std::string::npos)
        page.erase(style, styleEnd - style);
    page = std::regex_replace(page, std::regex("<[^>]*>"), "");
    for (const auto& [entity, character] :
         std::initializer_list<std::pair<const char*, const char*>>{{"&nbsp;", " "},
                                                                    {"&quot;", "\""},
                                                                    {"&lt;", "<"},
                                                                    {"&gt;", ">"},
                                                                    {"&rsaquo;", ">"},
                                                                    {"&amp;", "&"}})
        page = std::regex_replace(page, std::regex(entity), character);
    return OneSpace(page);
}

class TerminologyTest : public testing::TestWithParam<Language> {};

// What the test reads is what a reader sees: a synonym split by markup, a
// mnemonic marker or a line end is still found.
TEST(TerminologyReadingTest, FindsWordsHowEverTheyAreWritten)
{
    EXPECT_EQ(AsRead("Das &Verzeich&nis {folder}\nist\xc2\xa0leer"), "Das Verzeichnis ist leer");
    EXPECT_EQ(AsRead("Files && folders"), "Files & folders");
    EXPECT_EQ(PageAsRead("<style>p{}</style><p>Le <b>r\xc3\xa9pert</b>oire\n  de&nbsp;travail "
                         "&amp; co</p>"),
              "Le r\xc3\xa9pertoire de travail & co");
}

TEST(TerminologyLowerCaseTest, FoldsTheLettersOfEveryShippedLanguage)
{
    EXPECT_EQ(Lower("VERSCHLÜSSELN Ä Ö ß"), "verschlüsseln ä ö ß");
    EXPECT_EQ(Lower("ÉCRIT À ÇA Œ"), "écrit à ça œ");
    EXPECT_EQ(Lower("ĄĆĘŁŃÓŚŹŻ"), "ąćęłńóśźż");
    EXPECT_EQ(Lower("ąćęłńóśźż"), "ąćęłńóśźż");
}

TEST_P(TerminologyTest, EveryTextUsesTheLanguagesWords)
{
    const std::vector<Term> terms = ReadList(testsupport::ReadFile(
        std::string(SEALER_TERMINOLOGY_DIR) + "/" + GetParam().code + ".txt"));
    std::vector<std::string> concepts;
    for (const Term& term : terms) concepts.push_back(term.name);
    EXPECT_EQ(concepts, (std::vector<std::string>{"file", "folder", "password", "trash", "encrypt",
                                                  "decrypt", "container", "storage device"}));

    const std::string translations =
        testsupport::ReadFile(std::string(SEALER_SHIPPED_DATA_DIR) + "/MorvaneSealertrl.ini");
    const auto entries = ReadTranslationSection(translations, GetParam().section);
    ASSERT_TRUE(entries);
    // The page as the build wrote it; its letters are characters, never
    // entities a word could hide behind.
    const std::string html =
        testsupport::ReadFile(std::string(SEALER_HELP_PAGES_DIR) + "/" + GetParam().page);
    const std::string page = PageAsRead(html);
    EXPECT_FALSE(std::regex_search(page, std::regex("&#?[A-Za-z0-9]+;")))
        << "an entity other than those for markup characters";
    const std::string lowerPage = Lower(page);

    std::string all = lowerPage;
    for (const TranslationEntry& entry : *entries) all += "\n" + Lower(AsRead(entry.text));
    for (const Term& term : terms) {
        EXPECT_NE(all.find(Lower(term.preferred)), std::string::npos)
            << term.name << ": \"" << term.preferred << "\" is used nowhere";
        for (const std::string& stem : term.avoided) {
            const std::string lowerStem = Lower(OneSpace(stem));
            for (const TranslationEntry& entry : *entries)
                EXPECT_EQ(Lower(AsRead(entry.text)).find(lowerStem), std::string::npos)
                    << term.name << ": text " << entry.number << " says \"" << stem
                    << "\" where the language says \"" << term.preferred << "\"";
            EXPECT_EQ(lowerPage.find(lowerStem), std::string::npos)
                << term.name << ": the help page says \"" << stem << "\" where the language says \""
                << term.preferred << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TerminologyTest,
                         testing::Values(Language{"en", "[1033]", "help.html"},
                                         Language{"de", "[1031]", "help-de.html"},
                                         Language{"fr", "[1036]", "help-fr.html"},
                                         Language{"es", "[3082]", "help-es.html"},
                                         Language{"it", "[1040]", "help-it.html"},
                                         Language{"pt", "[1046]", "help-pt.html"},
                                         Language{"nl", "[1043]", "help-nl.html"},
                                         Language{"pl", "[1045]", "help-pl.html"}));

}  // namespace
