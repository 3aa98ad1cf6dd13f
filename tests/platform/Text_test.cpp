#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, TrimRemovesBlanksAndControlsAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"  MR ", "MR"}, {std::string("1.2\0", 4), "1.2"}, {"\t\r\nA B\x1f", "A B"}, {"   ", ""}, {"", ""},
        {"\xA0x\xA0", "\xA0x\xA0"},  // bytes above 127 are text
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim(text), trimmed) << text;
}

TEST(Text, ParsesWholeDecimal32BitNumbers) {
    struct Case { const char* text; std::optional<int32_t> value; };
    const Case cases[] = {
        {"0", 0},          {"-17", -17},          {"+4", 4},           {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt},  {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"0x10", std::nullopt}, {"1.5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInt32(c.text), c.value) << c.text;
    EXPECT_EQ(parseInt32Or("x", -5), -5);
}
