#include "i18n/CTranslation.h"
#include "i18n/TextIds.h"
#include "support/Environment.h"
#include "support/FakeRegistry.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/BadTextFiles.h"
#include "sys/FileError.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sealer;

namespace fs = std::filesystem;
using namespace std::string_literals;
using testsupport::FakeRegistry;
using testsupport::WriteFile;

namespace {

constexpr const char* kLanguageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";

// A program directory with config.ini and a translation file "Testtrl.ini".
class CatalogueTest : public testing::Test {
protected:
    testsupport::TempDir m_dir;
    testsupport::ProgramDirScope m_scope{m_dir.Path().string()};
    FakeRegistry m_registry;

    void WriteConfig(const std::string& language, const std::string& dialects1031 = "[2055][3079]",
                     const std::string& dialects1036 = "[2060][4108]")
    {
        WriteFile(m_dir.File("config.ini"), "Product ID\r\nTest\r\nLanguage\r\n" + language +
                                                "\r\nHomepage\r\nhttps://example.invalid/\r\n"
                                                "Dialects[1031]\r\n" +
                                                dialects1031 + "\r\nDialects[1036]\r\n" +
                                                dialects1036 + "\r\n");
    }
    void WriteTranslations(const std::string& content)
    {
        WriteFile(m_dir.File("Testtrl.ini"), content);
    }
    void SetSystemLanguage(const std::string& hex)
    {
        m_registry.SetString(RegistryRoot::LocalMachine, kLanguageKey, "Default", hex);
    }
};

// One record of text 40 per section, naming the section.
const char* const kThreeLanguages =
    "; comment before the first section\n"
    "[1033]\n00002 English\n00003 English\n00040 Add (en)\n[EOL]\n"
    "[1031]\n00002 German\n00003 Deutsch\n00040 Add (de)\n[EOL]\n"
    "[1036]\r\n00002 French\r\n00003 Fran\xc3\xa7"
    "ais\r\n00040 Add (fr)\r\n[EOL]\r\n";

struct ResolveCase {
    const char* name;
    const char* language;  // config value
    const char* system;    // registry "Default"; nullptr: no value
    const char* dialects1031;
    const char* expected;  // text 40
};

// Test listings show the case, not its bytes.
void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LanguageResolutionTest : public CatalogueTest,
                               public testing::WithParamInterface<ResolveCase> {};

TEST_P(LanguageResolutionTest, ChoosesTheSection)
{
    const ResolveCase& c = GetParam();
    WriteConfig(c.language, c.dialects1031);
    WriteTranslations(kThreeLanguages);
    if (c.system) SetSystemLanguage(c.system);
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(TextId::AddButton), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageResolutionTest,
    testing::Values(
        ResolveCase{"Configured", "[1036]", "0407", "", "Add (fr)"},
        ResolveCase{"SystemLanguage", "[----]", "0407", "", "Add (de)"},
        ResolveCase{"SystemFrench", "[----]", "040c", "", "Add (fr)"},
        ResolveCase{"GermanDialect", "[----]", "0807", "[3079][2055][4103]", "Add (de)"},
        ResolveCase{"DialectNotListed", "[----]", "0807", "[3079]", "Add (en)"},
        ResolveCase{"FrenchDialect", "[----]", "100c", "[3079]", "Add (fr)"},
        ResolveCase{"UpperCaseHexIsAnotherNumber", "[----]", "040C", "", "Add (en)"},
        ResolveCase{"NoSectionForTheSystemLanguage", "[----]", "0419", "", "Add (en)"},
        ResolveCase{"NoRegistryValue", "[----]", nullptr, "", "Add (en)"},
        ResolveCase{"ConfiguredSectionMissingFallsBack", "[1049]", "0407", "", "Add (en)"},
        ResolveCase{"ConfiguredTagIsTakenAsWritten", "[1031] ", "0407", "", "Add (en)"}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, AConfiguredLanguageDoesNotAskTheRegistry)
{
    WriteConfig("[1031]");
    WriteTranslations(kThreeLanguages);
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.Section(), "[1031]");
    EXPECT_TRUE(m_registry.Opened().empty());
}

TEST_F(CatalogueTest, TheSystemLanguageIsReadFromTheLanguageKey)
{
    WriteConfig("[----]");
    WriteTranslations(kThreeLanguages);
    SetSystemLanguage("040c");
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.Section(), "[1036]");
    ASSERT_FALSE(m_registry.Opened().empty());
    EXPECT_EQ(m_registry.Opened().front(),
              FakeRegistry::Key(RegistryRoot::LocalMachine, kLanguageKey));
}

