/*
 * Tests how a catalogue picks one section of a translation file and serves its texts by number.
 * The fixture provides a temporary program directory and a locale; a test then writes config.ini
 * and the translation file and calls Load, which finds the file through the product id and the
 * section through the Language value or, for "[----]", the locale. GetText and Section show what
 * was chosen, and the returned Status what went wrong. Files and locale must be in place before
 * Load.
 */
#include "i18n/CTranslation.h"
#include "i18n/TextIds.h"
#include "support/Environment.h"
#include "support/FakeRegistry.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "sys/BadTextFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

using namespace sealer;

namespace fs = std::filesystem;
using namespace std::string_literals;
using testsupport::FakeRegistry;
using testsupport::WriteFile;

namespace {

// A program directory with config.ini and a translation file "Testtrl.ini".
class CatalogueTest : public testing::Test {
protected:
    testsupport::TempDir m_dir;
    testsupport::ProgramDirScope m_scope{m_dir.Path().string()};
    // The system's language is the user's locale's; none of the host's.
    testsupport::EnvScope m_all{"LC_ALL", "C"};

    // Each key stands on a line of its own with its value on the next. The product id "Test" is
    // what leads the program to "Testtrl.ini", the name WriteTranslations uses, so the two must
    // change together.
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
    // The last argument must be 1, since m_all has already set LC_ALL and setenv would otherwise
    // leave that value in place.
    void SetSystemLanguage(const char* locale) { ::setenv("LC_ALL", locale, 1); }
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
    const char* system;    // the user's locale; nullptr: none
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
    // A null value stands for a variable that is not set. LC_MESSAGES and LANG are cleared too,
    // since they could supply a locale once LC_ALL is gone.
    testsupport::EnvScope all("LC_ALL", c.system);
    testsupport::EnvScope messages("LC_MESSAGES", nullptr);
    testsupport::EnvScope lang("LANG", nullptr);
    CTranslation catalogue;
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(TextId::AddButton), c.expected);
}

// A configured tag wins over the locale, and if its section is missing English follows at once,
// even where the locale has a section. With "[----]" the locale decides: de_CH reaches [1031] only
// if [2055] is in Dialects[1031], so "[3079]" alone gives English. FrenchDialect is served by the
// default Dialects[1036] list of WriteConfig. The blank in "[1031] " makes it a tag that no
// section has.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageResolutionTest,
    testing::Values(
        ResolveCase{"Configured", "[1036]", "de_DE.UTF-8", "", "Add (fr)"},
        ResolveCase{"SystemLanguage", "[----]", "de_DE.UTF-8", "", "Add (de)"},
        ResolveCase{"SystemFrench", "[----]", "fr_FR.UTF-8", "", "Add (fr)"},
        ResolveCase{"GermanDialect", "[----]", "de_CH.UTF-8", "[3079][2055][4103]", "Add (de)"},
        ResolveCase{"DialectNotListed", "[----]", "de_CH.UTF-8", "[3079]", "Add (en)"},
        ResolveCase{"FrenchDialect", "[----]", "fr_CH.UTF-8", "[3079]", "Add (fr)"},
        ResolveCase{"NoSectionForTheSystemLanguage", "[----]", "es_ES.UTF-8", "", "Add (en)"},
        ResolveCase{"LanguageOfNoNumber", "[----]", "ru_RU.UTF-8", "", "Add (en)"},
        ResolveCase{"CLocale", "[----]", "C", "", "Add (en)"},
        ResolveCase{"NoLocale", "[----]", nullptr, "", "Add (en)"},
        ResolveCase{"ConfiguredSectionMissingFallsBack", "[1049]", "de_DE.UTF-8", "", "Add (en)"},
        ResolveCase{"ConfiguredTagIsTakenAsWritten", "[1031] ", "de_DE.UTF-8", "", "Add (en)"}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, TheSystemLanguageNeedsNoRegistry)
{
    // A registry that holds another language is not asked.
    FakeRegistry registry;
    // 0407 is 1031 in hexadecimal, so using the registry would pick German, while the locale asks
    // for French. The empty list of opened keys shows that it was not even looked at.
    registry.SetString(RegistryRoot::LocalMachine,
                       "SYSTEM\\CurrentControlSet\\Control\\Nls\\Language", "Default", "0407");
    WriteConfig("[----]");
    WriteTranslations(kThreeLanguages);
    SetSystemLanguage("fr_FR.UTF-8");
    CTranslation catalogue;
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.Section(), "[1036]");
    EXPECT_TRUE(registry.Opened().empty());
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
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(GetParam().number), GetParam().text);
}

