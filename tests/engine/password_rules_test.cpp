#include "engine/PasswordRules.h"

#include "i18n/TextIds.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace sealer;

namespace {

struct RuleCase {
    const char* name;
    std::string entry;
    std::string repeat;
    bool twoFields;
    std::vector<int> expected;
};

// Keeps the case name (not its bytes) in test listings.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class PasswordRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(PasswordRulesTest, ReportsBrokenRulesInOrder)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(PasswordRuleViolations(c.entry, c.repeat, c.twoFields), c.expected);
}

using namespace TextId;
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRulesTest,
    testing::Values(RuleCase{"EmptyBoth", "", "", true, {PasswordTooShort}},
                    RuleCase{"FiveLettersDifferentRepeat",
                             "abcde",
                             "abcdf",
                             true,
                             {PasswordTooShort, PasswordsDiffer}},
                    RuleCase{"AllThree",
                             "ab-c",
                             "x",
                             true,
                             {PasswordTooShort, PasswordsDiffer, PasswordBadCharacter}},
                    RuleCase{"BlankInside", "abc def", "abc def", true, {PasswordBadCharacter}},
                    RuleCase{"Hyphen", "abc-def", "abc-def", true, {PasswordBadCharacter}},
                    RuleCase{"AccentedLetter",
                             "abc\xC3\xA9"
                             "de",
                             "abc\xC3\xA9"
                             "de",
                             true,
                             {PasswordBadCharacter}},
                    RuleCase{"ExactlySix", "aB3dE9", "aB3dE9", true, {}},
                    RuleCase{"CaseMatters", "aB3dE9", "ab3de9", true, {PasswordsDiffer}},
                    RuleCase{"OneFieldIgnoresRepeat", "aB3dE9", "whatever", false, {}},
                    RuleCase{"OneFieldStillChecksLength", "abc", "abc", false, {PasswordTooShort}},
                    RuleCase{"Longest", std::string(127, 'z'), std::string(127, 'z'), true, {}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
