// The localizer canvas over a coronal scout and axial slices: the lines at
// 100 % and 50 %, the three styles, the drag from slice to slice, the lines
// waiting for the scout's pixels, inversion, and lines left out for
// geometries that give none.
#include "canvases/uCanvasLocalizerOld.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <climits>
#include <cmath>
#include <random>

#include "tests/support/QtTestApplication.h"
#include "tests/canvases/LocalizerFixture.h"

namespace {

using namespace localizertest;

// Only pure white counts. The scout is drawn in grey, so each white pixel found belongs to a line.
bool White(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(255, 255, 255); }

// The rows of the bitmap that are white at columns 1 and width - 2.
std::vector<int> WhiteRows(const QImage& image) {
    // Two probes near the edges find a line that runs across, but they do not tell solid from
    // dotted: in an image 64 wide, columns 1 and 62 both fall on drawn dots (62 = 6 * 10 + 2).
    // Check column 3, 4 or 5 for that.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (White(image, 1, y) && White(image, image.width() - 2, y)) rows.push_back(y);
    return rows;
}

int WhitePixels(const QImage& image) {
    // A bitmap without rows gives 0, so this may be called before anything has been drawn.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += White(image, x, y) ? 1 : 0;
    return count;
}

// Plays the canvas's owner: it records the callbacks and answers the inversion request. The
// callbacks hold its address, so an object must not be copied or moved after construction.
struct Canvas {
    explicit Canvas(ScoutPackage& scouts) : scouts(scouts), canvas(&owner) {
        canvas.OnSliceSelected.Set<&Canvas::Selected>(this);
        canvas.OnRefreshMemory.Set<&Canvas::Refresh>(this);
        canvas.OnInvert.Set<&Canvas::Inverted>(this);
    }
    void Selected(int32_t index) { selected.push_back(index); }
    void Refresh() { ++refreshes; }
    // The canvas only asks for the inversion; this handler flips the flag on the one object it is
    // given.
    void Inverted(TyxDicomProcessingBasis* geometry) {
        inverted = geometry;
        geometry->SetInvert(!geometry->GetInvert());
    }
    // The order matters: the slice is chosen first so that loading finds it as the current one,
    // and Arrive then delivers the scout's pixels, without which the lines stay pending.
    void Load(int32_t current = 0) {
        scouts.package.GetNavigator()->GoToImage(current);
        canvas.LoadPackage(&scouts.package);
        scouts.Arrive();
    }

    // Held by reference, so the package must be declared before the Canvas in each test and
    // outlive it.
    ScoutPackage& scouts;
    QWidget owner;
    TyxCanvasLocalizerOld canvas;
    std::vector<int32_t> selected;
    int32_t refreshes = 0;
    TyxDicomProcessingBasis* inverted = nullptr;
};

// Slice i crosses the full-size scout at row 5 + 5 * i: slice 2 at row 15, slice 5 at row 30. At
// half size the row is halved and cut, 15 / 2 = 7.
TEST(TyxCanvasLocalizerOld, AxialSlicesCrossACoronalScoutAlongAWhiteRow) {
    ScoutPackage scouts;
    Canvas c(scouts);
    c.Load(2);
    // The package starts its scouts at 50 %: W and H twice the canvas size.
    ASSERT_EQ(c.canvas.GetImageWidth(), kScoutColumns / 2);
    ASSERT_EQ(c.canvas.GetImageHeight(), kScoutRows / 2);
    EXPECT_EQ(c.canvas.GetCurrentIndex(), 2);
    EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{7});  // row 15 at half size
    EXPECT_FALSE(White(c.canvas.GetBitmap(), 10, 10));

    c.canvas.Zoom100();
    ASSERT_EQ(c.canvas.GetImageWidth(), kScoutColumns);
    ASSERT_EQ(c.canvas.GetImageHeight(), kScoutRows);
    EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{15});
    // The whole row, the last column included.
    EXPECT_TRUE(White(c.canvas.GetBitmap(), 0, 15));
    EXPECT_TRUE(White(c.canvas.GetBitmap(), kScoutColumns - 1, 15));
    // Exactly one row's worth of white pixels: the line is one pixel thick and nothing else is
    // white.
    EXPECT_EQ(WhitePixels(c.canvas.GetBitmap()), kScoutColumns);

    // The current slice moves and the same package is drawn again.
    scouts.package.GetNavigator()->GoToImage(5);
    // Only the navigator has moved; this call reads the new slice, puts back the pixels under the
    // old line and draws the new one.
    c.canvas.DrawCurrentLine();
    EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{30});
    EXPECT_EQ(WhitePixels(c.canvas.GetBitmap()), kScoutColumns) << "the previous line is put back";
}