// The first five characters are the number, the sixth is dropped whatever it is, and the rest is
// the text with its blanks. Blanks before the digits add nothing, but those after them count as
// zeros: "40" and three blanks read as 40000. In "[1036]" the number field is "[1036", and the
// closing bracket is the separator, so the text is empty.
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
    // "  12" and "abcd" have fewer than the five characters of a number, so they hold no record
    // and 12 stays unknown. Text 50 comes after [EOL], outside the section.
    WriteTranslations(
        "[1033]\n\n  12\nabcd\n00040 first\n\n00040 second\n[1036]\n00045 after\n"
        "[EOL]\n00050 outside\n");
    CTranslation catalogue;
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(40), "first");
    EXPECT_EQ(catalogue.GetText(12), "#12");
    EXPECT_EQ(catalogue.GetText(45), "after");  // a tag inside a section does not end it
    EXPECT_EQ(catalogue.GetText(50), "#50");
}

TEST_F(CatalogueTest, TheFirstOccurrenceOfATagOpensTheSection)
{
    WriteConfig("[1031]");
    // Sections with the same tag are not joined: reading stops at the first [EOL], so text 45 of
    // the second one is not found.
    WriteTranslations(
        "[1031]\n00040 first\n[EOL]\n[1031]\n00040 second\n00045 only later\n[EOL]\n");
    CTranslation catalogue;
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(40), "first");
    EXPECT_EQ(catalogue.GetText(45), "#45");
}

TEST_F(CatalogueTest, ASectionWithoutEndMarkerRunsToTheEndOfTheFile)
{
    WriteConfig("[1031]");
    // The last line has neither [EOL] nor a line end after it, and must still count as a record.
    WriteTranslations("[1033]\n00040 en\n[EOL]\n[1031]\n00040 de\n00045 last");
    CTranslation catalogue;
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(40), "de");
    EXPECT_EQ(catalogue.GetText(45), "last");
}

TEST_F(CatalogueTest, LookupsBeforeAnyLoadAndForMissingNumbersAreVisible)
{
    // A lookup that finds nothing returns "#" and the number, both before a file is loaded and
    // with a section that lacks the text.
    CTranslation catalogue;
    EXPECT_EQ(catalogue.GetText(TextId::NothingSelected), "#188");
    EXPECT_EQ(catalogue.Section(), "");
    WriteConfig("[1033]");
    WriteTranslations("[1033]\n00040 Add\n[EOL]\n");
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(TextId::NothingSelected), "#188");
}

// Load must have read and chosen everything before it replaces anything, so that each of these
// failures leaves both texts and section as they were. The status tells which file or tag was at
// fault.
TEST_F(CatalogueTest, AFailedReloadKeepsTheTexts)
{
    WriteConfig("[1031]");
    WriteTranslations(kThreeLanguages);
    CTranslation catalogue;
    ASSERT_TRUE(catalogue.Load());
    ASSERT_EQ(catalogue.GetText(40), "Add (de)");

    // The translation file goes away: the error names it.
    fs::remove(m_dir.File("Testtrl.ini"));
    Status error = catalogue.Load();
    EXPECT_EQ(error.Path(), m_dir.File("Testtrl.ini"));
    EXPECT_EQ(error.Errno(), ENOENT);
    EXPECT_EQ(catalogue.GetText(40), "Add (de)");

    // So does config.ini.
    WriteTranslations(kThreeLanguages);
    fs::remove(m_dir.File("config.ini"));
    error = catalogue.Load();
    EXPECT_EQ(error.Path(), m_dir.File("config.ini"));
    EXPECT_EQ(error.Errno(), ENOENT);
    EXPECT_EQ(catalogue.GetText(40), "Add (de)");

    // A file with neither the chosen section nor English.
    WriteConfig("[1049]");
    // The file does have a [1031] section, but with another text, so "Add (de)" below proves that
    // nothing of it was taken over. Neither the configured [1049] nor [1033] is present, and the
    // detail names the configured tag.
    WriteTranslations("[1031]\n00040 x\n[EOL]\n");
    error = catalogue.Load();
    EXPECT_EQ(error.Why(), Status::Reason::NoSectionNorFallback);
    EXPECT_EQ(error.Detail(), "[1049]");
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
    // es_ES has the number of the section itself and needs no list; es_AR is [11274], the second
    // entry of Dialects[3082]. fr_CH gets English although a [1036] section exists, because this
    // config.ini has no Dialects[1036] entry.
    for (Case c : {Case{"es_MX", "[3082]"}, Case{"es_AR", "[3082]"}, Case{"pt_PT", "[1046]"},
                   Case{"de_CH", "[1031]"}, Case{"es_ES", "[3082]"}, Case{"fr_CH", "[1033]"}}) {
        SetSystemLanguage(c.system);
        CTranslation catalogue;
        ASSERT_TRUE(catalogue.Load());
        EXPECT_EQ(catalogue.Section(), c.section) << c.system;
    }
}

