// Overlay shapes on an image: the painter's pixel rules, the monochrome
// second pass, arcs at inner points, and saving and restoring what lies under
// a shape.
#include "widgets/TyxShape.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "tests/support/QtTestApplication.h"
#include "widgets/Colors.h"
#include "widgets/TyxPaletteManager.h"
#include "widgets/WinPainter.h"

namespace {

using namespace widgets;

using widgets::WinPainter;

// A grey image with a pattern, so that a restore that puts back the wrong
// pixels shows.
QImage PatternImage(int width = 120, int height = 90, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    // The table has to be there before the first setPixel, which refuses an index beyond the
    // table.
    if (format == QImage::Format_Indexed8) image.setColorTable(TyxPaletteManager::GreyTable());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Greys from 20 to 219, so pure black and pure white never occur in the pattern; (3,
            // 0) gives 41, and (10, 10) wraps to 20.
            const int v = (x * 7 + y * 13) % 200 + 20;
            if (format == QImage::Format_Indexed8)
                image.setPixel(x, y, static_cast<uint>(v));
            else
                image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

bool SameBytes(const QImage& a, const QImage& b) {
    // Lines of different length or format can't be compared byte by byte, so these are ruled out
    // first. Comparing whole lines also covers RGB32's fourth byte, which pixel colours don't
    // show.
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.bytesPerLine())) != 0)
            return false;
    return true;
}

int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

TEST(WinPainter, ALineLeavesOutItsLastPixelAndAPolylineDrawsEveryJointOnce) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    WinPainter canvas(&image);
    canvas.SetPenColor(widgets::clWhite);
    canvas.MoveTo(2, 3);
    canvas.LineTo(12, 3);
    EXPECT_EQ(image.pixel(2, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(11, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(12, 3), qRgb(0, 0, 0));
    EXPECT_EQ(CountPixels(image, qRgb(255, 255, 255)), 10);

    // A closed square drawn in XOR twice leaves nothing: no pixel is touched twice.
    image.fill(Qt::black);
    // Each side of the square is 10 pixels without its end, and each corner belongs to the line
    // that starts there: 4 * 10 = 40. Were the ends drawn too, XOR would wipe out the corners in
    // the first pass and leave 36.
    canvas.SetPenMode(widgets::PenMode::Xor);
    for (int pass = 0; pass < 2; ++pass) {
        canvas.MoveTo(4, 4);
        canvas.LineTo(14, 4);
        canvas.LineTo(14, 14);
        canvas.LineTo(4, 14);
        canvas.LineTo(4, 4);
        if (pass == 0) {
            EXPECT_EQ(CountPixels(image, qRgb(255, 255, 255)), 40);
        }
    }
    EXPECT_EQ(CountPixels(image, qRgb(255, 255, 255)), 0);
}

TEST(WinPainter, EllipseAndArcStopShortOfTheRightAndBottomEdges) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    WinPainter canvas(&image);
    canvas.SetPenColor(widgets::clWhite);
    canvas.Ellipse(10, 10, 21, 31);
    QRect drawn;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255)) drawn |= QRect(x, y, 1, 1);
    EXPECT_EQ(drawn, QRect(QPoint(10, 10), QPoint(20, 30)));

    // Counter-clockwise from the ray to the right to the ray upwards: the
    // upper right quarter only.
    image.fill(Qt::black);
    // The box has its centre at (20, 20) and a radius of 20; the last two pairs of arguments are
    // points on the start and end rays. At 45 degrees the arc lies 20 * 0.707 = 14 off the centre
    // in both directions: (34, 6).
    canvas.Arc(0, 0, 41, 41, 40, 20, 20, 0);
    EXPECT_EQ(image.pixel(34, 6), qRgb(255, 255, 255));  // on the arc at 45 degrees
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                ASSERT_GE(x, 20) << y;
                ASSERT_LE(y, 20) << x;
            }
    // The other way round gives the other three quarters.
    image.fill(Qt::black);
    canvas.Arc(0, 0, 41, 41, 20, 0, 40, 20);
    EXPECT_EQ(image.pixel(34, 6), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(6, 34), qRgb(255, 255, 255));
}

TEST(WinPainter, TextOutPaintsItsBackgroundAndCopyRectIsClipped) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    WinPainter canvas(&image);
    canvas.SetFont(QFont("Liberation Sans", 12));
    canvas.SetTextColor(widgets::clBlack);
    canvas.SetBkColor(widgets::clWhite);
    canvas.TextOut(5, 5, "Ab");
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));  // background at the top left
    // The background box may cover fewer than 40 pixels a text row: at a text height of 18, say,
    // more than 3200 - 720 = 2480 pixels stay black. The letters themselves are black and count as
    // such.
    EXPECT_GT(CountPixels(image, qRgb(0, 0, 0)), 80 * 40 - (canvas.TextHeight() * 40));

    QImage source = PatternImage(10, 10);
    image.fill(Qt::black);
    // The target starts 3 columns left of the image and ends 5 rows below it. What remains is x 0
    // to 6 and y 35 to 39, taken from source columns 3 to 9 and rows 0 to 4; the clipping must
    // move the source along with the target.
    canvas.CopyRect(QRect(-3, 75 - 40, 10, 10), source, QRect(0, 0, 10, 10));
    EXPECT_EQ(image.pixel(0, 35), source.pixel(3, 0));
    EXPECT_EQ(image.pixel(6, 39), source.pixel(9, 4));
}