// The scout's own show port, as the program makes it, draws into the canvas
// through the canvas interface: its render is the image, the line over it.
TEST(TyxCanvasLocalizerOld, TheProgramsShowPortDrawsTheScoutUnderTheLine) {
    // With this factory the package makes the program's own show port in place of the fixture's
    // default.
    TyxAvailableDicomObjectFactory factory;
    ScoutPackage scouts(6, 1, "CT", false, &factory);
    Canvas c(scouts);
    // The steps of Load are written out here, because the frame request and the pending lines can
    // be seen only between LoadPackage and Arrive.
    scouts.package.GetNavigator()->GoToImage(2);
    c.canvas.LoadPackage(&scouts.package);
    ASSERT_FALSE(scouts.queue.Frames.empty()) << "the port asked for no frame";
    EXPECT_TRUE(c.canvas.AreLinesPending());
    scouts.Arrive();
    EXPECT_FALSE(c.canvas.AreLinesPending());
    const QImage& image = c.canvas.GetBitmap();
    ASSERT_EQ(image.width(), kScoutColumns / 2);
    ASSERT_EQ(image.height(), kScoutRows / 2);
    EXPECT_EQ(WhiteRows(image), std::vector<int>{7});
    // Samples of 100 at window 128 / 256: a mid grey, the same all over.
    const QColor grey = image.pixelColor(10, 10);
    // Equal channels mean a true grey. A window of width 256 around 128 maps 100 to about 100 of
    // 255, and the bounds of 60 and 140 leave room for rounding.
    EXPECT_EQ(grey.red(), grey.blue());
    EXPECT_GT(grey.red(), 60);
    EXPECT_LT(grey.red(), 140);
    // The bottom right pixel shows that the render fills the bitmap to its last column and row.
    EXPECT_EQ(image.pixelColor(kScoutColumns / 2 - 1, kScoutRows / 2 - 1), grey);

    c.canvas.Zoom100();
    EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{15});
    EXPECT_EQ(c.canvas.GetBitmap().pixelColor(kScoutColumns - 1, kScoutRows - 1), grey);
}

// The scout starts at the origin, runs along x and down along -z, with 2 units to a pixel: z = -30
// is row 15 and x = 20 is column 10. A segment ends on the borders of the 64 x 48 image, so 64 and
// 48 are edges and not pixel indices.
TEST(TyxCanvasLocalizerOld, SegmentsFollowTheEdgeRules) {
    ScoutPackage scouts(2);
    Canvas c(scouts);
    c.Load();
    c.canvas.Zoom100();
    struct Case {
        std::array<float, 3> position, row, column;
        float x1, y1, x2, y2;
        const char* what;
    };
    // The component of a unit vector at 45 degrees. From column 10 at the top edge such a line
    // gains one column per row and so reaches 10 + 48 = 58 at the bottom.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, -30}, {1, 0, 0}, {0, 1, 0}, 0, 15, 64, 15, "axial: row across"},
        {{20, 0, 0}, {0, 1, 0}, {0, 0, -1}, 10, 0, 10, 48, "sagittal: column down"},
        {{20, 0, 0}, {0, 1, 0}, {r, 0, -r}, 10, 0, 58, 48, "oblique: top edge to bottom edge"},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0, 64, 0, "through the origin: along the top edge"},
    };
    for (const Case& k : cases) {
        // The slice is changed in place and the package is not loaded again, so ComputeSegment
        // must read the slice's geometry afresh at each call.
        TeqDICOMFileInfo& slice = scouts.Slice(0);
        slice.ImagePosition = k.position;
        slice.RowCosines = k.row;
        slice.ColumnCosines = k.column;
        const auto s = c.canvas.ComputeSegment(0);
        ASSERT_TRUE(s) << k.what;
        EXPECT_NEAR(s->x1, k.x1, 1e-3) << k.what;
        EXPECT_NEAR(s->y1, k.y1, 1e-3) << k.what;
        EXPECT_NEAR(s->x2, k.x2, 1e-3) << k.what;
        EXPECT_NEAR(s->y2, k.y2, 1e-3) << k.what;
    }
    // Both crossings behind the origin: no segment, nothing drawn.
    TeqDICOMFileInfo& slice = scouts.Slice(0);
    // In pixels this line satisfies x + y = -10, so it meets the top edge at x = -10 and the left
    // edge at y = -10, both outside the image.
    slice.ImagePosition = {-20, 0, 0};
    slice.RowCosines = {0, 1, 0};
    slice.ColumnCosines = {r, 0, r};
    EXPECT_FALSE(c.canvas.ComputeSegment(0));
    // Redrawing must also remove the line left from the loaded geometry, otherwise the count would
    // not be 0.
    c.canvas.DrawStyle1();
    EXPECT_EQ(WhitePixels(c.canvas.GetBitmap()), 0);
}

