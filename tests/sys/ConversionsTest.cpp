#include "sys/PowerClass.h"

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
    EXPECT_EQ(PowerClass::DecimalToInt(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalToIntTest,
                         testing::Values(ConversionCase{"00040", 40}, ConversionCase{"   40", 40},
                                         ConversionCase{"40   ", 40000},
                                         ConversionCase{"-0040", 40}, ConversionCase{"00165", 165},
                                         ConversionCase{"  165", 165},
                                         ConversionCase{"165  ", 16500},
                                         ConversionCase{"99999", 99999},
                                         ConversionCase{"[1036", 1036}, ConversionCase{"", 0},
                                         ConversionCase{"abcde", 0}));

class HexToIntTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(HexToIntTest, CountsOnlyLowerCaseLetters)
{
    EXPECT_EQ(PowerClass::HexToInt(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexToIntTest,
                         testing::Values(ConversionCase{"0407", 1031}, ConversionCase{"040c", 1036},
                                         ConversionCase{"040C", 1024}, ConversionCase{"0807", 2055},
                                         ConversionCase{"0c0a", 3082},
                                         ConversionCase{"ffff", 65535}, ConversionCase{"", 0},
                                         ConversionCase{"No REG_SZ", 0}));

TEST(ConversionsTest, LongTextsWrapInsteadOfFailing)
{
    // Eleven places overflow 32 bits; the sum wraps the way a 32-bit sum does.
    EXPECT_EQ(PowerClass::DecimalToInt("10000000000"), static_cast<int>(1410065408u));
}

}  // namespace
