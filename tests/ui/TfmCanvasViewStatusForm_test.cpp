// The layout chooser and the auto-close that both choosers share: a click
// closes the form before the layout is reported; the form closes once the
// pointer is 4 pixels outside it, not at 3.
#include "ui/toolwindows/TfmCanvasViewStatusForm.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include "platform/Timer.h"
#include "platform_qt/CursorPos.h"
#include "tests/support/QtTestApplication.h"
#include "ui/toolwindows/TAutoCloseFrameFrame.h"

namespace {

using namespace ui;

// The clock and the cursor are declared before the form, so they are built before it and outlive
// it.
struct ViewStatusTest : ::testing::Test {
    platform::ManualClock clock;
    platform::FakeCursorPos cursor;
    TfmCanvasViewStatusForm form;
    std::vector<std::pair<int32_t, bool>> reports;  // layout, form visible then
    // Reads the visibility at the moment of the call; asking after the click could not tell
    // whether the form closed before or after reporting.
    void OnChangeLocation(int32_t layout) { reports.emplace_back(layout, form.isVisible()); }
    void SetUp() override {
        form.OnChangeLocation.Set<&ViewStatusTest::OnChangeLocation>(this);
        form.move(200, 100);
    }
};

TEST_F(ViewStatusTest, EachButtonClosesTheFormThenReportsItsLayout) {
    EXPECT_EQ(form.size(), QSize(35, 129));
    struct Case { QToolButton* button; int32_t layout; const char* hint; };
    const Case cases[] = {{form.tbViewSingle, 0, "Single Screen"},
                          {form.tbViewHorizontal, 1, "Dual Screen Horizontal"},
                          {form.tbViewVertical, 2, "Dual Screen Vertical"},
                          {form.tbViewFour, 7, "Fourplex"}};
    for (const Case& c : cases) {
        // Puts the pointer inside the form, which stands at 200, 100, so that the click is what
        // closes it.
        cursor.MoveTo(QPoint(210, 110));
        form.show();
        c.button->click();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), std::make_pair(c.layout, false)) << c.hint;
        EXPECT_EQ(c.button->toolTip(), c.hint);
        EXPECT_EQ(c.button->size(), QSize(31, 31));
    }
}

TEST_F(ViewStatusTest, ClosesWithin200msOnceThePointerIsFourPixelsOutside) {
    const QRect r = form.geometry();
    struct Case { QPoint at; bool closes; };
    // The far edges are counted from left + width, one pixel beyond QRect::right(). With left 200
    // and width 35, 238 keeps the form open and 239 closes it; on the near side 197 keeps it and
    // 196 closes it.
    const Case cases[] = {
        {QPoint(r.left() - 3, r.top()), false},
        {QPoint(r.left() - 4, r.top()), true},
        {QPoint(r.left() + r.width() + 3, r.top() + 5), false},
        {QPoint(r.left() + r.width() + 4, r.top() + 5), true},
        {QPoint(r.left() + 5, r.top() - 4), true},
        {QPoint(r.left() + 5, r.top() + r.height() + 3), false},
        {QPoint(r.left() + 5, r.top() + r.height() + 4), true},
    };
    for (const Case& c : cases) {
        cursor.MoveTo(QPoint(r.left() + 1, r.top() + 1));
        form.show();
        clock.Advance(400);  // stays open while the pointer is over it
        ASSERT_TRUE(form.isVisible());
        cursor.MoveTo(c.at);
        // Splitting the 200 ms into 199 and 1 pins the moment: the form is still there at 199 ms
        // in each case and gone at 200 ms only where the pointer is far enough out.
        clock.Advance(199);
        EXPECT_TRUE(form.isVisible());
        clock.Advance(1);
        EXPECT_EQ(!form.isVisible(), c.closes) << c.at.x() << "," << c.at.y();
        // Closes the form for the cases that left it open, so each case starts with a fresh show.
        form.close();
        clock.Advance(1000);
    }
    EXPECT_TRUE(reports.empty());  // leaving chooses nothing
}

}  // namespace
