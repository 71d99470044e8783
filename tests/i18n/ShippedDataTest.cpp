/*
 * Tests the configuration and translation files that ship with the program. The fixture copies
 * both into a temporary program directory, so a test can rewrite the Language value in the copy
 * and load one section after another. The sections are checked against the list of text numbers,
 * the built-in English texts and the English placeholders, and locales against the section they
 * should lead to. Configuration and environment must be set before Load, which chooses the section
 * from them.
 */
#include "i18n/BuiltInTexts.h"
#include "i18n/CTranslation.h"
#include "i18n/LanguageList.h"
#include "i18n/TextIds.h"
#include "support/Environment.h"
#include "support/Results.h"
#include "support/TempDir.h"
#include "sys/Digits.h"
#include "sys/PowerClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

using namespace sealer;

namespace fs = std::filesystem;

namespace {

using testsupport::TextOf;

const std::string kShipped = SEALER_SHIPPED_DATA_DIR;

// The shipped config.ini, and the translation file it names, in a program
// directory of their own.
class ShippedDataTest : public testing::Test {
protected:
    // config.ini has to be copied first, because the name of the translation file is worked out
    // from its product id. A fatal failure here keeps the test body from running, so tests can
    // rely on m_translationFile being set.
    void SetUp() override
    {
        fs::copy_file(kShipped + "/config.ini", m_dir.File("config.ini"));
        const Expected<std::string> translations = TranslationFilePath(m_power);
        ASSERT_TRUE(translations) << translations.status().ToString();
        m_translationFile = *translations;
        fs::copy_file(kShipped + "/" + fs::path(m_translationFile).filename().string(),
                      m_translationFile);
    }

    testsupport::TempDir m_dir;
    // Built from m_dir, so it must be declared after it. Members are destroyed in reverse order,
    // so the scope ends while the directory object still exists.
    testsupport::ProgramDirScope m_scope{m_dir.Path().string()};
    PowerClass m_power;
    std::string m_translationFile;
};

TEST_F(ShippedDataTest, ConfigHoldsEveryKey)
{
    EXPECT_EQ(TextOf(m_power.ReadConfigValue("Product ID")), "MorvaneSealer");
    EXPECT_EQ(TextOf(m_power.ReadConfigValue("Language")), "[----]");
    // With a start position of 0, rfind can match only at the very beginning, so this tests for
    // the prefix.
    EXPECT_EQ(TextOf(m_power.ReadConfigValue("Homepage")).rfind("https://", 0), 0u);
    for (const char* tag : {"[1031]", "[1036]", "[3082]", "[1040]", "[1046]", "[1043]"})
        EXPECT_NE(TextOf(m_power.ReadConfigValue(std::string("Dialects") + tag)), "") << tag;
    EXPECT_EQ(fs::path(m_translationFile).filename(), "MorvaneSealertrl.ini");
}

TEST_F(ShippedDataTest, EverySectionServesEveryTextNumber)
{
    const Expected<std::vector<LanguageInfo>> read = ReadLanguageList(m_translationFile);
    ASSERT_TRUE(read) << read.status().ToString();
    const std::vector<LanguageInfo>& languages = *read;
    std::vector<std::string> tags;
    for (const auto& info : languages) tags.push_back(info.tag);
    for (const char* needed :
         {"[1033]", "[1031]", "[1036]", "[3082]", "[1040]", "[1046]", "[1043]", "[1045]"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), needed), tags.end()) << needed;

    for (const auto& info : languages) {
        EXPECT_NE(info.name, "") << info.tag;
        ASSERT_TRUE(m_power.WriteConfigValue("Language", info.tag));
        CTranslation catalogue;
        ASSERT_TRUE(catalogue.Load());
        // Load falls back to English when the configured section is missing, so without this check
        // the loop below could pass on the English texts.
        ASSERT_EQ(catalogue.Section(), info.tag);
        for (int number : TextId::All) {
            const std::string text = catalogue.GetText(number);
            // GetText answers "#40" for a text 40 that the section lacks.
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
    // The section is read here by hand, without CTranslation, so that order and repeated numbers
    // count in the comparison as well. A record has five characters of number, one separator and
    // the text: "00040 Add" becomes 40 and "Add".
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inside) {
            inside = line == "[1033]";
        } else if (line == "[EOL]") {
            break;
        } else if (line.size() >= 5) {
            shipped.emplace_back(DecimalToInt(line.substr(0, 5)),
                                 line.size() > 6 ? line.substr(6) : std::string());
        }
    }
    std::vector<Record> builtIn;
    for (const TranslationEntry& entry : BuiltInEnglishTexts())
        builtIn.emplace_back(entry.number, entry.text);
    // Two empty lists would be equal, so a file that could not be read must fail here.
    EXPECT_FALSE(shipped.empty());
    EXPECT_EQ(builtIn, shipped);
}

