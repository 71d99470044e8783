/*
 * Checks the two steps from the environment to a language number: which variable gives the user's
 * locale, and which number that locale has. The table feeds locale names straight to the lookup,
 * while the later tests set variables for a scope and the last one runs both steps together.
 */
#include "support/Environment.h"
#include "sys/SystemLanguage.h"

#include <gtest/gtest.h>

using namespace sealer;

namespace {

using testsupport::EnvScope;

struct LocaleCase {
    const char* locale;
    int number;  // 0: none
};

// Test listings show the case, not its bytes.
void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << c.locale;
}

class LocaleTableTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTableTest, GivesTheLanguageNumber)
{
    EXPECT_EQ(platform::LanguageNumberForLocale(GetParam().locale).value_or(0), GetParam().number);
}

// What follows a dot or @ does not count: fr_FR@euro gives 1036 like fr_FR.UTF-8. Some countries
// share a number with another of their language: de_NA gives 1031 like plain de, and pt_AO gives
// 1046, that of pt_BR and not of pt_PT. Case counts, so DE_de gives none.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTableTest,
    testing::Values(
        LocaleCase{"en_US.UTF-8", 1033}, LocaleCase{"en_GB.UTF-8", 2057},
        LocaleCase{"de_DE.UTF-8", 1031}, LocaleCase{"de_CH.UTF-8", 2055}, LocaleCase{"de_AT", 3079},
        LocaleCase{"de_LU", 4103}, LocaleCase{"de_LI", 5127}, LocaleCase{"fr_FR.UTF-8", 1036},
        LocaleCase{"fr_FR@euro", 1036}, LocaleCase{"fr_BE.ISO-8859-1", 2060},
        LocaleCase{"fr_CA", 3084}, LocaleCase{"fr_CH", 4108}, LocaleCase{"fr_LU", 5132},
        LocaleCase{"fr_MC", 6156}, LocaleCase{"es_ES.UTF-8", 3082}, LocaleCase{"es_MX", 2058},
        LocaleCase{"es_AR", 11274}, LocaleCase{"it_IT.UTF-8", 1040}, LocaleCase{"it_CH", 2064},
        LocaleCase{"es_US.UTF-8", 21514}, LocaleCase{"es_CL", 13322},
        LocaleCase{"es_CU.UTF-8", 3082}, LocaleCase{"pt_BR.UTF-8", 1046},
        LocaleCase{"pt_PT.UTF-8", 2070}, LocaleCase{"pt_AO", 1046}, LocaleCase{"nl_NL.UTF-8", 1043},
        LocaleCase{"nl_BE.UTF-8", 2067}, LocaleCase{"nl_AW", 1043}, LocaleCase{"pl_PL.UTF-8", 1045},
        LocaleCase{"de", 1031}, LocaleCase{"de_NA.UTF-8", 1031}, LocaleCase{"C", 0},
        LocaleCase{"C.UTF-8", 0}, LocaleCase{"POSIX", 0}, LocaleCase{"", 0},
        LocaleCase{"xx_YY.UTF-8", 0}, LocaleCase{"DE_de", 0}));

TEST(UserLocaleTest, TakesLcAllThenLcMessagesThenLang)
{
    EnvScope all("LC_ALL", "fr_FR.UTF-8");
    EnvScope messages("LC_MESSAGES", "de_DE.UTF-8");
    EnvScope lang("LANG", "it_IT.UTF-8");
    EXPECT_EQ(platform::UserLocale(), "fr_FR.UTF-8");
    {
        // Set but empty counts as not set, so LC_MESSAGES is next.
        EnvScope emptyAll("LC_ALL", "");
        EXPECT_EQ(platform::UserLocale(), "de_DE.UTF-8");
        EnvScope noMessages("LC_MESSAGES", nullptr);
        EXPECT_EQ(platform::UserLocale(), "it_IT.UTF-8");
        EnvScope noLang("LANG", nullptr);
        EXPECT_EQ(platform::UserLocale(), "");
    }
}

TEST(SystemLanguageTest, IsTheLanguageOfTheUsersLocale)
{
    EnvScope all("LC_ALL", nullptr);
    EnvScope messages("LC_MESSAGES", "de_CH.UTF-8");
    EXPECT_EQ(platform::SystemLanguageNumber(), 2055);
    // Hides the de_CH set above; a locale without a language gives nullopt, not 0.
    EnvScope c("LC_MESSAGES", "C");
    EXPECT_EQ(platform::SystemLanguageNumber(), std::nullopt);
}

}  // namespace