struct RecordCase {
    const char* name;
    const char* line;
    int number;
    const char* text;
};

// Test listings show the case, not its bytes.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordTest : public CatalogueTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, ReadsNumberSeparatorAndText)
{
    WriteConfig("[1033]");
    WriteTranslations(std::string("[1033]\n") + GetParam().line + "\n[EOL]\n");
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(GetParam().number), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordTest,
    testing::Values(RecordCase{"Blank", "00040 Add", 40, "Add"},
                    RecordCase{"AnySeparator", "00040xAdd", 40, "Add"},
                    RecordCase{"NumberAlone", "00040", 40, ""},
                    RecordCase{"SeparatorAlone", "00040 ", 40, ""},
                    RecordCase{"TextKeptUntrimmed", "00040  Add  ", 40, " Add  "},
                    RecordCase{"SpacesBeforeNumber", "   40 Add", 40, "Add"},
                    RecordCase{"LeftAligned", "40    Add", 40000, "Add"},
                    RecordCase{"TagLookingLine", "[1036]", 1036, ""},
                    RecordCase{"CarriageReturnDropped", "00040 Add\r", 40, "Add"},
                    RecordCase{"NoEscapes", "00040 a\\nb %s", 40, "a\\nb %s"},
                    RecordCase{"Utf8", "00040 Hinzuf\xc3\xbcgen", 40, "Hinzuf\xc3\xbcgen"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, ShortLinesAreSkippedAndTheFirstRecordOfANumberWins)
{
    WriteConfig("[1033]");
    WriteTranslations(
        "[1033]\n\n  12\nabcd\n00040 first\n\n00040 second\n[1036]\n00045 after\n"
        "[EOL]\n00050 outside\n");
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(40), "first");
    EXPECT_EQ(catalogue.GetText(12), "#12");
    EXPECT_EQ(catalogue.GetText(45), "after");  // a tag inside a section does not end it
    EXPECT_EQ(catalogue.GetText(50), "#50");
}

TEST_F(CatalogueTest, TheFirstOccurrenceOfATagOpensTheSection)
{
    WriteConfig("[1031]");
    WriteTranslations(
        "[1031]\n00040 first\n[EOL]\n[1031]\n00040 second\n00045 only later\n[EOL]\n");
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(40), "first");
    EXPECT_EQ(catalogue.GetText(45), "#45");
}

TEST_F(CatalogueTest, ASectionWithoutEndMarkerRunsToTheEndOfTheFile)
{
    WriteConfig("[1031]");
    WriteTranslations("[1033]\n00040 en\n[EOL]\n[1031]\n00040 de\n00045 last");
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(40), "de");
    EXPECT_EQ(catalogue.GetText(45), "last");
}

TEST_F(CatalogueTest, LookupsBeforeAnyLoadAndForMissingNumbersAreVisible)
{
    CTranslation catalogue;
    EXPECT_EQ(catalogue.GetText(TextId::NothingSelected), "#188");
    EXPECT_EQ(catalogue.Section(), "");
    WriteConfig("[1033]");
    WriteTranslations("[1033]\n00040 Add\n[EOL]\n");
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(TextId::NothingSelected), "#188");
}

TEST_F(CatalogueTest, AFailedReloadKeepsTheTexts)
{
    WriteConfig("[1031]");
    WriteTranslations(kThreeLanguages);
    CTranslation catalogue;
    catalogue.Load();
    ASSERT_EQ(catalogue.GetText(40), "Add (de)");

    // The translation file goes away: the error names it.
    fs::remove(m_dir.File("Testtrl.ini"));
    try {
        catalogue.Load();
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), m_dir.File("Testtrl.ini"));
    }
    EXPECT_EQ(catalogue.GetText(40), "Add (de)");

    // So does config.ini.
    WriteTranslations(kThreeLanguages);
    fs::remove(m_dir.File("config.ini"));
    try {
        catalogue.Load();
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), m_dir.File("config.ini"));
    }
    EXPECT_EQ(catalogue.GetText(40), "Add (de)");

    // A file with neither the chosen section nor English.
    WriteConfig("[1049]");
    WriteTranslations("[1031]\n00040 x\n[EOL]\n");
    EXPECT_THROW(catalogue.Load(), FileError);
    EXPECT_EQ(catalogue.GetText(40), "Add (de)");
    EXPECT_EQ(catalogue.Section(), "[1031]");
}