TEST(TyxShape, AMonochromeLineHasItsWhiteCopyTwoPixelsOff) {
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    TyxShapeLine line;
    line.SetImage(&image);
    line.SetMonochrome(1);
    line.SetCountPoints(2);
    line.SetPoint(10, 10, 0);
    line.SetPoint(50, 30, 1);
    // On a line going down to the right the copy's start moves by (-2, -2) and its end by (+2,
    // -2). It then runs over x 8 to 51, one pixel a column, hence 44 white pixels against 40
    // black.
    line.Show();
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    EXPECT_EQ(image.pixel(8, 8), white);     // the copy starts at (8, 8)
    EXPECT_EQ(image.pixel(52, 28), qRgb(128, 128, 128));  // and ends before (52, 28)
    EXPECT_EQ(image.pixel(10, 10), black);
    // Each line leaves out its last pixel: 44 white, 40 black.
    EXPECT_EQ(CountPixels(image, white), 44);
    EXPECT_EQ(CountPixels(image, black), 40);
    // The points are back where they were.
    EXPECT_EQ(line.GetPoint(0), QPoint(10, 10));
    EXPECT_EQ(line.GetPoint(1), QPoint(50, 30));

    // A line going up and to the right keeps the offset's sign: (8, 28) to (48, 8).
    image.fill(qRgb(128, 128, 128));
    line.SetPoint(10, 30, 0);
    line.SetPoint(50, 10, 1);
    line.Draw();
    EXPECT_EQ(image.pixel(8, 28), white);
    // Here both ends move by (-2, -2), so x runs from 8 to 47 and the end at 48 is left out.
    EXPECT_EQ(image.pixel(47, 8), white);
}

TEST(TyxShape, ArcsAreDrawnAtInnerPointsOnly) {
    struct Case {
        int points;
        bool arc;
    };
    // Two points have no inner one, so asking for angles must change nothing; with three the
    // middle point gets the arc.
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        QImage plain(100, 100, QImage::Format_RGB32), angled(100, 100, QImage::Format_RGB32);
        plain.fill(Qt::black);
        angled.fill(Qt::black);
        const QPoint points[] = {{20, 80}, {50, 50}, {80, 80}};
        for (QImage* image : {&plain, &angled}) {
            TyxShapeLine line;
            line.SetImage(image);
            line.SetShowAngles(image == &angled);
            line.SetArcRadius(10);
            line.SetCountPoints(c.points);
            for (int i = 0; i < c.points; ++i) line.SetPoint(points[i].x(), points[i].y(), i);
            line.Draw();
        }
        EXPECT_EQ(plain != angled, c.arc) << c.points << " points";
        if (c.arc) {
            // The arc lies below the middle point, between the legs.
            EXPECT_TRUE(angled.pixel(49, 59) == qRgb(255, 0, 0) || angled.pixel(50, 59) == qRgb(255, 0, 0));
            // An arc on the outer side or a full circle of radius 10 would cross this row, 9
            // pixels above the middle point.
            for (int x = 40; x <= 60; ++x) EXPECT_EQ(angled.pixel(x, 41), qRgb(0, 0, 0)) << x;
        }
    }
}

TEST(TyxShape, TheSavedBoxGrowsByHalfTheMarginAndStaysInsideTheImage) {
    QImage image = PatternImage();
    TyxShapeLine line;
    line.SetImage(&image);
    line.SetCountPoints(2);
    line.SetPoint(40, 30, 0);
    line.SetPoint(60, 50, 1);
    line.SetArcRadius(20);
    EXPECT_EQ(line.GetSaver().GetPenWidth(), 40);
    line.SaveBackground();
    // The radius of 20 asks for a margin of 40, half of it on each side, and one pixel more at the
    // left and top: (19, 9) to (80, 70), both corners included.
    EXPECT_EQ(line.GetSaver().GetBox(), QRect(QPoint(40 - 21, 30 - 21), QPoint(60 + 20, 50 + 20)));

    // Handles past the left and top edges: the box starts at 0.
    TyxShapeLine edge;
    edge.SetImage(&image);
    edge.SetHandleSize(8);
    edge.SetShowHandles(1);
    edge.SetCountPoints(2);
    edge.SetPoint(2, 1, 0);
    edge.SetPoint(30, 20, 1);
    edge.SaveBackground();
    EXPECT_EQ(edge.GetSaver().GetBox().topLeft(), QPoint(0, 0));
    // Past the right and bottom edges: cut to the image.
    edge.SetPoint(118, 88, 1);
    edge.SaveBackground();
    EXPECT_EQ(edge.GetSaver().GetBox().bottomRight(), QPoint(119, 89));
}