class BadTranslationFileTest : public CatalogueTest,
                               public testing::WithParamInterface<testsupport::BadFileCase> {};

TEST_P(BadTranslationFileTest, IsRefusedNamingTheFileAndTheCause)
{
    WriteConfig("[----]");
    SetSystemLanguage("de_DE.UTF-8");
    // The content handed over has a section for de_DE, so the refusal has to come from the kind of
    // bad file and not from a missing section.
    testsupport::MakeBadFile(m_dir.File("Testtrl.ini"), GetParam().kind, kThreeLanguages);
    CTranslation catalogue;
    const Status error = catalogue.Load();
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(error.Path(), m_dir.File("Testtrl.ini"));
    EXPECT_NE(error.ReasonText().find(GetParam().reason), std::string::npos) << error.ReasonText();
    EXPECT_EQ(catalogue.Section(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadTranslationFileTest, testing::ValuesIn(testsupport::kBadFiles),
                         [](const testing::TestParamInfo<testsupport::BadFileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CatalogueTest, AByteOrderMarkOrOldMacintoshLineEndsAreRead)
{
    WriteConfig("[----]");
    SetSystemLanguage("fr_FR.UTF-8");
    // The byte order mark stands directly before "[1036]". Left in place it would hide that tag,
    // and with no English section in the file Load would fail. The second file ends its lines with
    // a lone carriage return, which must count as a line end or the whole file would be one line.
    for (const std::string& content :
         {"\xEF\xBB\xBF[1036]\n00040 Add (fr)\n[EOL]\n"s,
          "; comment\r[1033]\r00040 Add (en)\r[EOL]\r[1036]\r00040 Add (fr)\r[EOL]\r"s}) {
        WriteTranslations(content);
        CTranslation catalogue;
        ASSERT_TRUE(catalogue.Load());
        EXPECT_EQ(catalogue.Section(), "[1036]");
        EXPECT_EQ(catalogue.GetText(40), "Add (fr)");
    }
}

TEST_F(CatalogueTest, AConfigWithoutProductIdOrEmptyIsReportedAsSuch)
{
    // The translation file is in place, so the error can come only from config.ini.
    WriteTranslations(kThreeLanguages);
    struct Case {
        const char* content;
        const char* reason;
    };
    for (Case c : {Case{"Language\n[1031]\n", "the file has no \"Product ID\" entry"},
                   Case{"", "the file is empty"}}) {
        WriteFile(m_dir.File("config.ini"), c.content);
        CTranslation catalogue;
        const Status error = catalogue.Load();
        EXPECT_FALSE(error.ok());
        EXPECT_EQ(error.Path(), m_dir.File("config.ini"));
        EXPECT_NE(error.ReasonText().find(c.reason), std::string::npos) << error.ReasonText();
    }
}

TEST_F(CatalogueTest, AReloadFollowsAChangedLanguage)
{
    WriteConfig("[1031]");
    WriteTranslations(kThreeLanguages);
    CTranslation catalogue;
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(40), "Add (de)");
    // The value is changed through a separate PowerClass, so the catalogue learns of it only by
    // reading config.ini again in Load.
    PowerClass power;
    ASSERT_TRUE(power.WriteConfigValue("Language", "[1036]"));
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetText(40), "Add (fr)");
}

}  // namespace
