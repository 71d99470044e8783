// File names and messages as they are written to a terminal.

#include "cli/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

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
