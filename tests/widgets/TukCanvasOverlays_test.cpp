// The engine's overlays drawn on a canvas image: measurement figures and
// labels, the orientation letters and the lung CAD marks, probed by pixel.
#include "widgets/TukCanvasOverlays.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/QtTestApplication.h"
#include "tests/viewer/MeasurementFixture.h"
#include "widgets/Glyphs.h"

using namespace measuretest;
using widgets::TukCanvasOverlays;

namespace {

// A grey pattern, so that a restore of the wrong pixels shows.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = (x * 7 + y * 13) % 150 + 50;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

bool SameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0) return false;
    return true;
}

int Count(const QImage& image, QRgb colour, const QRect& within) {
    int n = 0;
    for (int y = std::max(0, within.top()); y <= std::min(image.height() - 1, within.bottom()); ++y)
        for (int x = std::max(0, within.left()); x <= std::min(image.width() - 1, within.right()); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

// A 128 x 96 grey CT with spacing 1 "mm", shown at zoom 1.
struct CT : MeasurePort {
    CT() : MeasurePort(128, 96) {
        image.record.RowSpacing = image.record.ColumnSpacing = 1.0f;
        image.record.SpacingUnit = "mm";
        Build();
        Load(Words(std::vector<int32_t>(128 * 96, 1000)));
    }
};

}  // namespace

TEST(TukCanvasOverlays, ALineAndItsLabelAreDrawnAndTakenOff) {
    CT port;
    QImage canvas = Pattern(128, 96);
    const QImage original = canvas.copy();
    TukCanvasOverlays overlays(&canvas);
    port.list->SetCanvas(&overlays);
    // Clicked at (20, 30); the first point dragged to (60, 30).
    port.list->MouseDown(20, 30);
    port.list->MouseMove(30, -10);
    port.list->MouseUp();
    ASSERT_EQ(port.list->GetCurrent()->GetPoint(0), (TPoint{60, 30}));
    EXPECT_EQ(canvas.pixel(40, 30) & 0xFFFFFF, qRgb(255, 45, 45) & 0xFFFFFF);
    // "40.00 mm" below the first point: a white box with black text from y + 19.
    const int height = overlays.GetTextHeight();
    const QRect box(60 - 24, 30 + 19, 48, height);
    EXPECT_GT(Count(canvas, qRgb(255, 255, 255), box), 20);
    EXPECT_GT(Count(canvas, qRgb(0, 0, 0), box), 10);
    EXPECT_EQ(Count(canvas, qRgb(255, 255, 255), QRect(0, 30 + 19 - 3, 128, 3)), 0) << "nothing white above the box";

    // A second line whose label hangs over the bottom edge.
    port.list->MouseDown(110, 90);
    port.list->MouseUp();
    // Taken off, the canvas is as it was.
    port.list->ClearAll();
    EXPECT_TRUE(SameBytes(canvas, original));

    // After a quarter turn the line follows the image.
    port.list->MouseDown(20, 30);
    port.list->MouseMove(30, -10);
    port.list->MouseUp();
    port.image.geometry->RotateRight();
    port.Load(Words(std::vector<int32_t>(128 * 96, 1000)));
    QImage turned = Pattern(96, 128);
    const QImage turnedOriginal = turned.copy();
    overlays.SetImage(&turned);
    overlays.ClearBackgrounds();
    port.list->Redraw();
    // Image row 30 is display column 96 - 1 - 30; image columns 20..60 are display rows.
    EXPECT_EQ(turned.pixel(65, 40) & 0xFFFFFF, qRgb(255, 45, 45) & 0xFFFFFF);
    EXPECT_NE(turned.pixel(40, 30) & 0xFFFFFF, qRgb(255, 45, 45) & 0xFFFFFF);
    port.list->HideAll();
    EXPECT_TRUE(SameBytes(turned, turnedOriginal));

    // The canvas gone, what it made draws and restores nothing.
    port.list->SetCanvas(nullptr);
    QImage other = Pattern(20, 20);
    const QImage otherOriginal = other.copy();
    auto gone = std::make_unique<TukCanvasOverlays>(&other);
    auto shape = gone->MakeShape(false);
    auto label = gone->MakeLabel();
    gone.reset();
    const TPoint points[2] = {{1, 1}, {15, 15}};
    shape->SetPoints(points, 2);
    shape->Show();
    shape->RestoreBackground();
    label->Show(TRect{0, 0, 12, 10}, "12");
    label->Hide();
    EXPECT_TRUE(SameBytes(other, otherOriginal));
}

TEST(TukCanvasOverlays, LettersAreTheGlyphsAtTheEdges) {
    FakeShowPort port(8, 6, 1);
    port.record.RowCosines = {1, 0, 0};
    port.record.ColumnCosines = {0, 1, 0};
    port.Build();
    ASSERT_FALSE(port.Show(100, 100));
    ASSERT_TRUE(port.Deliver(std::vector<uint8_t>(48, 0)));

    const auto glyph = [](const char* name) {
        return widgets::Glyph(name).toImage().convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_EQ(glyph("L_ORIGINAL").size(), QSize(12, 12));
    for (const bool mirrored : {false, true}) {
        if (mirrored) {
            port.geometry->FlipHorizontal();
            ASSERT_TRUE(port.Show(100, 100));
        }
        QImage canvas = Pattern(200, 101);
        TukCanvasOverlays overlays(&canvas);
        SharedLabelsOrientation()->Draw(&port.record, &overlays, port.buffer.get());
        // cx = 100, cy = 50.
        const QRect right(183, 44, 12, 12), left(5, 44, 12, 12), top(94, 5, 12, 12), bottom(94, 84, 12, 12);
        EXPECT_EQ(canvas.copy(mirrored ? left : right), glyph("L_ORIGINAL")) << mirrored;
        EXPECT_EQ(canvas.copy(mirrored ? right : left), glyph("R_ORIGINAL")) << mirrored;
        EXPECT_EQ(canvas.copy(top), glyph("A_ORIGINAL")) << mirrored;
        EXPECT_EQ(canvas.copy(bottom), glyph("P_ORIGINAL")) << mirrored;
        // White letters on black.
        EXPECT_GT(Count(canvas, qRgb(255, 255, 255), right), 12);
        EXPECT_GT(Count(canvas, qRgb(0, 0, 0), right), 12);
    }
}

TEST(TukCanvasOverlays, LungCADMarksAreGreenCircles) {
    Blank port(256, 256);
    TukOKMERA marks(&port.image.record, &port, {Finding(100, 80, 10)});
    QImage canvas = Pattern(256, 256);
    const QImage original = canvas.copy();
    TukCanvasOverlays overlays(&canvas);
    marks.SetCanvas(&overlays);
    marks.Redraw();
    const QRgb green = qRgb(0, 255, 0);
    const int inside = Count(canvas, green, QRect(QPoint(89, 69), QPoint(111, 91)));
    EXPECT_GT(inside, 40);
    EXPECT_EQ(Count(canvas, green, canvas.rect()), inside) << "nothing green outside the box";
    EXPECT_EQ(Count(canvas, green, QRect(QPoint(95, 75), QPoint(105, 85))), 0) << "a circle, not a disc";
    marks.HideAll();
    EXPECT_TRUE(SameBytes(canvas, original));
}
