// The title panel moves its form by the cursor's movement, teal while
// dragging, navy after.
#include "widgets/TitleDrag.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QToolButton>

#include "tests/support/QtTestApplication.h"
#include "widgets/Colors.h"
#include "widgets/FormParts.h"

namespace {

using namespace widgets;

// Reads the palette rather than drawn pixels, so the form need not be shown, and converts to the
// number format of the cl constants.
int PanelColor(QWidget* panel) { return ToWinColor(panel->palette().color(QPalette::Window)); }

TEST(TitleDrag, MovesTheFormByTheCursorsMovement) {
    QWidget form;
    form.move(100, 100);
    TitlePanel title = AddTitlePanel(&form, QRect(20, 20, 320, 20));
    EXPECT_EQ(title.close->toolTip(), "Close");
    EXPECT_EQ(PanelColor(title.panel), clNavy);

    // Only the left button starts a drag, so the move that follows must leave the form alone.
    title.drag->MouseDown(Qt::RightButton, QPoint(500, 500));
    EXPECT_FALSE(title.drag->IsDragging());
    title.drag->MouseMove(QPoint(510, 500));
    EXPECT_EQ(form.pos(), QPoint(100, 100));

    title.drag->MouseDown(Qt::LeftButton, QPoint(500, 500));
    EXPECT_TRUE(title.drag->IsDragging());
    EXPECT_EQ(PanelColor(title.panel), clTeal);
    title.drag->MouseMove(QPoint(510, 495));
    title.drag->MouseMove(QPoint(530, 505));
    // Movement counts from the press at (500, 500), not from the previous move: (30, 5) added to
    // (100, 100). Adding up both offsets would give (140, 100).
    EXPECT_EQ(form.pos(), QPoint(130, 105));
    title.drag->MouseUp();
    EXPECT_FALSE(title.drag->IsDragging());
    EXPECT_EQ(PanelColor(title.panel), clNavy);
    title.drag->MouseMove(QPoint(600, 600));
    EXPECT_EQ(form.pos(), QPoint(130, 105));
}

}  // namespace