// With six slices the first is at row 5, the last at row 30 and the current one, slice 2, at row
// 15. Columns 3 to 5 are gaps in the dot pattern, so a white pixel in column 4 means a solid line.
TEST(TyxCanvasLocalizerOld, StylesAddTheFirstAndLastOrEverySliceDotted) {
    ScoutPackage scouts;
    Canvas c(scouts);
    c.Load(2);
    c.canvas.Zoom100();
    const QImage& bitmap = c.canvas.GetBitmap();

    c.canvas.DrawStyle2();
    EXPECT_EQ(c.canvas.GetStyle(), 2);
    // Dotted: three on, three off from the left edge.
    for (const int y : {5, 30}) {
        EXPECT_TRUE(White(bitmap, 0, y) && White(bitmap, 2, y)) << y;
        EXPECT_FALSE(White(bitmap, 3, y) || White(bitmap, 5, y)) << y;
        EXPECT_TRUE(White(bitmap, 6, y)) << y;
    }
    EXPECT_TRUE(White(bitmap, 4, 15)) << "the current line is solid";
    // Row 10 belongs to slice 1, which is neither first, last nor current, so style 2 leaves it
    // out.
    EXPECT_FALSE(White(bitmap, 0, 10));

    c.canvas.DrawStyle3();
    for (const int y : {5, 10, 20, 25, 30}) EXPECT_TRUE(White(bitmap, 0, y) && !White(bitmap, 4, y)) << y;
    EXPECT_TRUE(White(bitmap, 4, 15));

    // Going back to style 1 must put back the pixels under all the dotted lines, not only under
    // the current one.
    c.canvas.DrawStyle1();
    EXPECT_EQ(WhitePixels(bitmap), kScoutColumns);
    EXPECT_EQ(WhiteRows(bitmap), std::vector<int>{15});
}

// The start of the drag moves only when a step is taken. From 15, a move to 19 is 4 pixels and
// keeps the start, so 20 makes 5 and steps. Then 80 is 60 pixels further but still one step, and
// 60 lies above 80 and steps back. Had 19 become the start, 20 would count as a single pixel.
TEST(TyxCanvasLocalizerOld, DragStepsOneSlicePerEventPastTheThreshold) {
    for (const bool upward : {false, true}) {
        SCOPED_TRACE(upward ? "last line above the first" : "last line below the first");
        ScoutPackage scouts(6, 1, "CT", upward);
        Canvas c(scouts);
        c.Load(2);
        c.canvas.Zoom100();
        // With the lines stacked the other way, a downward drag must lower the index for the line
        // to follow the mouse.
        const int32_t down = upward ? -1 : 1;  // the index step of a drag downwards

        c.canvas.MouseDown(30, 15);
        c.canvas.MouseMove(30, 19);  // under 5 pixels: nothing, the drag keeps its start
        EXPECT_EQ(c.canvas.GetCurrentIndex(), 2);
        c.canvas.MouseMove(30, 20);
        EXPECT_EQ(c.canvas.GetCurrentIndex(), 2 + down);
        c.canvas.MouseMove(30, 80);  // far, but one step per event
        EXPECT_EQ(c.canvas.GetCurrentIndex(), 2 + 2 * down);
        c.canvas.MouseMove(30, 60);
        EXPECT_EQ(c.canvas.GetCurrentIndex(), 2 + down);
        const int32_t reached = c.canvas.GetCurrentIndex();
        // Downwards the drag ends on slice 3, row 5 + 15 = 20; in the reversed stack on slice 1,
        // row 5 + 5 * 4 = 25.
        const int row = upward ? 5 + 5 * (5 - reached) : 5 + 5 * reached;
        EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{row});
        // The owner hears nothing while the button is down; the release reports the slice reached,
        // once.
        EXPECT_TRUE(c.selected.empty());
        c.canvas.MouseUp();
        EXPECT_EQ(c.selected, std::vector<int32_t>{reached});
        EXPECT_FALSE(c.canvas.IsDragging());
        // A move without a press does nothing.
        c.canvas.MouseMove(30, 200);
        EXPECT_EQ(c.canvas.GetCurrentIndex(), reached);
    }
    // The index stays within the slices; at 50 % the threshold is 2.5 canvas pixels.
    ScoutPackage scouts(3);
    Canvas c(scouts);
    c.Load(2);
    c.canvas.MouseDown(10, 10);
    c.canvas.MouseMove(10, 12);
    EXPECT_EQ(c.canvas.GetCurrentIndex(), 2);
    // 5 canvas pixels pass the threshold, but slice 2 is already the last and the index stays. The
    // start still moves to 15, which is why the next move, to 12, counts as 3 pixels back and
    // steps to slice 1.
    c.canvas.MouseMove(10, 15);
    EXPECT_EQ(c.canvas.GetCurrentIndex(), 2);
    c.canvas.MouseMove(10, 12);
    EXPECT_EQ(c.canvas.GetCurrentIndex(), 1);
    c.canvas.MouseMove(16, 12);  // sideways: along the line, the same rule on x
    EXPECT_EQ(c.canvas.GetCurrentIndex(), 0);
}

