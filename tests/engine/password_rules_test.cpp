/*
 * Runs the password rule check over a table of entries, one test per row, and compares the whole
 * list it returns, order included, with the one the row expects.
 */
#include "engine/PasswordRules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace sealer;

namespace {

struct RuleCase {
    // Also the suffix of the test name, so it has to be unique in the table and free of blanks and
    // punctuation.
    const char* name;
    std::string entry;
    std::string repeat;
    bool twoFields;
    std::vector<PasswordRule> expected;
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

using enum PasswordRule;
// Five letters are too short and six pass, so the rows pin the minimum at six. The accented letter
// is split into two literals because a hex escape takes in any hex digits after it, and the d and
// e that follow would count as such.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRulesTest,
    testing::Values(RuleCase{"EmptyBoth", "", "", true, {TooShort}},
                    RuleCase{
                        "FiveLettersDifferentRepeat", "abcde", "abcdf", true, {TooShort, Differ}},
                    RuleCase{"AllThree", "ab-c", "x", true, {TooShort, Differ, BadCharacter}},
                    RuleCase{"BlankInside", "abc def", "abc def", true, {BadCharacter}},
                    RuleCase{"Hyphen", "abc-def", "abc-def", true, {BadCharacter}},
                    RuleCase{"AccentedLetter",
                             "abc\xC3\xA9"
                             "de",
                             "abc\xC3\xA9"
                             "de",
                             true,
                             {BadCharacter}},
                    RuleCase{"ExactlySix", "aB3dE9", "aB3dE9", true, {}},
                    RuleCase{"CaseMatters", "aB3dE9", "ab3de9", true, {Differ}},
                    RuleCase{"OneFieldIgnoresRepeat", "aB3dE9", "whatever", false, {}},
                    RuleCase{"OneFieldStillChecksLength", "abc", "abc", false, {TooShort}},
                    RuleCase{"Longest", std::string(127, 'z'), std::string(127, 'z'), true, {}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
