/*
 * Checks how the list of languages is read from a translation file and searched, and how the path
 * of that file is found. The reading cases write a small file, read it back and compare the whole
 * list as one flat string, so that order and empty names both show. The lookups run on a list held
 * in memory, and the path test first points the program directory at a temporary one.
 */
#include "i18n/LanguageList.h"
#include "support/Environment.h"
#include "support/Files.h"
#include "support/Results.h"
#include "support/TempDir.h"
#include "sys/PowerClass.h"

#include <gtest/gtest.h>

using namespace sealer;

namespace {

using testsupport::WriteFile;

// A refused file is recorded as a failure here and then yields an empty list. Without that check,
// the case that expects an empty string would also pass when reading failed.
std::vector<LanguageInfo> ListOf(const std::string& content)
{
    testsupport::TempDir dir;
    WriteFile(dir.File("t.ini"), content);
    Expected<std::vector<LanguageInfo>> list = ReadLanguageList(dir.File("t.ini"));
    EXPECT_TRUE(list) << list.status().ToString();
    return list ? std::move(list).value() : std::vector<LanguageInfo>{};
}

std::string Flat(const std::vector<LanguageInfo>& list)
{
    std::string out;
    for (const auto& info : list) out += info.tag + "=" + info.name + ";";
    return out;
}

struct ListCase {
    const char* name;
    const char* content;
    const char* expected;
};

// Test listings show the case, not its bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class LanguageListTest : public testing::TestWithParam<ListCase> {};

TEST_P(LanguageListTest, ReadsTagsAndNamesInFileOrder)
{
    EXPECT_EQ(Flat(ListOf(GetParam().content)), GetParam().expected);
}

// The name comes from the second line after a tag, from its seventh character on; "00003" or no
// such line gives an empty name. Both lines are used up, so "[1036]" and "[1040]" after "[1031]"
// are not offered. "[10311]" has seven characters and is passed over, but "[EOL]x" has six and
// counts.
INSTANTIATE_TEST_SUITE_P(
    Files, LanguageListTest,
    testing::Values(ListCase{"Sections",
                             "; x\n[1033]\n00002 English\n00003 English\n[EOL]\n"
                             "[1031]\r\n00002 German\r\n00003 Deutsch\r\n[EOL]\r\n",
                             "[1033]=English;[1031]=Deutsch;"},
                    ListCase{"TagIsLastLine", "[1033]\n00002 x\n00003 English\n[1031]",
                             "[1033]=English;[1031]=;"},
                    ListCase{"TagIsSecondToLast", "[1031]\n00002 German", "[1031]=;"},
                    ListCase{"ShortNameLine", "[1031]\nx\n00003\n", "[1031]=;"},
                    ListCase{"FiveDigitNumberNotOffered",
                             "[10311]\na\n00003 Long\n[1033]\na\n00003 English\n",
                             "[1033]=English;"},
                    ListCase{"LinesAfterATagAreNotTags",
                             "[1031]\n[1036]\n[1040]\n[1033]\na\n00003 English\n",
                             "[1031]=;[1033]=English;"},
                    ListCase{"AnySixCharacterBracketLine", "[EOL]x\na\n00003 Odd\n", "[EOL]x=Odd;"},
                    ListCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(LanguageListTest, AMissingFileIsAFailureNamingIt)
{
    testsupport::TempDir dir;
    const Expected<std::vector<LanguageInfo>> list = ReadLanguageList(dir.File("none.ini"));
    EXPECT_EQ(list.status().Path(), dir.File("none.ini"));
    EXPECT_EQ(list.status().Errno(), ENOENT);
}

TEST(LanguageListTest, LookupsTakeTheLastMatch)
{
    // The French name is split into two literals because a hex escape takes in all hex digits that
    // follow it, and the "a" of "ais" is one.
    const std::vector<LanguageInfo> list = {{"[1031]", "Deutsch"},
                                            {"[2055]", "Deutsch"},
                                            {"[1036]",
                                             "Fran\xc3\xa7"
                                             "ais"},
                                            {"[1031]", "Neu"}};
    // "Deutsch" stands under [1031] and [2055], and the later one wins. The comparison minds case,
    // and the third argument comes back when nothing matches.
    EXPECT_EQ(LanguageTagForName(list, "Deutsch", "[----]"), "[2055]");
    EXPECT_EQ(LanguageTagForName(list, "deutsch", "[----]"), "[----]");
    EXPECT_EQ(LanguageTagForName(list, "System default language", "[1033]"), "[1033]");
    EXPECT_EQ(LanguageNameForTag(list, "[1031]", "System default language"), "Neu");
    EXPECT_EQ(LanguageNameForTag(list, "[----]", "System default language"),
              "System default language");
}

TEST(LanguageListTest, TranslationFilePathFollowsTheProductId)
{
    testsupport::TempDir dir;
    testsupport::ProgramDirScope scope(dir.Path().string());
    WriteFile(dir.File("config.ini"), "Product ID\nAcme Tool\n");
    PowerClass power;
    EXPECT_EQ(testsupport::TextOf(TranslationFilePath(power)), dir.File("Acme Tooltrl.ini"));
    // The same PowerClass object must notice that the id is gone: one kept from the first call
    // would still give a path.
    WriteFile(dir.File("config.ini"), "Language\n[1031]\n");
    const Status none = TranslationFilePath(power).status();
    EXPECT_EQ(none.Why(), Status::Reason::NoProductId);
    EXPECT_EQ(none.Path(), dir.File("config.ini"));
}

}  // namespace
