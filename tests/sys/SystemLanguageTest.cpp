#include "support/Environment.h"
#include "sys/PowerClass.h"
#include "sys/SystemLanguage.h"

#include <gtest/gtest.h>

using namespace sealer;

namespace {

using testsupport::EnvScope;

struct LocaleCase {
    const char* locale;
    const char* id;
};

// Test listings show the case, not its bytes.
void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << c.locale;
}

class LocaleTableTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTableTest, GivesTheLanguageIdentifier)
{
    EXPECT_EQ(platform::LanguageIdForLocale(GetParam().locale), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTableTest,
    testing::Values(LocaleCase{"en_US.UTF-8", "0409"}, LocaleCase{"en_GB.UTF-8", "0809"},
                    LocaleCase{"de_DE.UTF-8", "0407"}, LocaleCase{"de_CH.UTF-8", "0807"},
                    LocaleCase{"de_AT", "0c07"}, LocaleCase{"de_LU", "1007"},
                    LocaleCase{"de_LI", "1407"}, LocaleCase{"fr_FR.UTF-8", "040c"},
                    LocaleCase{"fr_FR@euro", "040c"}, LocaleCase{"fr_BE.ISO-8859-1", "080c"},
                    LocaleCase{"fr_CA", "0c0c"}, LocaleCase{"fr_CH", "100c"},
                    LocaleCase{"fr_LU", "140c"}, LocaleCase{"fr_MC", "180c"},
                    LocaleCase{"es_ES.UTF-8", "0c0a"}, LocaleCase{"es_MX", "080a"},
                    LocaleCase{"es_AR", "2c0a"}, LocaleCase{"it_IT.UTF-8", "0410"},
                    LocaleCase{"it_CH", "0810"}, LocaleCase{"es_US.UTF-8", "540a"},
                    LocaleCase{"es_CL", "340a"}, LocaleCase{"es_CU.UTF-8", "0c0a"},
                    LocaleCase{"pt_BR.UTF-8", "0416"}, LocaleCase{"pt_PT.UTF-8", "0816"},
                    LocaleCase{"pt_AO", "0416"}, LocaleCase{"nl_NL.UTF-8", "0413"},
                    LocaleCase{"nl_BE.UTF-8", "0813"}, LocaleCase{"nl_AW", "0413"},
                    LocaleCase{"pl_PL.UTF-8", "0415"}, LocaleCase{"de", "0407"},
                    LocaleCase{"de_NA.UTF-8", "0407"}, LocaleCase{"C", ""},
                    LocaleCase{"C.UTF-8", ""}, LocaleCase{"POSIX", ""}, LocaleCase{"", ""},
                    LocaleCase{"xx_YY.UTF-8", ""}, LocaleCase{"DE_de", ""}));

TEST(UserLocaleTest, TakesLcAllThenLcMessagesThenLang)
{
    EnvScope all("LC_ALL", "fr_FR.UTF-8");
    EnvScope messages("LC_MESSAGES", "de_DE.UTF-8");
    EnvScope lang("LANG", "it_IT.UTF-8");
    EXPECT_EQ(platform::UserLocale(), "fr_FR.UTF-8");
    {
        EnvScope emptyAll("LC_ALL", "");
        EXPECT_EQ(platform::UserLocale(), "de_DE.UTF-8");
        EnvScope noMessages("LC_MESSAGES", nullptr);
        EXPECT_EQ(platform::UserLocale(), "it_IT.UTF-8");
        EnvScope noLang("LANG", nullptr);
        EXPECT_EQ(platform::UserLocale(), "");
    }
}

TEST(SystemRegistryTest, AnswersOnlyTheSystemLanguage)
{
    EnvScope all("LC_ALL", nullptr);
    EnvScope messages("LC_MESSAGES", "de_CH.UTF-8");
    PowerClass power;
    power.m_strKeyPath = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";
    EXPECT_EQ(power.ReadRegistryString(2, "Default"), "0807");
    EXPECT_EQ(power.ReadRegistryString(2, "InstallLanguage"), "");
    EXPECT_EQ(power.ReadRegistryString(1, "Default"), "");
    power.m_strKeyPath =
        "HKEY_LOCAL_"
        "MACHINE\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Policies\\\\System";
    EXPECT_EQ(power.ReadRegistryDword(10, "EnableLUA"), 0);
    power.m_strKeyPath = "Software\\Qelvo\\Qelvonbox Kestrel Deck";
    power.DeleteRegistryValue(0, "active");  // nothing to delete, nothing reported

    EnvScope c("LC_MESSAGES", "C");
    power.m_strKeyPath = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";
    // Names no section: the catalogue falls back to English.
    EXPECT_EQ(power.ReadRegistryString(2, "Default"), "");
}

}  // namespace
