// The thin slider: where the thumb sits for a position, and what a drag reports.
#include "widgets/TukIndicator.h"

#include <gtest/gtest.h>

#include <QTest>
#include <climits>
#include <cmath>
#include <vector>

#include "tests/support/QtTestApplication.h"

namespace {

using namespace widgets;

// Checks a slider from both sides: setting a maximum and a position must place the thumb, and
// dragging the thumb must set the position and report it. Changes is the listener bound to the
// slider's two callbacks; it keeps the reported values and counts the presses. One test sends
// mouse events through Qt to a shown form, while others call the thumb's mouse handlers directly,
// which needs no window. A maximum that was never set acts as 100.
struct Changes {
    std::vector<int> values;
    int downs = 0;
    void OnChange(int v) { values.push_back(v); }
    void OnDown() { ++downs; }
};

TEST(TukIndicator, TheThumbStaysInsideTheTrack) {
    QWidget form;
    TukIndicator indicator(&form);
    EXPECT_TRUE(indicator.GetHorizontal());
    EXPECT_EQ(indicator.height(), 4);  // thickness 2 + 2
    EXPECT_EQ(indicator.GetThumb()->size(), QSize(11, 4));
    indicator.resize(200, indicator.height());
    QLabel* thumb = indicator.GetThumb();

    struct Case {
        float max, position;
        int left;
    };
    const Case cases[] = {
        {100, 50, 100},   // half way
        {100, 0, 1},      // never below 1
        {100, 100, 188},  // far edge one pixel inside: 200 - 1 - 11
        {100, 250, 188},  // past the maximum: clamped
        {0, 0, 1},        // maximum = minimum: offset 1
        {0, 5, 1},
        {-5, 3, 1},       // a maximum below the minimum becomes the minimum
    };
    for (const Case& c : cases) {
        // The maximum goes first because a position is clamped to the one in force: in the last
        // case -5 becomes 0, so the 3 that follows becomes 0 too.
        indicator.SetMax(c.max);
        indicator.SetPosition(c.position);
        EXPECT_EQ(thumb->x(), c.left) << c.max << " " << c.position;
    }
    EXPECT_EQ(indicator.GetMax(), 0.0f);
    EXPECT_EQ(indicator.GetPosition(), 0.0f);
}

TEST(TukIndicator, DraggingReportsTheTruncatedPosition) {
    QWidget form;
    form.resize(1100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Declared after the form so that it is destroyed first; a form destroyed before it would
    // delete this stack object as its child.
    TukIndicator indicator(&form);
    indicator.resize(1000, indicator.height());
    indicator.show();
    Changes changes;
    indicator.OnChange.Set<&Changes::OnChange>(&changes);
    indicator.OnThumbDown.Set<&Changes::OnDown>(&changes);
    indicator.SetPosition(0);
    QLabel* thumb = indicator.GetThumb();
    ASSERT_EQ(thumb->x(), 1);

    // A move without a press is no drag.
    indicator.FThumbMouseMove(100, 1);
    EXPECT_TRUE(changes.values.empty());

    QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(5, 1));
    EXPECT_EQ(changes.downs, 1);
    // Thumb left 1 + X 378 = 379 pixels of 1000 = 37.9 of the range.
    QTest::mouseMove(thumb, QPoint(378, 1));
    ASSERT_EQ(changes.values.size(), 1u);
    EXPECT_EQ(changes.values[0], 37);
    // The press at X 5 is not subtracted: 379 * 100 / 1000 is 37.9. The position keeps the
    // fraction, and the reported integer drops it.
    EXPECT_NEAR(indicator.GetPosition(), 37.9f, 1e-4);
    EXPECT_EQ(thumb->x(), 379);
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, QPoint(0, 1));
    indicator.FThumbMouseMove(10, 1);
    EXPECT_EQ(changes.values.size(), 1u);
}

TEST(TukIndicator, NumbersThatAreNoPositionsKeepTheThumbOnTheTrack) {
    TukIndicator indicator(nullptr);
    indicator.resize(100, indicator.height());
    Changes changes;
    indicator.OnChange.Set<&Changes::OnChange>(&changes);
    indicator.SetPosition(std::nanf(""));
    EXPECT_EQ(indicator.GetPosition(), 0.0f);
    indicator.SetMax(std::nanf(""));
    EXPECT_EQ(indicator.GetMax(), 0.0f);
    indicator.SetMax(INFINITY);
    indicator.SetPosition(INFINITY);
    EXPECT_EQ(indicator.GetThumb()->x(), 1);
    indicator.SetMax(3e38f);
    indicator.FThumbMouseDown();
    // The thumb's left edge is 1 or more, so the move means at least 51 of 100 pixels, over
    // 1.5e38. No int holds that, and the report must stop at INT_MAX.
    indicator.FThumbMouseMove(50, 0);
    ASSERT_EQ(changes.values.size(), 1u);
    EXPECT_EQ(changes.values[0], INT_MAX);
}

TEST(TukIndicator, ADragOnATrackOfNoLengthIsIgnored) {
    TukIndicator indicator(nullptr);
    indicator.resize(0, indicator.height());
    Changes changes;
    indicator.OnChange.Set<&Changes::OnChange>(&changes);
    indicator.FThumbMouseDown();
    // Pixels become a position by a division by the track's length, which is 0 here, so the move
    // must neither report nor change anything.
    indicator.FThumbMouseMove(5, 0);
    EXPECT_TRUE(changes.values.empty());
    EXPECT_EQ(indicator.GetPosition(), 0.0f);
}

TEST(TukIndicator, TurningSwapsTheSizesOnceAndTheSameOrientationChangesNothing) {
    TukIndicator indicator(nullptr);
    indicator.resize(300, 4);
    indicator.SetPosition(50);
    const QRect thumb = indicator.GetThumb()->geometry();
    indicator.SetHorizontal(true);
    EXPECT_EQ(indicator.size(), QSize(300, 4));
    EXPECT_EQ(indicator.GetThumb()->geometry(), thumb);

    indicator.SetHorizontal(false);
    EXPECT_EQ(indicator.size(), QSize(4, 300));
    // Position 50 put the thumb 150 pixels along. Turning swaps x with y and width with height, so
    // it now lies 150 pixels down.
    EXPECT_EQ(indicator.GetThumb()->geometry(), QRect(thumb.y(), thumb.x(), thumb.height(), thumb.width()));
    EXPECT_EQ(indicator.GetThumb()->cursor().shape(), Qt::SizeVerCursor);
    indicator.SetPosition(100);
    EXPECT_EQ(indicator.GetThumb()->y(), 300 - 1 - 11);

    indicator.SetThickness(0);
    EXPECT_EQ(indicator.GetThickness(), 1);
}

}  // namespace
