/*
 * Checks that DecimalToInt adds up digits by their distance from the right end, where any other
 * character adds nothing but still takes up a place.
 */
#include "sys/Digits.h"

#include <gtest/gtest.h>

using namespace sealer;

namespace {

struct ConversionCase {
    const char* text;
    int expected;
};

// Test listings show the case, not its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class DecimalToIntTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(DecimalToIntTest, TakesDigitsByPlaceFromTheRight)
{
    EXPECT_EQ(DecimalToInt(GetParam().text), GetParam().expected);
}

// Blanks on the right therefore shift the number: in "40   " the 4 stands in the fifth place from
// the right, giving 4 * 10000 = 40000, while "   40" stays 40. A minus sign is skipped like a
// letter, so "-0040" is 40.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalToIntTest,
                         testing::Values(ConversionCase{"00040", 40}, ConversionCase{"   40", 40},
                                         ConversionCase{"40   ", 40000},
                                         ConversionCase{"-0040", 40}, ConversionCase{"00165", 165},
                                         ConversionCase{"  165", 165},
                                         ConversionCase{"165  ", 16500},
                                         ConversionCase{"99999", 99999},
                                         ConversionCase{"[1036", 1036}, ConversionCase{"", 0},
                                         ConversionCase{"abcde", 0}));

// 10000000000 - 2 * 4294967296 = 1410065408, which is still below the largest int.
TEST(ConversionsTest, LongTextsWrapInsteadOfFailing)
{
    // Eleven places overflow 32 bits; the sum wraps the way a 32-bit sum does.
    EXPECT_EQ(DecimalToInt("10000000000"), static_cast<int>(1410065408u));
}

}  // namespace
