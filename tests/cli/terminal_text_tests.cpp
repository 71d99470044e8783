// File names and messages as they are written to a terminal.

#include "cli/CommandLine.h"
#include "cli/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

using namespace sealer;

namespace {

TEST(TerminalText, ControlCharactersAndBrokenUtf8AreEscaped)
{
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"", ""},
        {"a\\b", "a\\\\b"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"line\nbreak\ttab\rreturn", "line\\nbreak\\ttab\\rreturn"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x94\x92",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x94\x92"},
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},  // U+00A0 is printable
        {"csi\xC2\x9B"
         "2J",
         "csi\\xc2\\x9b2J"},                           // U+009B, a C1 control
        {"\xC2\x80\xC2\x9F", "\\xc2\\x80\\xc2\\x9f"},  // first and last C1
        {"lone\x9B"
         "2J",
         "lone\\x9b2J"},                               // 8-bit CSI, not UTF-8
        {"\xC0\xAF", "\\xc0\\xaf"},                    // overlong "/"
        {"\xE0\x80\xAF", "\\xe0\\x80\\xaf"},           // overlong, three bytes
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},           // surrogate
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\xFF\xFE", "\\xff\\xfe"},
        {"cut\xE2\x82", "cut\\xe2\\x82"},  // sequence cut off
        {"\xE2\x1b", "\\xe2\\x1b"},        // lead byte before a control
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapedText(c.name), c.shown);
    }
}

}  // namespace

namespace {

// Help paragraphs are wrapped at spaces by characters, not bytes, beside a
// table's left column; a word longer than the line stays whole on a line of
// its own.
TEST(TerminalText, ParagraphsWrapAtSpacesByCharacters)
{
    const struct {
        std::string paragraph;
        size_t width, indent;
        std::string head;
        std::string wrapped;
    } cases[] = {
        {"one two three", 9, 0, "", "one two\nthree\n"},
        {"one two three", 13, 0, "", "one two three\n"},
        {"one  two three", 12, 4, "", "    one two\n    three\n"},
        {"über über über", 10, 0, "", "über über\nüber\n"},
        {"a /a/very/long/path b", 8, 2, "", "  a\n  /a/very/long/path\n  b\n"},
        {"one two three", 14, 6, "  -x", "  -x  one two\n      three\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraph);
        EXPECT_EQ(WrapText(c.paragraph, c.width, c.indent, c.head), c.wrapped);
    }
}

}  // namespace