// The placeholders a text is filled with, in order: "{file}" and the like.
std::vector<std::string> Placeholders(const std::string& text)
{
    std::vector<std::string> names;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        names.push_back(text.substr(open, close - open + 1));
    }
    // Sorted because languages may place the values in a different order: "{b} of {a}" and "{a}:
    // {b}" count as equal. Repeats are kept, so a placeholder used once instead of twice is still
    // found.
    std::sort(names.begin(), names.end());
    return names;
}

// A translation that drops, renames or adds a placeholder would show a value
// in no language or a raw "{name}".
TEST_F(ShippedDataTest, EveryTranslationHasTheEnglishPlaceholders)
{
    // Loaded once, before the loop changes the configured language; this object keeps its English
    // texts because it is not loaded again.
    ASSERT_TRUE(m_power.WriteConfigValue("Language", "[1033]"));
    CTranslation english;
    ASSERT_TRUE(english.Load());
    const Expected<std::vector<LanguageInfo>> languages = ReadLanguageList(m_translationFile);
    ASSERT_TRUE(languages) << languages.status().ToString();
    for (const auto& info : *languages) {
        ASSERT_TRUE(m_power.WriteConfigValue("Language", info.tag));
        CTranslation catalogue;
        ASSERT_TRUE(catalogue.Load());
        for (int number : TextId::All)
            EXPECT_EQ(Placeholders(catalogue.GetText(number)),
                      Placeholders(english.GetText(number)))
                << info.tag << " " << number << ": " << catalogue.GetText(number);
    }
}

// Every locale of a shipped language, whatever its country, finds that
// language's section through the dialect lists.
TEST_F(ShippedDataTest, TheUserLocalePicksTheSection)
{
    struct Case {
        const char* section;
        std::vector<const char*> locales;
    };
    const Case cases[] = {
        {"[1033]", {"en_US.UTF-8", "en_GB.UTF-8", "en_AU", "C", "ru_RU.UTF-8"}},
        {"[1031]", {"de_DE.UTF-8", "de_AT.UTF-8", "de_CH", "de_LU", "de_LI", "de_BE"}},
        {"[1036]", {"fr_FR.UTF-8", "fr_BE", "fr_CA.UTF-8", "fr_CH", "fr_LU", "fr_MC"}},
        {"[3082]",
         {"es_ES.UTF-8", "es_MX.UTF-8", "es_GT",       "es_CR", "es_PA", "es_DO",       "es_VE",
          "es_CO",       "es_PE",       "es_AR.UTF-8", "es_EC", "es_CL", "es_UY",       "es_PY",
          "es_BO",       "es_SV",       "es_HN",       "es_NI", "es_PR", "es_US.UTF-8", "es_CU"}},
        {"[1040]", {"it_IT.UTF-8", "it_CH.UTF-8"}},
        {"[1046]", {"pt_BR.UTF-8", "pt_PT.UTF-8"}},
        {"[1043]", {"nl_NL.UTF-8", "nl_BE.UTF-8"}},
        {"[1045]", {"pl_PL.UTF-8"}},
    };
    for (const Case& c : cases) {
        for (const char* locale : c.locales) {
            // LC_ALL goes before LC_MESSAGES and LANG, so the host's own locale has no say. The
            // fixture's fresh copy of config.ini still holds "[----]", which leaves the choice to
            // the locale.
            testsupport::EnvScope all("LC_ALL", locale);
            CTranslation catalogue;
            ASSERT_TRUE(catalogue.Load());
            EXPECT_EQ(catalogue.Section(), c.section) << locale;
        }
    }
}

}  // namespace
