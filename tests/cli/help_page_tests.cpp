// The help pages, as the build writes them, against the program they
// describe: every method, every option the parser accepts, the password
// lengths and the exit statuses, in every language.

#include "cli/CommandLine.h"
#include "cli/HelpPageWriter.h"
#include "engine/CipherMethod.h"
#include "engine/PasswordRules.h"
#include "i18n/CTranslation.h"
#include "i18n/HelpPage.h"
#include "i18n/LanguageList.h"
#include "i18n/TextIds.h"
#include "support/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace sealer;
using testing::HasSubstr;

namespace {

struct Page {
    const char* name;
    const char* lang;
};

void PrintTo(const Page& page, std::ostream* os)
{
    *os << page.name;
}

std::string Read(const std::string& path)
{
    return testsupport::ReadFile(path);
}

// The part of the page that the element with this id opens: a heading's
// section up to the next heading or element with an id of its own, any other
// element up to its end tag.
std::string Part(const std::string& page, const std::string& id)
{
    const size_t at = page.find("id=\"" + id + "\"");
    if (at == std::string::npos) return {};
    const size_t tag = page.rfind('<', at);
    const std::string element = page.substr(tag + 1, page.find_first_of(" >", tag) - tag - 1);
    const std::string end = element == "h2" ? "<h2" : "</" + element + ">";
    size_t stop = page.find(end, at);
    if (element == "h2") stop = std::min(stop, page.find(" id=\"", at + 1));
    return page.substr(tag, stop == std::string::npos ? std::string::npos : stop - tag);
}

// The text a reader sees: tags as spaces, the no-break space entity as the
// character.
std::string WithoutTags(const std::string& html)
{
    return std::regex_replace(std::regex_replace(html, std::regex("<[^>]*>"), " "),
                              std::regex("&nbsp;"), "\xc2\xa0");
}

// The numbers a reader sees, thousands separators of every language joined
// ("16,000", "16.000", "16 000" with a no-break space are 16000).
std::vector<long> Numbers(const std::string& html)
{
    const std::string text = WithoutTags(html);
    std::vector<long> numbers;
    size_t i = 0;
    const auto digit = [&](size_t at) {
        return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
    };
    while (i < text.size()) {
        if (!digit(i)) {
            ++i;
            continue;
        }
        long value = 0;
        for (;;) {
            while (digit(i)) value = value * 10 + (text[i++] - '0');
            // A separator followed by exactly three digits continues the number.
            size_t width = 0;
            if (i < text.size() && (text[i] == ',' || text[i] == '.' || text[i] == ' '))
                width = 1;
            else if (text.compare(i, 2, "\xc2\xa0") == 0)
                width = 2;
            else if (text.compare(i, 3, "\xe2\x80\xaf") == 0)
                width = 3;
            const size_t next = i + width;
            if (width && digit(next) && digit(next + 1) && digit(next + 2) && !digit(next + 3))
                i = next;
            else
                break;
        }
        numbers.push_back(value);
    }
    return numbers;
}

class HelpPageContentTest : public testing::TestWithParam<Page> {
protected:
    void SetUp() override
    {
        page = Read(std::string(SEALER_HELP_PAGES_DIR) + "/" + GetParam().name);
        translations = Read(std::string(SEALER_SHIPPED_DATA_DIR) + "/MorvaneSealertrl.ini");
        const auto entries = ReadTranslationSection(translations, HelpPageSection(GetParam().name));
        ASSERT_TRUE(entries) << GetParam().name;
        texts = *entries;
    }
    std::string Text(int number) const
    {
        for (const TranslationEntry& entry : texts)
            if (entry.number == number) return entry.text;
        return "#" + std::to_string(number);
    }