TEST_F(CatalogueTest, EverySectionMayHaveADialectList)
{
    WriteFile(m_dir.File("config.ini"),
              "Product ID\nTest\nLanguage\n[----]\nDialects[1031]\n[2055]\n"
              "Dialects[3082]\n[2058][11274]\nDialects[1046]\n[2070]\n");
    WriteTranslations(std::string(kThreeLanguages) +
                      "[3082]\n00002 Spanish\n00003 Espa\xc3\xb1ol\n00040 Add (es)\n[EOL]\n"
                      "[1046]\n00002 Portuguese\n00003 Portugu\xc3\xaas\n00040 Add (pt)\n[EOL]\n");
    struct Case {
        const char* system;
        const char* section;
    };
    for (Case c : {Case{"080a", "[3082]"}, Case{"2c0a", "[3082]"}, Case{"0816", "[1046]"},
                   Case{"0807", "[1031]"}, Case{"0c0a", "[3082]"}, Case{"100c", "[1033]"}}) {
        SetSystemLanguage(c.system);
        CTranslation catalogue;
        catalogue.Load();
        EXPECT_EQ(catalogue.Section(), c.section) << c.system;
    }
}

class BadTranslationFileTest : public CatalogueTest,
                               public testing::WithParamInterface<testsupport::BadFileCase> {};

TEST_P(BadTranslationFileTest, IsRefusedNamingTheFileAndTheCause)
{
    WriteConfig("[----]");
    SetSystemLanguage("0407");
    testsupport::MakeBadFile(m_dir.File("Testtrl.ini"), GetParam().kind, kThreeLanguages);
    CTranslation catalogue;
    try {
        catalogue.Load();
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), m_dir.File("Testtrl.ini"));
        EXPECT_NE(error.Reason().find(GetParam().reason), std::string::npos) << error.Reason();
    }
    EXPECT_EQ(catalogue.Section(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadTranslationFileTest, testing::ValuesIn(testsupport::kBadFiles),
                         [](const testing::TestParamInfo<testsupport::BadFileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CatalogueTest, AByteOrderMarkOrOldMacintoshLineEndsAreRead)
{
    WriteConfig("[----]");
    SetSystemLanguage("040c");
    for (const std::string& content :
         {"\xEF\xBB\xBF[1036]\n00040 Add (fr)\n[EOL]\n"s,
          "; comment\r[1033]\r00040 Add (en)\r[EOL]\r[1036]\r00040 Add (fr)\r[EOL]\r"s}) {
        WriteTranslations(content);
        CTranslation catalogue;
        catalogue.Load();
        EXPECT_EQ(catalogue.Section(), "[1036]");
        EXPECT_EQ(catalogue.GetText(40), "Add (fr)");
    }
}

TEST_F(CatalogueTest, AConfigWithoutProductIdOrEmptyIsReportedAsSuch)
{
    WriteTranslations(kThreeLanguages);
    struct Case {
        const char* content;
        const char* reason;
    };
    for (Case c : {Case{"Language\n[1031]\n", "the file has no \"Product ID\" entry"},
                   Case{"", "the file is empty"}}) {
        WriteFile(m_dir.File("config.ini"), c.content);
        CTranslation catalogue;
        try {
            catalogue.Load();
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), m_dir.File("config.ini"));
            EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.Reason();
        }
    }
}

TEST_F(CatalogueTest, AReloadFollowsAChangedLanguage)
{
    WriteConfig("[1031]");
    WriteTranslations(kThreeLanguages);
    CTranslation catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(40), "Add (de)");
    PowerClass power;
    power.WriteConfigValue("Language", "[1036]");
    catalogue.Load();
    EXPECT_EQ(catalogue.GetText(40), "Add (fr)");
}

}  // namespace