TEST(TyxShape, ShowThenRestoreLeavesTheImageAsItWas) {
    struct Case {
        QImage::Format format;
        bool monochrome;
        int handles;
        int width;
    };
    const Case cases[] = {
        {QImage::Format_RGB32, false, 0, 1},
        {QImage::Format_RGB32, true, 6, 1},
        {QImage::Format_RGB32, true, 0, 1},  // the white copy lies two pixels off the points
        {QImage::Format_RGB888, false, 8, 3},
        {QImage::Format_Indexed8, true, 6, 2},
    };
    for (const Case& c : cases) {
        const QImage before = PatternImage(120, 90, c.format);
        QImage image = before;
        for (int kind = 0; kind < 2; ++kind) {
            TyxShapeLine line;
            TyxShapeEllipse ellipse;
            // The cast lets both branches yield the base class by reference, so that the shape
            // isn't copied.
            TyxShape& shape = kind == 0 ? static_cast<TyxShape&>(line) : ellipse;
            line.SetShowAngles(1);
            line.SetArcRadius(15);
            shape.SetImage(&image);
            shape.SetMonochrome(c.monochrome);
            shape.SetHandleSize(c.handles);
            shape.SetShowHandles(c.handles > 0);
            shape.SetLineWidth(c.width);
            shape.SetCountPoints(3);
            // The outer points lie at the left and right edges, so the saved box is cut there and
            // the restore has to put the cut box back in its place.
            shape.SetPoint(1, 5, 0);
            shape.SetPoint(60, 45, 1);
            shape.SetPoint(119, 3, 2);
            shape.Show();
            // Without a visible change the restore below would pass without doing anything.
            EXPECT_FALSE(SameBytes(image, before)) << "format " << c.format << " kind " << kind;
            shape.RestoreBackground();
            EXPECT_TRUE(SameBytes(image, before)) << "format " << c.format << " kind " << kind;
        }
    }
}

TEST(TyxShape, RestoringAfterClearBackgroundChangesNothing) {
    QImage image = PatternImage();
    TyxShapeEllipse ellipse;
    ellipse.SetImage(&image);
    ellipse.SetCountPoints(2);
    ellipse.SetPoint(10, 10, 0);
    ellipse.SetPoint(70, 50, 1);
    ellipse.Show();
    const QImage drawn = image;
    ellipse.ClearBackground();
    ellipse.RestoreBackground();
    EXPECT_TRUE(SameBytes(image, drawn));
}

TEST(TyxShape, PointsOutsideTheCountAreIgnoredAndTheCountIsKeptToTen) {
    TyxShapeLine line;
    // A count outside 0 to 10 is refused and the old one stays, here 0; it isn't cut to 10.
    line.SetCountPoints(11);
    EXPECT_EQ(line.GetCountPoints(), 0);
    line.SetCountPoints(-1);
    EXPECT_EQ(line.GetCountPoints(), 0);
    line.SetCountPoints(10);
    EXPECT_EQ(line.GetCountPoints(), 10);
    line.SetCountPoints(2);
    line.SetPoint(5, 6, 2);
    EXPECT_EQ(line.GetPoint(2), QPoint(-1, -1));
    line.SetPoint(5, 6, 1);
    line.SetPoint(1, 2, 0);
    // Segment 0 runs from point 0 to point 1, and both move by (3, 4): (1, 2) to (4, 6) and (5, 6)
    // to (8, 10).
    line.MoveSegment(3, 4, 0);
    EXPECT_EQ(line.GetPoint(0), QPoint(4, 6));
    EXPECT_EQ(line.GetPoint(1), QPoint(8, 10));
    line.MoveSegment(1, 1, 1);  // point 2 is outside the count
    EXPECT_EQ(line.GetPoint(1), QPoint(9, 11));
    EXPECT_EQ(line.GetPoint(2), QPoint(-1, -1));
    EXPECT_EQ(line.GetMinX(), 4);
    EXPECT_EQ(line.GetMaxY(), 11);
    EXPECT_EQ(line.GetPoint(10), QPoint(-1, -1));

    // A size of 5 reaches 5 / 2 = 2 pixels to each side, so an offset of 2 still hits and 3
    // misses.
    line.SetHandleSize(5);
    EXPECT_EQ(line.FindPoint(9 + 2, 11 - 2), 1);
    EXPECT_EQ(line.FindPoint(9 + 3, 11), -1);
    TyxShapeLine empty;
    // With no points the minimum reads as a large number and the maximum as a small one, so a
    // minimum above the maximum tells an empty shape.
    EXPECT_EQ(empty.GetMinX(), 65535);
    EXPECT_EQ(empty.GetMaxX(), -65535);
}

}  // namespace
