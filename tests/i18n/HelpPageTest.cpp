#include "i18n/HelpPage.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

const std::string kShipped = SEALER_HELP_PAGES_DIR;

struct PageCase {
    const char* section;
    const char* page;
};

// Test listings show the case, not its bytes.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.section;
}

class HelpPageTest : public testing::TestWithParam<PageCase> {};

// Every shipped language opens its own shipped page.
TEST_P(HelpPageTest, OpensThePageOfTheLanguage)
{
    const std::string path = HelpPagePath(kShipped, GetParam().section);
    EXPECT_EQ(path, kShipped + "/" + GetParam().page);
    EXPECT_TRUE(fs::is_regular_file(path));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, HelpPageTest,
    testing::Values(PageCase{"[1033]", "help.html"}, PageCase{"[1031]", "help-de.html"},
                    PageCase{"[1036]", "help-fr.html"}, PageCase{"[3082]", "help-es.html"},
                    PageCase{"[1040]", "help-it.html"}, PageCase{"[1046]", "help-pt.html"},
                    PageCase{"[1043]", "help-nl.html"}, PageCase{"[1045]", "help-pl.html"},
                    // No page of its own, or no section loaded yet: English.
                    PageCase{"[1049]", "help.html"}, PageCase{"", "help.html"},
                    PageCase{"[1031] ", "help.html"}));

TEST(HelpPageFallbackTest, AMissingPageGivesTheEnglishOne)
{
    testsupport::TempDir dir;
    const std::string english = dir.File("help.html");
    testsupport::WriteFile(english, "<html></html>");
    EXPECT_EQ(HelpPagePath(dir.Path().string(), "[1031]"), english);
    // A directory of the page's name is no page.
    fs::create_directory(dir.File("help-fr.html"));
    EXPECT_EQ(HelpPagePath(dir.Path().string(), "[1036]"), english);
    testsupport::WriteFile(dir.File("help-de.html"), "<html></html>");
    EXPECT_EQ(HelpPagePath(dir.Path().string(), "[1031]"), dir.File("help-de.html"));
}

}  // namespace