// Slice 1 crosses at row 10, which is row 5 at half size. White pixels may appear only after
// Arrive, since a line drawn earlier would be covered by the scout's image.
TEST(TyxCanvasLocalizerOld, LinesWaitForTheScoutsPixels) {
    ScoutPackage scouts(6, 2);
    Canvas c(scouts);
    scouts.package.GetNavigator()->GoToImage(1);
    c.canvas.LoadPackage(&scouts.package);
    EXPECT_TRUE(c.canvas.AreLinesPending());
    EXPECT_EQ(WhitePixels(c.canvas.GetBitmap()), 0);
    scouts.Arrive();
    EXPECT_FALSE(c.canvas.AreLinesPending());
    EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{5});

    // Another scout: the memory manager is asked for it, the lines come after it is drawn.
    c.canvas.Clear();
    const int32_t before = scouts.package.GetCurrentLocalizer();
    // With two scouts, 1 - before is the other one, whichever the package started with.
    c.canvas.SelectLocalizer(1 - before);
    EXPECT_EQ(scouts.package.GetCurrentLocalizer(), 1 - before);
    // The count runs from construction, so the first load did not raise this event; only the
    // change of scout did.
    EXPECT_EQ(c.refreshes, 1);
    EXPECT_TRUE(c.canvas.AreLinesPending());
    EXPECT_EQ(WhitePixels(c.canvas.GetBitmap()), 0);
    scouts.Arrive();
    EXPECT_FALSE(c.canvas.AreLinesPending());
    EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{5});
    // An index beyond the last scout must not become the current one.
    c.canvas.SelectLocalizer(99);
    EXPECT_EQ(scouts.package.GetCurrentLocalizer(), 1);
}

// The handler flips only the processing object of the shown scout, so the flags on the other two
// must come from the canvas. The line of slice 0 is at row 5, cut to 2 at half size, and is drawn
// in white after the inversion too.
TEST(TyxCanvasLocalizerOld, InvertGoesToTheOwnerAndEveryScout) {
    ScoutPackage scouts(4, 3);
    Canvas c(scouts);
    c.Load();
    TyxDicomProcessingBasis* shown = scouts.Scout(scouts.package.GetCurrentLocalizer()).Port.GetDicomProcessing();
    // Point (10, 10) is away from the line, so it holds the scout's own grey, g before and 255 - g
    // after.
    const int grey = c.canvas.GetBitmap().pixelColor(10, 10).red();
    c.canvas.Invert();
    EXPECT_EQ(c.inverted, shown);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(scouts.Scout(i).Port.GetDicomProcessing()->GetInvert()) << i;
    // The scout drawn inverted, the line still white.
    EXPECT_EQ(c.canvas.GetBitmap().pixelColor(10, 10).red(), 255 - grey);
    EXPECT_EQ(WhiteRows(c.canvas.GetBitmap()), std::vector<int>{2});
}

