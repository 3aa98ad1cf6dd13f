#include "catalogue/uOKMERAInfo.h"

#include <gtest/gtest.h>

namespace {

std::string readList(const std::string& text, std::vector<TojOKMERAInfo>& list) {
    return ReadOKMERAInfoList(text.data(), text.size(), list);
}

}  // namespace

TEST(OKMERAInfo, ParsesLinesOfFiveWords) {
    struct Case { const char* line; TojOKMERAInfo record; };
    const Case cases[] = {
        {"IM0001 120 200 14 nodule", {"IM0001", 200, 120, 14, "nodule"}},
        {"IM0001 120 200 14 nodule extra words", {"IM0001", 200, 120, 14, "nodule"}},
        {"IM0001 120 200 14", {"IM0001", 200, 120, 14, ""}},
        {"IM0001 -3 +4 0 ", {"IM0001", 4, -3, 0, ""}},
    };
    for (const Case& c : cases) {
        TojOKMERAInfo record;
        EXPECT_EQ(ParseOKMERAInfoLine(c.line, record), "") << c.line;
        EXPECT_EQ(record, c.record) << c.line;
    }
}

TEST(OKMERAInfo, RefusesLinesWhoseNumbersAreNotDecimalIntegers) {
    struct Case { const char* line; const char* error; };
    const Case cases[] = {
        {"", "'' is not a valid integer value"},
        {"IM0001  120 200 14", "'' is not a valid integer value"},  // two blanks leave an empty word
        {"IM0001 120 2x0 14", "'2x0' is not a valid integer value"},
        {"IM0001 120 200", "'' is not a valid integer value"},
        {"IM0001 120 200 99999999999 big", "'99999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        TojOKMERAInfo record{"keep", 1, 2, 3, "me"};
        EXPECT_EQ(ParseOKMERAInfoLine(c.line, record), c.error) << c.line;
        EXPECT_EQ(record, (TojOKMERAInfo{"keep", 1, 2, 3, "me"})) << c.line;
    }
}

TEST(OKMERAInfo, ReadsBlocksWithAnyLineEnds) {
    std::vector<TojOKMERAInfo> list;
    ASSERT_EQ(readList("IM1 10 20 5 a\r\nIM2 11 21 6 b\nIM3 12 22 7 c\rIM4 13 23 8 d\r\n", list), "");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (TojOKMERAInfo{"IM1", 20, 10, 5, "a"}));
    EXPECT_EQ(list[1], (TojOKMERAInfo{"IM2", 21, 11, 6, "b"}));
    EXPECT_EQ(list[2], (TojOKMERAInfo{"IM3", 22, 12, 7, "c"}));
    EXPECT_EQ(list[3], (TojOKMERAInfo{"IM4", 23, 13, 8, "d"}));

    ASSERT_EQ(readList("IM1 10 20 5 a", list), "");
    EXPECT_EQ(list.size(), 1u);
    ASSERT_EQ(readList("", list), "");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ReadOKMERAInfoList(nullptr, 0, list), "");
}

TEST(OKMERAInfo, OneBadLineFailsTheWholeBlock) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"IM1 10 20 5 a\nIM2 x 21 6 b\nIM3 12 22 7 c\n", "Lung CAD results, line 2: 'x' is not a valid integer value"},
        {"IM1 10 20 5 a\n\nIM3 12 22 7 c\n", "Lung CAD results, line 2: '' is not a valid integer value"},
        {"IM1 10 20 5 a\n\r", "Lung CAD results, line 2: '' is not a valid integer value"},  // LF CR: two ends
    };
    for (const Case& c : cases) {
        std::vector<TojOKMERAInfo> list{{"old", 0, 0, 0, ""}};
        EXPECT_EQ(readList(c.text, list), c.error) << c.text;
        EXPECT_TRUE(list.empty()) << c.text;
    }
}

TEST(OKMERAInfo, CloneIsIndependent) {
    auto source = std::make_unique<TojOKMERAInfo>(TojOKMERAInfo{"IM1", 1, 2, 3, "label"});
    const auto copy = source->Clone();
    source.reset();
    EXPECT_EQ(*copy, (TojOKMERAInfo{"IM1", 1, 2, 3, "label"}));
}
