// Form fonts: the Windows names map to Liberation Sans, points to pixels at 96 dpi.
#include "widgets/Fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "tests/support/QtTestApplication.h"
#include "widgets/Colors.h"

namespace {

using namespace widgets;

// Pixels are points * 96 / 72 rounded to the nearest: 8 points give 10.67, so 11, and 10 points
// give 13.33, so 13.
TEST(Fonts, WindowsNamesAreDrawnWithLiberationSansAtNinetySixDotsPerInch) {
    const struct {
        int points, pixels;
    } sizes[] = {{8, 11}, {9, 12}, {10, 13}, {12, 16}, {14, 19}};
    for (const auto& s : sizes) EXPECT_EQ(widgets::PointsToPixels(s.points), s.pixels) << s.points;

    for (const char* name : {"Arial", "MS Sans Serif"}) {
        const QFont font = widgets::Font(name, 9, true);
        EXPECT_EQ(font.family(), "Liberation Sans") << name;
        EXPECT_EQ(font.pixelSize(), 12);
        EXPECT_TRUE(font.bold());
        // fonts-liberation is installed with the build's dependencies.
        EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans") << name;
    }
    // A name outside the mapping is passed through as given.
    EXPECT_EQ(widgets::Font("Courier New", 10).family(), "Courier New");
}

TEST(Colors, WindowsColourValuesAreBlueGreenRed) {
    EXPECT_EQ(widgets::WinColor(widgets::clRed), QColor(255, 0, 0));
    EXPECT_EQ(widgets::WinColor(widgets::clNavy), QColor(0, 0, 128));
    // 8487297 is 0x818181, equal in all three bytes, so it cannot show a swapped order. The next
    // check can: red 0x12 ends up in the lowest byte and blue 0x56 in the highest.
    EXPECT_EQ(widgets::WinColor(8487297), QColor(129, 129, 129));
    EXPECT_EQ(widgets::ToWinColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}

}  // namespace
