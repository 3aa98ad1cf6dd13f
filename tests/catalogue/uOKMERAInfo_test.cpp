/*
 * Checks the way of Lung CAD results from text to the file records they belong to.
 * ParseOKMERAInfoLine turns one line into a record, ReadOKMERAInfoList does so for a block of
 * lines, and AttachOKMERAInfoList adds the results to a TeqDICOMFileInfo whose file name matches
 * their key. The two parsing functions report errors as a returned text, which is empty when
 * nothing went wrong.
 */
#include "catalogue/uOKMERAInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/uDICOMFileInfo.h"

using namespace NUV_dicom;

namespace {

// Passes the text as a pointer and a length, the form that the reader takes.
std::string readList(const std::string& text, std::vector<TojOKMERAInfo>& list) {
    return ReadOKMERAInfoList(text.data(), text.size(), list);
}

}  // namespace

TEST(OKMERAInfo, ParsesLinesOfFiveWords) {
    struct Case { const char* line; TojOKMERAInfo record; };
    // The second and third words change places in the record: "120 200" becomes 200, 120. Words
    // after the fifth are ignored, a missing label is empty, and a number may carry a plus or
    // minus sign.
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
    // A missing number is treated as an empty word, hence the '' in the message. The last case
    // fails because 99999999999 does not fit a 32-bit integer.
    const Case cases[] = {
        {"", "'' is not a valid integer value"},
        {"IM0001  120 200 14", "'' is not a valid integer value"},  // two blanks leave an empty word
        {"IM0001 120 2x0 14", "'2x0' is not a valid integer value"},
        {"IM0001 120 200", "'' is not a valid integer value"},
        {"IM0001 120 200 99999999999 big", "'99999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // The record is filled beforehand to show that a refused line leaves it as it was, with no
        // field half written.
        TojOKMERAInfo record{"keep", 1, 2, 3, "me"};
        EXPECT_EQ(ParseOKMERAInfoLine(c.line, record), c.error) << c.line;
        EXPECT_EQ(record, (TojOKMERAInfo{"keep", 1, 2, 3, "me"})) << c.line;
    }
}

TEST(OKMERAInfo, ReadsBlocksWithAnyLineEnds) {
    std::vector<TojOKMERAInfo> list;
    // CR LF counts as one line end, and LF or CR alone also ends a line. The end after the fourth
    // line does not start an empty fifth one.
    ASSERT_EQ(readList("IM1 10 20 5 a\r\nIM2 11 21 6 b\nIM3 12 22 7 c\rIM4 13 23 8 d\r\n", list), "");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (TojOKMERAInfo{"IM1", 20, 10, 5, "a"}));
    EXPECT_EQ(list[1], (TojOKMERAInfo{"IM2", 21, 11, 6, "b"}));
    EXPECT_EQ(list[2], (TojOKMERAInfo{"IM3", 22, 12, 7, "c"}));
    EXPECT_EQ(list[3], (TojOKMERAInfo{"IM4", 23, 13, 8, "d"}));

    // The last line needs no line end. A size of 1 also shows that a call replaces the list's
    // earlier contents.
    ASSERT_EQ(readList("IM1 10 20 5 a", list), "");
    EXPECT_EQ(list.size(), 1u);
    ASSERT_EQ(readList("", list), "");
    EXPECT_TRUE(list.empty());
    // A null pointer is accepted with the length 0.
    EXPECT_EQ(ReadOKMERAInfoList(nullptr, 0, list), "");
}

TEST(OKMERAInfo, BadLinesAreSkippedAndNamedAndTheGoodOnesKept) {
    struct Case {
        const char* text;
        const char* error;
        std::vector<std::string> keys;
    };
    // Line numbers start at 1 and count the skipped lines too, so in the second case the short
    // line is number 4. Messages are joined by a line feed with none at the end.
    const Case cases[] = {
        {"IM1 10 20 5 a\nIM2 x 21 6 b\nIM3 12 22 7 c\n",
         "Lung CAD results, line 2 skipped: 'x' is not a valid integer value", {"IM1", "IM3"}},
        {"IM1 10 20 5 a\n\nIM3 12 22 7 c\nIM4 1 2\n",
         "Lung CAD results, line 2 skipped: '' is not a valid integer value\n"
         "Lung CAD results, line 4 skipped: '' is not a valid integer value",
         {"IM1", "IM3"}},
        {"IM1 10 20 5 a\n\r", "Lung CAD results, line 2 skipped: '' is not a valid integer value", {"IM1"}},  // LF CR: two ends
        {"bad\n", "Lung CAD results, line 1 skipped: '' is not a valid integer value", {}},
    };
    for (const Case& c : cases) {
        // The old entry must go even when no line of the text is good, as in the last case.
        std::vector<TojOKMERAInfo> list{{"old", 0, 0, 0, ""}};
        EXPECT_EQ(readList(c.text, list), c.error) << c.text;
        std::vector<std::string> keys;
        for (const TojOKMERAInfo& record : list) keys.push_back(record.Key);
        EXPECT_EQ(keys, c.keys) << c.text;
    }
    std::vector<TojOKMERAInfo> list;
    readList("IM1 10 20 5 a\nIM2 x 21 6 b\nIM3 12 22 7 c\n", list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], (TojOKMERAInfo{"IM3", 22, 12, 7, "c"}));
}

TEST(OKMERAInfo, AResultMarksTheRecordsWhoseFileBaseNameIsItsKey) {
    // Two results share the key IM1, so one file can receive several, in the order of this list.
    const std::vector<TojOKMERAInfo> results = {{"IM1", 1, 2, 3, "a"}, {"IM10", 4, 5, 6, "b"}, {"IM1", 7, 8, 9, "c"}};
    struct Case {
        const char* fileName;
        std::vector<std::string> labels;
    };
    // The base name is what follows the last slash or backslash. It must equal the key in full and
    // in case: IM10, XIM1 and im1 do not match IM1, and in "IM1/IM2" the folder's name does not
    // count.
    const Case cases[] = {
        {"IM1", {"a", "c"}},  {"S1/IM1", {"a", "c"}}, {"DICOM\\S1\\IM1", {"a", "c"}},
        {"IM10", {"b"}},      {"S1/IM10", {"b"}},     {"IM1/IM2", {}},
        {"XIM1", {}},         {"im1", {}},            {"", {}},
    };
    for (const Case& c : cases) {
        TeqDICOMFileInfo record;
        record.FileName = c.fileName;
        // Results already in the record stay in front and the new ones are appended, so the labels
        // are collected from index 1.
        record.OkmeraResults.push_back({"kept", 0, 0, 0, "old"});
        AttachOKMERAInfoList(results, record);
        std::vector<std::string> labels;
        for (size_t i = 1; i < record.OkmeraResults.size(); ++i) labels.push_back(record.OkmeraResults[i].Label);
        EXPECT_EQ(labels, c.labels) << c.fileName;
        EXPECT_EQ(record.OkmeraResults[0].Label, "old");
    }
    // A name that ends in a slash has an empty base name, and an empty key must not match it.
    EXPECT_FALSE(OKMERAInfoMatchesFile({"", 0, 0, 0, ""}, "S1/"));
}

TEST(OKMERAInfo, CloneIsIndependent) {
    // The source is destroyed before the comparison, so the copy has to hold its own texts.
    auto source = std::make_unique<TojOKMERAInfo>(TojOKMERAInfo{"IM1", 1, 2, 3, "label"});
    const auto copy = source->Clone();
    source.reset();
    EXPECT_EQ(*copy, (TojOKMERAInfo{"IM1", 1, 2, 3, "label"}));
}
