// Counts and sizes in the language's own way of writing numbers.

#include "i18n/SizeText.h"
#include "i18n/TextIds.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace sealer;

namespace {

// Two ways of writing numbers: English separators and units, and French ones
// (a decimal comma, a narrow space between digit groups, octets).
TextLookup Lookup(bool french)
{
    const std::map<int, std::string> texts = {
        {TextId::SizeUnits[0], french ? "{n} o" : "{n} B"},
        {TextId::SizeUnits[1], french ? "{n} Kio" : "{n} KiB"},
        {TextId::SizeUnits[2], french ? "{n} Mio" : "{n} MiB"},
        {TextId::SizeUnits[3], french ? "{n} Gio" : "{n} GiB"},
        {TextId::SizeUnits[4], french ? "{n} Tio" : "{n} TiB"},
        {TextId::DecimalSeparator, french ? "," : "."},
        {TextId::DigitGroupSeparator, french ? "\u202f" : ","},
    };
    return [texts](int number) { return texts.at(number); };
}

TEST(SizeTextTest, CountsHaveDigitGroups)
{
    const struct {
        uint64_t count;
        const char* english;
        const char* french;
    } cases[] = {{0, "0", "0"},
                 {999, "999", "999"},
                 {1000, "1,000", "1\u202f000"},
                 {1234567, "1,234,567", "1\u202f234\u202f567"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CountText(c.count, Lookup(false)), c.english);
        EXPECT_EQ(CountText(c.count, Lookup(true)), c.french);
    }
}

TEST(SizeTextTest, SizesTakeTheLargestUnitWithOneDecimal)
{
    constexpr uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;
    const struct {
        uint64_t bytes;
        const char* english;
        const char* french;
    } cases[] = {
        {0, "0 B", "0 o"},
        {1, "1 B", "1 o"},
        {1023, "1,023 B", "1\u202f023 o"},
        {KiB, "1.0 KiB", "1,0 Kio"},
        {KiB + KiB / 2, "1.5 KiB", "1,5 Kio"},
        // Rounded to the nearest tenth; 1023.96 KiB rounds to the next unit.
        {10 * MiB + MiB / 20 + 1, "10.1 MiB", "10,1 Mio"},
        {MiB - 1, "1.0 MiB", "1,0 Mio"},
        {3 * GiB, "3.0 GiB", "3,0 Gio"},
        // TiB is the largest unit: beyond it the number grows.
        {2048 * TiB, "2,048.0 TiB", "2\u202f048,0 Tio"},
        {UINT64_MAX, "16,777,216.0 TiB", "16\u202f777\u202f216,0 Tio"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SizeText(c.bytes, Lookup(false)), c.english) << c.bytes;
        EXPECT_EQ(SizeText(c.bytes, Lookup(true)), c.french) << c.bytes;
    }
}

}  // namespace