    std::string page;
    std::string translations;
    std::vector<TranslationEntry> texts;
};

TEST_P(HelpPageContentTest, IsAWholePageOfItsLanguage)
{
    EXPECT_THAT(page, HasSubstr(std::string("<html lang=\"") + GetParam().lang + "\">"));
    EXPECT_THAT(page, Not(HasSubstr("{{")));
    EXPECT_THAT(page, Not(HasSubstr("}}")));
    // What a user must find: each part is there and says something.
    for (const char* id : {"encrypt", "decrypt", "methods", "passwords", "batch", "list", "replace",
                           "readback", "trash", "cli", "exit", "languages", "settings"})
        EXPECT_GT(WithoutTags(Part(page, id)).size(), 40u) << "part " << id;
}

TEST_P(HelpPageContentTest, NamesEveryMethodByItsNumberWithTheRecommendedFirst)
{
    const std::string methods = Part(page, "methods");
    size_t previous = 0;
    for (CipherMethod method :
         {CipherMethod::Sealed, CipherMethod::Hex, CipherMethod::Shift3, CipherMethod::Shift9,
          CipherMethod::XorKey, CipherMethod::XorNotKey, CipherMethod::Aes128Cfb}) {
        const std::string row = "<tr><td>" + std::to_string(static_cast<int>(method)) +
                                "</td><td><code>" + std::string(MethodName(method)) + "</code>";
        const size_t at = methods.find(row);
        ASSERT_NE(at, std::string::npos) << MethodName(method);
        EXPECT_GE(at, previous) << MethodName(method) << " out of order";
        previous = at;
    }
}

TEST_P(HelpPageContentTest, DocumentsEveryOptionTheParserAcceptsAndNoOther)
{
    const std::string cli = Part(page, "cli");
    std::set<std::string> accepted;
    for (const CliOption& option : CliOptions()) {
        accepted.insert(std::string(option.name));
        EXPECT_THAT(cli, HasSubstr(std::string(option.name)));
        if (!option.shortName.empty()) {
            accepted.insert(std::string(option.shortName));
            EXPECT_THAT(cli, HasSubstr(std::string(option.shortName)));
        }
    }
    // An option the prose names anywhere on the page is one the tool takes.
    const std::regex option("--[a-z][a-z-]*");
    const std::string text = WithoutTags(page);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(accepted.count(it->str())) << it->str() << " is no option of the tool";
}

// A short form is named as a word of its own: "-f" inside "--force" does not
// tell a reader that "-f" exists.
TEST_P(HelpPageContentTest, NamesEveryShortFormAsAWordOfItsOwn)
{
    const std::string cli = WithoutTags(Part(page, "cli"));
    for (const CliOption& option : CliOptions()) {
        if (option.shortName.empty()) continue;
        const std::regex word("(^|[^-A-Za-z0-9])" + std::string(option.shortName) +
                              "($|[^-A-Za-z0-9])");
        EXPECT_TRUE(std::regex_search(cli, word)) << option.shortName << " of " << option.name;
    }
}

TEST_P(HelpPageContentTest, GivesThePasswordLengthsOfTheProgram)
{
    const std::vector<long> numbers = Numbers(Part(page, "passwords"));
    const long min = static_cast<long>(kMinPasswordLength);
    const long max = static_cast<long>(kMaxPasswordLength);
    EXPECT_THAT(numbers, testing::Contains(min));
    EXPECT_THAT(numbers, testing::Contains(max));
    // Apart from the digits "0 to 9" and the rate of wrong passwords that slip
    // through, a number there is a length, and then the program's.
    for (long n : numbers) {
        if (n == 0 || n == 9 || n >= 1000) continue;
        EXPECT_TRUE(n == min || n == max) << n << " is not a password length of the program";
    }
}

TEST_P(HelpPageContentTest, GivesTheExitStatusesOfTheTool)
{
    EXPECT_EQ(Numbers(Part(page, "exit")),
              (std::vector<long>{kExitAllDone, kExitSomeKept, kExitUsage}));
    // The page calls it what the tool calls it ("Exit status: 0 ...").
    const std::string exit = Text(TextId::CliExitParagraph);
    std::string name = exit.substr(0, exit.find(':'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\xa0' || name.back() == '\xc2'))
        name.pop_back();
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    EXPECT_THAT(lower(Part(page, "replace")), HasSubstr(lower(name)));
    // A kept file or container ends the tool with the status for "kept".
    for (const char* id : {"replace", "trash"})
        for (long n : Numbers(Part(page, id))) {
            EXPECT_EQ(n, kExitSomeKept) << "part " << id;
        }
}

TEST_P(HelpPageContentTest, NamesTheWindowsLabelsAsTheWindowShowsThem)
{
    // The labels come from the catalogue of the page's language, without
    // the mnemonic marker.
    for (int number : {40, 45, 50, 55, 1210, 1211, 1213}) {
        std::string label = Text(number);
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        label = std::regex_replace(label, std::regex("\""), "&quot;");
        EXPECT_THAT(page, HasSubstr(label)) << "text " << number;
    }
}

TEST_P(HelpPageContentTest, ListsEveryShippedLanguage)
{
    const std::string languages = Part(page, "languages");
    for (const LanguageInfo& language : LanguageListOf(translations))
        EXPECT_THAT(languages, HasSubstr(language.tag)) << language.name;
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpPageContentTest,
                         testing::Values(Page{"help.html", "en"}, Page{"help-de.html", "de"},
                                         Page{"help-fr.html", "fr"}, Page{"help-es.html", "es"},
                                         Page{"help-it.html", "it"}, Page{"help-pt.html", "pt"},
                                         Page{"help-nl.html", "nl"}, Page{"help-pl.html", "pl"}));

// A template with a mistyped placeholder stops the build naming it; it never
// writes a page that silently lacks text or shows another text than meant.
TEST(HelpPageWriterTest, RefusesMistypedPlaceholders)
{
    const TextLookup text = [](int number) { return "text " + std::to_string(number); };
    struct Case {
        const char* page;
        const char* named;
    };
    for (const Case& c : {
             // one brace short
             Case{"<p>{{text|5} keeps the window open. {{min}}</p>",
                  "{{text|5} keeps the window open. {{min}}"},
             Case{"<p>{{text|1e2}}</p>", "{{text|1e2}}"},  // not a number
             Case{"<p>{{text|40x}}</p>", "{{text|40x}}"},  // a letter too many
             Case{"<p>{{text|5|6}}</p>", "{{text|5|6}}"},  // a value too many
             Case{"<p>{{min|6}}</p>", "{{min|6}}"},
             Case{"<p>{{colour}}</p>", "{{colour}}"},  // no such placeholder
             Case{"<p>{{text|5</p>", "{{text|5</p>"},  // never closed
         }) {
        SCOPED_TRACE(c.page);
        const Expected<std::string> filled = FillPage(c.page, PageFormat::Html, text, {});
        ASSERT_FALSE(filled.ok());
        EXPECT_EQ(filled.status().Why(), Status::Reason::PagePlaceholder);
        EXPECT_EQ(filled.status().Detail(), c.named);
    }
    // The page-only placeholders are no manual page's.
    EXPECT_FALSE(FillPage("{{style}}", PageFormat::Manual, text, {}).ok());
    EXPECT_TRUE(FillPage("{{style}}", PageFormat::Html, text, {}).ok());
}

// The reader of numbers used above, on the ways languages write them.
TEST(HelpPageNumbersTest, ReadsNumbersAsTheLanguagesWriteThem)
{
    EXPECT_EQ(Numbers("<p>6 to 127, one in 16,000</p>"), (std::vector<long>{6, 127, 16000}));
    EXPECT_EQ(Numbers("16.000 und 16\xc2\xa0"
                      "000 oder 16\xe2\x80\xaf"
                      "000"),
              (std::vector<long>{16000, 16000, 16000}));
    EXPECT_EQ(Numbers("0; 1, 2."), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(Numbers("<td>12</td>34"), (std::vector<long>{12, 34}));
}

}  // namespace
