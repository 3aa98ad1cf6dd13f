/*
 * Pins down trimming, strict number parsing and Windows-1252 letter case with tables of inputs and
 * results. Special characters are written as byte escapes, so the tests depend neither on the
 * locale nor on the encoding of the source.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, TrimRemovesBlanksAndControlsAtBothEnds) {
    // The explicit length 4 keeps the trailing NUL, which a plain literal would lose. Blanks
    // inside the text stay.
    const std::pair<std::string, std::string> cases[] = {
        {"  MR ", "MR"}, {std::string("1.2\0", 4), "1.2"}, {"\t\r\nA B\x1f", "A B"}, {"   ", ""}, {"", ""},
        {"\xA0x\xA0", "\xA0x\xA0"},  // bytes above 127 are text
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim(text), trimmed) << text;
}

TEST(Text, ParsesWholeDecimal32BitNumbers) {
    struct Case { const char* text; std::optional<int32_t> value; };
    // The whole text must be the number: blanks are not skipped, so callers trim first. 2147483647
    // passes, while one more gives no value instead of wrapping round.
    const Case cases[] = {
        {"0", 0},          {"-17", -17},          {"+4", 4},           {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt},  {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"0x10", std::nullopt}, {"1.5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInt32(c.text), c.value) << c.text;
    EXPECT_EQ(parseInt32Or("x", -5), -5);
}

TEST(Text, LetterCaseOfWindows1252WhateverTheLocale) {
    struct Case { std::string text, upper, lower; };
    // Most pairs lie 0x20 apart, such as E0 and C0, but 9A and 8A differ by 0x10 and FF pairs with
    // 9F. D7 and F7 are 0x20 apart without being a pair, so a plain range rule would be wrong.
    const Case cases[] = {
        {"Kappa^One 1.2", "KAPPA^ONE 1.2", "kappa^one 1.2"},
        {"\xE0\xFE\xC0\xDE", "\xC0\xDE\xC0\xDE", "\xE0\xFE\xE0\xFE"},      // à þ À Þ
        {"\xD7\xF7\xDF\xB5", "\xD7\xF7\xDF\xB5", "\xD7\xF7\xDF\xB5"},      // × ÷ ß µ have no other case
        {"\x8A\x9A\x8C\x9C\x8E\x9E\x9F\xFF", "\x8A\x8A\x8C\x8C\x8E\x8E\x9F\x9F",
         "\x9A\x9A\x9C\x9C\x9E\x9E\xFF\xFF"},                              // Š š Œ œ Ž ž Ÿ ÿ
        {"i\xFD\xDD", "I\xDD\xDD", "i\xFD\xFD"},                           // i ý Ý: no dotless i
        {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCase1252(c.text), c.upper) << c.text;
        EXPECT_EQ(lowerCase1252(c.text), c.lower) << c.text;
        EXPECT_TRUE(sameTextIgnoringCase(c.upper, c.lower)) << c.text;
    }
    // Equal beginnings are not enough; the lengths must agree too.
    EXPECT_FALSE(sameTextIgnoringCase("StatInfo.dat", "StatInfo.da"));
    EXPECT_FALSE(sameTextIgnoringCase("\xD7", "\xF7")) << "the two signs are not one letter";
}
