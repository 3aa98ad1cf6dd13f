/*
 * Drives a canvas with synthetic Qt mouse events and checks what it reports, which cursor it shows
 * and which pixels its bitmap holds. A recorder turns each callback into a line of text, so a test
 * compares the order and the arguments of the events in one step. The fixture rebuilds parent,
 * canvas and recorder for each of its tests, while the screen cursor, the screen height and the
 * screen depth are shared by the whole process and are set again by the tests that change them.
 * The render and MPR tests build canvases of their own, because they need another screen depth or
 * another canvas class.
 */
#include "canvases/TeqCanvasBasis.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <cstring>
#include <QWidget>
#include <string>
#include <vector>

#include "platform_qt/Cursors.h"
#include "tests/support/QtTestApplication.h"
#include "canvases/CanvasCursors.h"
#include "viewer/pixels/uDisplayTools.h"
#include "widgets/TukIndicator.h"

namespace {

using namespace viewer::qt;

// The tool events of a canvas, as text.
struct Events {
    // Entries stand in the order in which the callbacks ran; a test that wants one gesture alone
    // clears the log first.
    std::vector<std::string> log;
    void Press(int32_t i) { log.push_back("press " + std::to_string(i)); }
    void Move(int32_t dx, int32_t dy) { log.push_back("move " + std::to_string(dx) + "," + std::to_string(dy)); }
    // The vertical distance comes first here, unlike in Move: a drag by (4, -2) logs "wl -2,4".
    void WindowLevel(int32_t dy, int32_t dx) {
        log.push_back("wl " + std::to_string(dy) + "," + std::to_string(dx));
    }
    // Logged in rounded thousandths, so that a float can be compared as text: a change of about
    // -0.002 becomes "zoom -2".
    void Zoom(float change) { log.push_back("zoom " + std::to_string(std::lround(change * 1000))); }
    void MeasureDown(int32_t x, int32_t y) {
        log.push_back("measure down " + std::to_string(x) + "," + std::to_string(y));
    }
    void MeasureMove(int32_t dx, int32_t dy) {
        log.push_back("measure move " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void MeasureUp() { log.push_back("measure up"); }
    void MagnifierDown(int32_t x, int32_t y) {
        log.push_back("magnifier down " + std::to_string(x) + "," + std::to_string(y));
    }
    void MagnifierMove(int32_t x, int32_t y) {
        log.push_back("magnifier move " + std::to_string(x) + "," + std::to_string(y));
    }
    void MagnifierUp() { log.push_back("magnifier up"); }
    void Step(int32_t steps) { log.push_back("step " + std::to_string(steps)); }
    // Not connected by Bind, which takes the common canvas class; the MPR test connects it itself.
    void Indicator(int32_t position) { log.push_back("indicator " + std::to_string(position)); }

    // The callbacks are given this object's address, so the recorder must stay in place for as
    // long as the canvas can report.
    void Bind(TeqCanvasProcess& canvas) {
        canvas.OnPress.Set<&Events::Press>(this);
        canvas.OnMove.Set<&Events::Move>(this);
        canvas.OnWindowLevel.Set<&Events::WindowLevel>(this);
        canvas.OnZoom.Set<&Events::Zoom>(this);
        canvas.OnMeasureDown.Set<&Events::MeasureDown>(this);
        canvas.OnMeasureMove.Set<&Events::MeasureMove>(this);
        canvas.OnMeasureUp.Set<&Events::MeasureUp>(this);
        canvas.OnMagnifierDown.Set<&Events::MagnifierDown>(this);
        canvas.OnMagnifierMove.Set<&Events::MagnifierMove>(this);
        canvas.OnMagnifierUp.Set<&Events::MagnifierUp>(this);
        canvas.OnStep.Set<&Events::Step>(this);
    }
};

class Canvas : public ::testing::Test {
protected:
    // A 200 x 200 canvas leaves 192 x 172 for the image, so a 100 x 80 image is centred at x = 4 +
    // (192 - 100) / 2 = 50 and y = 20 + 4 + (172 - 80) / 2 = 70. The margin test relies on this
    // place.
    void SetUp() override {
        parent.resize(400, 400);
        parent.show();
        canvas.SetWidth(200);
        canvas.SetHeight(200);
        canvas.SetVisible(true);
        canvas.SetImageWidth(100);
        canvas.SetImageHeight(80);
        events.Bind(canvas);
    }
    // The screen cursor belongs to the application and not to the canvas, so a drag cursor left by
    // one test would otherwise be seen by the next.
    void TearDown() override { platform::SetScreenCursor(platform::kDefaultCursor); }
    // A left-button drag on the image from (x, y) by (dx, dy) in one move.
    void DragOnImage(QPoint from, QPoint by, Qt::MouseButton button = Qt::LeftButton) {
        // Both points are in the image widget's own coordinates, not the panel's.
        QWidget* image = canvas.GetImage();
        QTest::mousePress(image, button, {}, from);
        // In a Qt move event no button has changed, so the held one is passed in the set of
        // pressed buttons. The global point is mapped from the same local point to keep the two
        // positions consistent.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), image->mapToGlobal(QPointF(from + by)), Qt::NoButton,
                         button, {});
        // sendEvent delivers at once, so the move has been handled before the release is sent.
        QApplication::sendEvent(image, &move);
        QTest::mouseRelease(image, button, {}, from + by);
    }

    // Members are destroyed in reverse order, so the canvas goes before the parent widget it was
    // built on.
    QWidget parent;
    TeqCanvasProcessUsual canvas{&parent, 2};
    Events events;
};

// The room is the canvas size less 8 in width and less 28 in height: 200 gives 192 and 172. Only
// the image width of 1000 exceeds it; the height of 100 is kept and centred, which gives y = 20 +
// 36 + 4 = 60.
TEST_F(Canvas, SizesAreRaisedToTheirMinimumsAndTheImageIsCentred) {
    canvas.SetWidth(10);
    canvas.SetHeight(10);
    EXPECT_EQ(canvas.GetWidth(), 20);
    EXPECT_EQ(canvas.GetHeight(), 40);
    canvas.SetWidth(200);
    canvas.SetHeight(200);
    EXPECT_EQ(canvas.GetAvailableWidth(), 192);
    EXPECT_EQ(canvas.GetAvailableHeight(), 172);
    canvas.SetImageWidth(1000);  // cut to the room
    canvas.SetImageHeight(100);
    EXPECT_EQ(canvas.GetImageWidth(), 192);
    EXPECT_EQ(canvas.GetImage()->x(), 4);
    EXPECT_EQ(canvas.GetImage()->y(), 20 + (172 - 100) / 2 + 4);
}

// One canvas goes through all the modes, so each SetToolMode must also replace what the previous
// tool left behind. Distances are counted from the press, while the magnifier reports the point
// itself: (10, 10) moved by (4, -2) is "14,8".
TEST_F(Canvas, DispatchAndCursorsByToolMode) {
    struct Case {
        int32_t mode;
        std::vector<std::string> events;
        int32_t cursorAfter;
    };
    // Image at (50, 70) in the panel; the press at image point (10, 10), the drag by (4, -2).
    const Case cases[] = {
        {0, {"press 2"}, platform::kDefaultCursor},
        {1, {"press 2", "move 4,-2"}, kCursorPoint},
        {2, {"press 2", "magnifier down 10,10", "magnifier move 14,8", "magnifier up"}, kCursorMagnify},
        {3, {"press 2", "measure down 10,10", "measure move 4,-2", "measure up"}, kCursorMeasurement},
        {6, {"press 2", "measure down 10,10", "measure move 4,-2", "measure up"}, kCursorMeasurement},
        {7, {"press 2", "wl -2,4"}, kCursorWindowLevel},
        {8, {"press 2", "zoom -2"}, kCursorZoom},
        {9, {"press 2"}, kCursorClipboard},
    };
    for (const Case& c : cases) {
        canvas.SetToolMode(c.mode);
        // Cleared after the mode is set, so that the comparison covers the drag alone.
        events.log.clear();
        DragOnImage({10, 10}, {4, -2});
        EXPECT_EQ(events.log, c.events) << c.mode;
        EXPECT_EQ(canvas.GetCursor(), c.cursorAfter) << c.mode;
    }
}

TEST_F(Canvas, RightButtonAndMarginPresses) {
    canvas.SetToolMode(3);
    DragOnImage({10, 10}, {4, 4}, Qt::RightButton);
    EXPECT_TRUE(events.log.empty());
    // x = 2 lies left of the image, which starts at 50, so the panel gets this press. It selects
    // the canvas but starts no measurement; the release still reports "measure up".
    QTest::mousePress(canvas.GetPanel(), Qt::LeftButton, {}, {2, 30});
    QTest::mouseRelease(canvas.GetPanel(), Qt::LeftButton, {}, {2, 30});
    EXPECT_EQ(events.log, (std::vector<std::string>{"press 2", "measure up"}));
}

TEST_F(Canvas, MoveShowsTheGrabCursorOverTheScreenWhileDragging) {
    canvas.SetToolMode(1);
    // The press is held without a release, because the grab cursor is there only while the button
    // is down.
    QTest::mousePress(canvas.GetImage(), Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(platform::ScreenCursor(), kCursorMove);
    EXPECT_EQ(canvas.GetCursor(), kCursorMove);
    canvas.SetToolMode(1);  // unchanged mode: the cursor stays
    EXPECT_EQ(canvas.GetCursor(), kCursorMove);
    QTest::mouseRelease(canvas.GetImage(), Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(platform::ScreenCursor(), platform::kDefaultCursor);
    EXPECT_EQ(canvas.GetCursor(), kCursorPoint);
}

// Steps are whole numbers of distance * images / half the screen height, cut towards zero. A move
// that gives 0 keeps the old starting point: 15 is 5 pixels from 10 and gives nothing, then 16 is
// 6 pixels from 10 and gives 1200 / 1024 = 1. Had the start moved to 15, the slow drag would never
// step.
TEST_F(Canvas, StackNavigationStepsByHalfTheScreenForTheSeries) {
    TeqCanvasProcess::SetScreenHeight(1024);
    canvas.SetImageCount(100);
    canvas.SetToolMode(10);
    QWidget* image = canvas.GetImage();
    QTest::mousePress(image, Qt::LeftButton, {}, {10, 10});
    for (int y : {15, 16, 21, 10}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(10, y), image->mapToGlobal(QPointF(10, y)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(image, &move);
    }
    QTest::mouseRelease(image, Qt::LeftButton, {}, {10, 10});
    // 5 pixels: 1000 / 1024 = 0; 6 pixels: 1; then 5 from 16: 0, and 6 back from 16: -1.
    EXPECT_EQ(events.log, (std::vector<std::string>{"press 2", "step 1", "step -1"}));
    // The height is set on the class, so 1024 would otherwise stay in force for the canvases of
    // later tests.
    TeqCanvasProcess::SetScreenHeight(0);
}

TEST_F(Canvas, ScreenBufferRowsLandTopDownInTheirColours) {
    // Bottom-up rows of blue, green, red; a buffer wider than the image is
    // cut to it. Odd widths reach the pixels after the last whole step.
    for (const int32_t bufferWidth : {11, 13, 37}) {
        SCOPED_TRACE(bufferWidth);
        const int32_t width = 11, height = 3;
        canvas.SetImageWidth(width);
        canvas.SetImageHeight(height);
        std::vector<uint8_t> bits;
        // The rows are packed without padding: 11 pixels take 33 bytes, so a reader that rounds
        // rows up to four bytes would shift the colours.
        for (int32_t row = 0; row < height; ++row)
            for (int32_t x = 0; x < bufferWidth; ++x)
                bits.insert(bits.end(), {uint8_t(x), uint8_t(10 * row), uint8_t(200 + x)});
        canvas.DrawScreenBuffer(bits.data(), bufferWidth, height, 3);
        // The last row of the buffer is the top row of the image: pixel (10, 0) has red 200 + 10,
        // green 10 * 2 and blue 10.
        const QImage& image = *canvas.GetBitmap();
        ASSERT_EQ(image.size(), QSize(width, height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(image.pixel(x, y), qRgb(200 + x, 10 * (height - 1 - y), x)) << x << "," << y;
        // grab() runs the widget's painting, so this checks the path to the screen as well as the
        // stored bitmap.
        EXPECT_EQ(canvas.GetImage()->grab().toImage().pixel(width - 1, 0), qRgb(210, 20, 10)) << "painted as held";
    }
}

// A render writes the bitmap's own rows, its first row the bitmap's last:
// opaque 32-bit pixels on a 24-bit screen, grey bytes on an 8-bit one. The
// other depth, and a size beyond the room, are refused.
TEST(CanvasRenderRows, RenderRowsAreTheBitmapsRowsFromTheBottomAtTheScreensDepth) {
    const int32_t saved = viewer::TyxDisplayTools::GetScreenDepth();
    for (const int32_t depth : {24, 8}) {
        SCOPED_TRACE(depth);
        // Set before the canvas is built, so that the canvas works at this depth from its start.
        viewer::TyxDisplayTools::SetScreenDepth(depth);
        QWidget parent;
        TeqCanvasProcessUsual canvas(&parent, 1);
        canvas.SetWidth(200);
        canvas.SetHeight(200);
        const int32_t bytes = depth == 24 ? 3 : 1, width = 10, height = 5;
        // 4 - bytes is the depth that does not match: 1 on the 24-bit screen, 3 on the 8-bit one.
        // A refusal shows as a null bottom pointer, which callers must test before they write.
        EXPECT_EQ(canvas.GetRenderRows(width, height, 4 - bytes).bottom, nullptr);
        EXPECT_EQ(canvas.GetRenderRows(canvas.GetAvailableWidth() + 4, height, bytes).bottom, nullptr);
        const viewer::TyxScreenRows rows = canvas.GetRenderRows(width, height, bytes);
        ASSERT_NE(rows.bottom, nullptr);
        // A request for 3 bytes is answered with 4 per pixel, so the writer must step by the
        // returned size and not by the one it asked for.
        ASSERT_EQ(rows.bytesPerPixel, depth == 24 ? 4 : 1);
        EXPECT_EQ(canvas.GetImage()->size(), QSize(width, height));
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i) {
                // Row(0) is the lowest row of the picture.
                uint8_t* pixel = rows.Row(j) + i * rows.bytesPerPixel;
                if (rows.bytesPerPixel == 4) {
                    // The bytes lie in memory as blue, green, red and alpha; alpha is 0xFF because
                    // the pixels must be opaque.
                    const uint8_t bgra[4] = {uint8_t(i), uint8_t(10 * j), 200, 0xFF};
                    std::memcpy(pixel, bgra, 4);
                } else {
                    *pixel = uint8_t(10 * j + i);
                }
            }
        const QImage& image = *canvas.GetBitmap();
        ASSERT_EQ(image.size(), QSize(width, height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Image rows count from the top and render rows from the bottom: with a height of
                // 5, y = 0 is j = 4, so the grey value at (3, 0) is 43.
                const int32_t j = height - 1 - y;
                if (depth == 24)
                    ASSERT_EQ(image.pixel(x, y), qRgb(200, 10 * j, x)) << x << "," << y;
                else
                    ASSERT_EQ(image.pixelIndex(x, y), 10 * j + x) << x << "," << y;
            }
    }
    viewer::TyxDisplayTools::SetScreenDepth(saved);
}

// The callback is connected before the setters run, so the empty log shows that they are silent.
// The maximum itself is allowed: 55 is cut to 40, not to 39.
TEST(CanvasMPR, IndicatorIsSetWithoutItsEventAndKeptBelowItsMaximum) {
    QWidget parent;
    TeqCanvasProcessMPR canvas(&parent, 1);
    canvas.SetWidth(200);
    canvas.SetHeight(200);
    // The MPR canvas gives up 20 pixels more than the usual one, so 152 remain of 200.
    EXPECT_EQ(canvas.GetAvailableHeight(), 200 - 8 - 20 - 20);
    Events events;
    canvas.OnIndicatorChange.Set<&Events::Indicator>(&events);
    // Setting the maximum also moves the position to its middle, 20 of 40.
    canvas.SetIndicatorMax(40);
    EXPECT_EQ(canvas.GetIndicator()->GetPosition(), 20.0f);
    canvas.SetIndicatorPosition(55);
    EXPECT_EQ(canvas.GetIndicator()->GetPosition(), 40.0f);
    EXPECT_EQ(canvas.GetValueLabel()->text(), "40");
    canvas.SetIndicatorPosition(7);
    EXPECT_EQ(canvas.GetValueLabel()->text(), "7");
    EXPECT_TRUE(events.log.empty());
    canvas.GetIndicator()->OnChange(12);  // as a drag reports it
    EXPECT_EQ(events.log, std::vector<std::string>{"indicator 12"});
}

}  // namespace
