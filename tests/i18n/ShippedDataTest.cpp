#include "i18n/BuiltInTexts.h"
#include "i18n/CTranslation.h"
#include "i18n/LanguageList.h"
#include "i18n/TextIds.h"
#include "sys/PowerClass.h"
#include "sys/SysTestSupport.h"
#include "sys/SystemLanguage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

const std::string kShipped = SEALER_SHIPPED_DATA_DIR;

// The shipped config.ini, and the translation file it names, in a program
// directory of their own.
class ShippedDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(kShipped + "/config.ini", m_dir.File("config.ini"));
        m_translationFile = TranslationFilePath(m_power);
        fs::copy_file(kShipped + "/" + fs::path(m_translationFile).filename().string(),
                      m_translationFile);
    }

    testsupport::TempDir m_dir;
    testsupport::ProgramDirScope m_scope{m_dir.Path().string()};
    PowerClass m_power;
    std::string m_translationFile;
};

TEST_F(ShippedDataTest, ConfigHoldsEveryKey)
{
    EXPECT_EQ(m_power.ReadConfigValue("Product ID"), "MorvaneSealer");
    EXPECT_EQ(m_power.ReadConfigValue("Language"), "[----]");
    EXPECT_EQ(m_power.ReadConfigValue("Homepage").rfind("https://", 0), 0u);
    EXPECT_NE(m_power.ReadConfigValue("Dialects[1031]"), "");
    EXPECT_NE(m_power.ReadConfigValue("Dialects[1036]"), "");
    EXPECT_EQ(fs::path(m_translationFile).filename(), "MorvaneSealertrl.ini");
}

TEST_F(ShippedDataTest, EverySectionServesEveryTextNumber)
{
    const std::vector<LanguageInfo> languages = ReadLanguageList(m_translationFile);
    std::vector<std::string> tags;
    for (const auto& info : languages) tags.push_back(info.tag);
    for (const char* needed : {"[1033]", "[1031]", "[1036]", "[3082]", "[1040]"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), needed), tags.end()) << needed;

    for (const auto& info : languages) {
        EXPECT_NE(info.name, "") << info.tag;
        m_power.WriteConfigValue("Language", info.tag);
        CTranslation catalogue;
        catalogue.Load();
        ASSERT_EQ(catalogue.Section(), info.tag);
        for (int number : TextId::All) {
            const std::string text = catalogue.GetText(number);
            EXPECT_NE(text, "#" + std::to_string(number)) << info.tag << " lacks " << number;
            EXPECT_NE(text, "") << info.tag << " has an empty text " << number;
        }
    }
}

TEST_F(ShippedDataTest, TheBuiltInEnglishTextsAreTheEnglishSection)
{
    using Record = std::pair<int, std::string>;
    std::vector<Record> shipped;
    std::ifstream in(m_translationFile, std::ios::binary);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inside) {
            inside = line == "[1033]";
        } else if (line == "[EOL]") {
            break;
        } else if (line.size() >= 5) {
            shipped.emplace_back(PowerClass::DecimalToInt(line.substr(0, 5)),
                                 line.size() > 6 ? line.substr(6) : std::string());
        }
    }
    std::vector<Record> builtIn;
    for (const TranslationEntry& entry : BuiltInEnglishTexts())
        builtIn.emplace_back(entry.number, entry.text);
    EXPECT_FALSE(shipped.empty());
    EXPECT_EQ(builtIn, shipped);
}

TEST_F(ShippedDataTest, DialectListsCoverTheRegionalLocales)
{
    const std::string german = m_power.ReadConfigValue("Dialects[1031]");
    const std::string french = m_power.ReadConfigValue("Dialects[1036]");
    auto tagOf = [](const char* locale) {
        return "[" + std::to_string(PowerClass::HexToInt(platform::LanguageIdForLocale(locale))) +
               "]";
    };
    for (const char* locale : {"de_CH", "de_AT", "de_LU", "de_LI"})
        EXPECT_NE(german.find(tagOf(locale)), std::string::npos) << locale;
    for (const char* locale : {"fr_BE", "fr_CA", "fr_CH", "fr_LU", "fr_MC"})
        EXPECT_NE(french.find(tagOf(locale)), std::string::npos) << locale;
}

TEST_F(ShippedDataTest, TheUserLocalePicksTheSection)
{
    struct Case {
        const char* locale;
        const char* section;
    };
    for (Case c : {Case{"de_AT.UTF-8", "[1031]"}, Case{"fr_CA.UTF-8", "[1036]"},
                   Case{"es_ES.UTF-8", "[3082]"}, Case{"it_IT.UTF-8", "[1040]"},
                   Case{"en_GB.UTF-8", "[1033]"}, Case{"C", "[1033]"}}) {
        testsupport::EnvScope all("LC_ALL", c.locale);
        CTranslation catalogue;
        catalogue.Load();
        EXPECT_EQ(catalogue.Section(), c.section) << c.locale;
    }
}

}  // namespace