// Two kinds of failure: input that yields no segment, and a finite segment whose ends do not fit
// an int. At 2 units to a pixel, z = -1e12 is row 5e11, far beyond the int limit of about 2.1e9,
// so it must be dropped before the conversion to pixel coordinates.
TEST(TyxCanvasLocalizerOld, GeometriesWithoutALineDrawNone) {
    struct Case {
        const char* what;
        bool segment;  // the segment is found, its ends beyond the int range
        void (*spoil)(TeqDICOMFileInfo& scout, TeqDICOMFileInfo& slice);
    };
    const Case cases[] = {
        {"row spacing 0", false, [](TeqDICOMFileInfo& s, TeqDICOMFileInfo&) { s.RowSpacing = 0; }},
        {"column spacing -2", false, [](TeqDICOMFileInfo& s, TeqDICOMFileInfo&) { s.ColumnSpacing = -2; }},
        {"zero scout direction", false, [](TeqDICOMFileInfo& s, TeqDICOMFileInfo&) { s.ColumnCosines = {0, 0, 0}; }},
        {"zero slice direction", false, [](TeqDICOMFileInfo&, TeqDICOMFileInfo& v) { v.RowCosines = {0, 0, 0}; }},
        {"NaN direction", false, [](TeqDICOMFileInfo&, TeqDICOMFileInfo& v) { v.ColumnCosines = {0, NAN, 1}; }},
        {"infinite position", false, [](TeqDICOMFileInfo&, TeqDICOMFileInfo& v) { v.ImagePosition = {0, 0, -INFINITY}; }},
        {"huge position", true, [](TeqDICOMFileInfo&, TeqDICOMFileInfo& v) { v.ImagePosition = {0, 0, -3e38f}; }},
        {"end beyond int", true, [](TeqDICOMFileInfo&, TeqDICOMFileInfo& v) { v.ImagePosition = {0, 0, -1e12f}; }},
    };
    for (const Case& k : cases) {
        ScoutPackage scouts(1);
        Canvas c(scouts);
        // Spoiled before loading, because the canvas takes the scout's geometry when the package
        // is loaded.
        k.spoil(*scouts.Scout(0).GetFileInfo(), scouts.Slice(0));
        c.Load();
        c.canvas.Zoom100();
        EXPECT_EQ(c.canvas.ComputeSegment(0).has_value(), k.segment) << k.what;
        EXPECT_EQ(WhitePixels(c.canvas.GetBitmap()), 0) << k.what;
        // A drag must also cope with a slice that has no line. With a single slice the index can
        // only stay 0.
        c.canvas.MouseDown(0, 0);
        c.canvas.MouseMove(0, 40);
        c.canvas.MouseUp();
        EXPECT_EQ(c.canvas.GetCurrentIndex(), 0) << k.what;
    }
}

TEST(TyxCanvasLocalizerOld, RandomGeometriesGiveLinesWithinTheIntRange) {
    ScoutPackage scouts(2);
    Canvas c(scouts);
    c.Load();
    // A fixed seed makes the sequence repeat, so the loop number printed on failure leads back to
    // the same geometry.
    std::mt19937 random(30);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> exponent(-3.0f, 12.0f);
    // The exponent is drawn evenly, so tiny and huge values are about equally frequent: the
    // magnitude runs from nearly 0 up to 1e12. Evenly drawn values would almost all be huge.
    auto any = [&] { return unit(random) * std::pow(10.0f, exponent(random)); };
    int32_t drawn = 0;
    for (int i = 0; i < 3000; ++i) {
        TeqDICOMFileInfo& scout = *scouts.Scout(0).GetFileInfo();
        TeqDICOMFileInfo& slice = scouts.Slice(i % 2);
        scout.RowCosines = {unit(random), unit(random), unit(random)};
        scout.ColumnCosines = {unit(random), unit(random), unit(random)};
        scout.ImagePosition = {any(), any(), any()};
        scout.RowSpacing = std::fabs(any());
        scout.ColumnSpacing = std::fabs(any());
        slice.RowCosines = {unit(random), unit(random), unit(random)};
        slice.ColumnCosines = {unit(random), unit(random), unit(random)};
        slice.ImagePosition = {any(), any(), any()};
        c.canvas.LoadPackage(&scouts.package);  // takes the scout's geometry again
        // An empty result is fine here; a segment that is returned must have finite ends.
        if (const auto s = c.canvas.ComputeSegment(i % 2)) {
            ++drawn;
            for (const float v : {s->x1, s->y1, s->x2, s->y2}) ASSERT_TRUE(std::isfinite(v)) << i;
        }
        // Called even when there is no segment, and with both values of the flag. Nothing is
        // compared afterwards: the call has to cope with ends far outside the bitmap.
        c.canvas.DrawLine(i % 2, i % 3 != 0);
    }
    // Guards against an empty pass: if no geometry gave a segment, the checks in the loop would
    // not have run at all.
    EXPECT_GT(drawn, 0);
}

}  // namespace
