/*
 * Checks the display geometry of an image: zoom and automatic fit, the visible rectangle, turns
 * and flips, and the copying of display state. The centre, in oriented image pixels, and the zoom
 * are the shared state: turns move the centre, and ComputeVisibleRect may change both when it fits
 * or shifts the view. The plane variant also scales its rows by the ratio of two spacings. Of and
 * Set let the tests compare and prepare an orientation as a whole.
 */
#include "viewer/pixels/uDicomProcessing.h"

#include <gtest/gtest.h>

using namespace viewer;

namespace {

// The four flags compared as one value, in the order turn left, turn right, columns, rows.
struct Orientation {
    bool turn90, turn270, flipColumns, flipRows;
    friend bool operator==(const Orientation&, const Orientation&) = default;
};

Orientation Of(const TyxDicomProcessingBasis& g) {
    return {g.GetTurn90(), g.GetTurn270(), g.GetFlipColumns(), g.GetFlipRows()};
}

// Brings a fresh geometry into an orientation: turn 0 none, 1 left, 2 right.
void Set(TyxDicomProcessingBasis& g, int turn, bool columns, bool rows) {
    // The turn comes before the flips because the order matters: a turn after a single flip moves
    // that flip to the other axis.
    g.Reset();
    if (turn == 1) g.RotateLeft();
    if (turn == 2) g.RotateRight();
    if (columns) g.FlipHorizontal();
    if (rows) g.FlipVertical();
}

}  // namespace

// The zoom is held between 0.1 and 10. In the fit cases the smaller ratio of window to image
// counts: 400 / 512 is 0.78 and 300 / 512 is 0.586, so the height decides. Mode 1 only shrinks,
// mode 2 only enlarges, and mode 3 does both.
TEST(TyxDicomProcessing, ZoomIsClampedAndTheFitFollowsItsMode) {
    TyxDicomProcessingUsual g(512, 512, false);
    g.SetZoom(0.05f);
    EXPECT_FLOAT_EQ(g.GetZoom(), 0.1f);
    g.SetZoom(12.0f);
    EXPECT_FLOAT_EQ(g.GetZoom(), 10.0f);

    const struct {
        int32_t mode, windowWidth, windowHeight;
        float zoom;
        bool fired;
    } cases[] = {
        {1, 400, 300, 0.5859375f, true},  // shrink: 300 / 512
        {1, 1024, 1024, 1.0f, false},     // never above 1.0
        {2, 1024, 1024, 2.0f, true},      // enlarge
        {2, 400, 300, 1.0f, false},       // never below 1.0
        {3, 1024, 1024, 2.0f, true},
        {0, 400, 300, 1.0f, false},       // no automatic zoom
    };
    for (const auto& c : cases) {
        TyxDicomProcessingUsual fit(512, 512, false);
        fit.SetZoomMode(c.mode);
        int fired = 0;
        // The counter travels as the untyped argument, since the function captures nothing. The
        // event must fire only when the fit really changes the zoom.
        fit.OnZoomChanged.SetFunction([](void* count) { ++*static_cast<int*>(count); }, &fired);
        fit.ComputeVisibleRect(c.windowWidth, c.windowHeight);
        EXPECT_FLOAT_EQ(fit.GetZoom(), c.zoom) << c.mode << " " << c.windowWidth;
        EXPECT_EQ(fired, c.fired ? 1 : 0) << c.mode << " " << c.windowWidth;
    }
    // The constructor's flag selects fitting in both directions, and without it large images are
    // only shrunk.
    EXPECT_EQ(TyxDicomProcessingUsual(10, 10, true).GetZoomMode(), 3);
    EXPECT_EQ(TyxDicomProcessingUsual(10, 10, false).GetZoomMode(), 1);
}

TEST(TyxDicomProcessing, VisibleRectangleShiftsAnEvenSpanIntoTheImage) {
    TyxDicomProcessingUsual g(512, 512, false);
    g.SetZoomMode(0);
    g.SetZoom(2.0f);
    g.SetCentre(10, 500);
    // At zoom 2 a window of 300 shows 150 image pixels. Around 10 they would begin at -65 and are
    // shifted to 0..150, and around 500 they would end at 575 and are shifted to 362..512. The
    // right and bottom edges are exclusive, and the centre follows the shift to 75 and 437.
    EXPECT_EQ(g.ComputeVisibleRect(300, 300), (TRect{0, 362, 150, 512}));
    EXPECT_EQ(g.GetCentreX(), 75);
    EXPECT_EQ(g.GetCentreY(), 437);
    // A direction that fits shows everything and re-centres.
    g.SetCentre(3, 4);
    // A window of 2000 at zoom 2 could show 1000 pixels, more than the 512 there are.
    EXPECT_EQ(g.ComputeVisibleRect(2000, 300), (TRect{0, 0, 512, 150}));
    EXPECT_EQ(g.GetCentreX(), 256);
    // A window of no pixels: an empty rectangle and no fit.
    TyxDicomProcessingUsual fit(512, 512, true);
    // These images have the automatic fit on, so an unguarded size of 0 or less would show up as a
    // changed zoom.
    for (const auto& [w, h] : {std::pair{0, 300}, {300, -5}, {-1, -1}}) {
        EXPECT_EQ(fit.ComputeVisibleRect(w, h), TRect{});
        EXPECT_FLOAT_EQ(fit.GetZoom(), 1.0f);
    }
}

TEST(TyxDicomProcessing, TurnsMoveTheCentreAndFollowTheOrientationTable) {
    TyxDicomProcessingUsual g(512, 256, false);
    g.SetCentre(100, 50);
    // A left turn makes the old y the new x, 50, and the new y 512 - 1 - 100 = 411. Width and
    // height change places, and four such turns lead back to the start.
    g.RotateLeft();
    EXPECT_EQ(g.GetOrientedWidth(), 256);
    EXPECT_EQ(g.GetOrientedHeight(), 512);
    EXPECT_EQ(g.GetCentreX(), 50);
    EXPECT_EQ(g.GetCentreY(), 411);
    for (int i = 0; i < 3; ++i) g.RotateLeft();
    EXPECT_EQ(Of(g), (Orientation{false, false, false, false}));
    EXPECT_EQ(g.GetCentreX(), 100);
    EXPECT_EQ(g.GetCentreY(), 50);
    // A half turn is stored as both flips and mirrors the centre: 511 - 100 = 411 and 255 - 50 =
    // 205.
    g.Rotate180();
    EXPECT_EQ(g.GetCentreX(), 411);
    EXPECT_EQ(g.GetCentreY(), 205);
    EXPECT_EQ(Of(g), (Orientation{false, false, true, true}));

    // (turn, H, V) before -> after RotateLeft, after RotateRight.
    const struct {
        int turn;
        bool h, v;
        Orientation left, right;
    } table[] = {
        {0, 0, 0, {1, 0, 0, 0}, {0, 1, 0, 0}}, {0, 1, 0, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {0, 0, 1, {1, 0, 1, 0}, {0, 1, 1, 0}}, {0, 1, 1, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {1, 0, 0, {0, 0, 1, 1}, {0, 0, 0, 0}}, {1, 1, 0, {0, 0, 1, 0}, {0, 0, 0, 1}},
        {1, 0, 1, {0, 0, 0, 1}, {0, 0, 1, 0}}, {1, 1, 1, {0, 0, 0, 0}, {0, 0, 1, 1}},
        {2, 0, 0, {0, 0, 0, 0}, {0, 0, 1, 1}}, {2, 1, 0, {0, 0, 0, 1}, {0, 0, 1, 0}},
        {2, 0, 1, {0, 0, 1, 0}, {0, 0, 0, 1}}, {2, 1, 1, {0, 0, 1, 1}, {0, 0, 0, 0}},
    };
    TyxDicomProcessingUsual t(30, 20, false);
    // Example: both flips together are a half turn, so a left turn on top of them equals a right
    // turn without flips. The geometry is set afresh before each turn, since the first one has
    // changed it.
    for (const auto& c : table) {
        Set(t, c.turn, c.h, c.v);
        t.RotateLeft();
        EXPECT_EQ(Of(t), c.left) << c.turn << c.h << c.v;
        Set(t, c.turn, c.h, c.v);
        t.RotateRight();
        EXPECT_EQ(Of(t), c.right) << c.turn << c.h << c.v;
    }
}

TEST(TyxDicomProcessing, CopyAndResetCarryTheDisplayState) {
    TyxDicomProcessingUsual source(100, 50, false);
    source.RotateRight();
    source.FlipVertical();
    source.SetInvert(true);
    source.SetShowMarks(true);
    source.SetZoom(2.5f);
    source.SetCentre(7, 9);
    TyxDicomProcessingUsual usual(60, 40, false);
    // The copy takes the display state but not the size: turned right, the 60 x 40 image is 40
    // wide and not 50 as the source would be.
    usual.CopyDisplayState(&source);
    EXPECT_EQ(Of(usual), Of(source));
    EXPECT_TRUE(usual.GetInvert());
    EXPECT_TRUE(usual.GetShowMarks());
    EXPECT_FLOAT_EQ(usual.GetZoom(), 2.5f);
    EXPECT_EQ(usual.GetZoomMode(), source.GetZoomMode());
    EXPECT_EQ(usual.GetOrientedWidth(), 40);
    EXPECT_EQ(usual.GetCentreX(), 7);  // the usual kind takes the pan centre
    TyxDicomProcessingMPR plane(60, 40, 1.0f, 1.0f, true);
    plane.CopyDisplayState(&source);
    EXPECT_EQ(plane.GetCentreX(), 30);  // the base does not
    usual.CopyDisplayState(nullptr);
    // Reset leaves zoom mode 0, not the mode chosen by the constructor, so the zoom of 1.0 is not
    // replaced by a fit. The centre returns to the middle, 60 / 2 = 30.
    usual.Reset();
    EXPECT_EQ(Of(usual), (Orientation{false, false, false, false}));
    EXPECT_FALSE(usual.GetInvert());
    EXPECT_FLOAT_EQ(usual.GetZoom(), 1.0f);
    EXPECT_EQ(usual.GetZoomMode(), 0);
    EXPECT_EQ(usual.GetCentreX(), 30);
}

TEST(TyxDicomProcessing, MprPlaneScalesItsRowsByTheAspect) {
    // The factor is 2.5 / 0.5 = 5, so 100 rows are shown 500 high while the width stays at 512.
    TyxDicomProcessingMPR plane(512, 100, 2.5f, 0.5f, false);
    EXPECT_FLOAT_EQ(plane.GetAspectFactor(), 5.0f);
    EXPECT_EQ(plane.GetZoomMode(), 0);
    EXPECT_EQ(plane.GetZoomedHeight(), 500);
    EXPECT_EQ(plane.GetZoomedWidth(), 512);
    const int32_t y = plane.GetCentreY();
    // A pan is given in window pixels: 50 of them cover 50 / 5 = 10 rows at zoom 1.
    plane.Pan(0, 50);
    EXPECT_EQ(plane.GetCentreY(), y + 10);
    // 300 window rows show 300 / 5 = 60 rows.
    const TRect rect = plane.ComputeVisibleRect(1000, 300);
    EXPECT_EQ(rect.Height(), 60);
    EXPECT_EQ(rect.Width(), 512);
    // Zero or negative spacings must still give a positive factor, since row counts are divided by
    // it.
    for (const auto& [first, second] : {std::pair{0.0f, 2.0f}, {2.0f, 0.0f}, {-1.0f, 2.0f}, {1.0f, 0.0f}}) {
        TyxDicomProcessingMPR odd(10, 10, first, second, false);
        EXPECT_GT(odd.GetAspectFactor(), 0.0f);
    }
    // A zero first spacing gives 0.5, as if it were 1, while a negative one gives a factor of 1.
    // With the last argument true, the factor is 1 even for the valid spacings 3 and 2.
    EXPECT_FLOAT_EQ(TyxDicomProcessingMPR(10, 10, 0.0f, 2.0f, false).GetAspectFactor(), 0.5f);
    EXPECT_FLOAT_EQ(TyxDicomProcessingMPR(10, 10, -1.0f, 2.0f, false).GetAspectFactor(), 1.0f);
    EXPECT_FLOAT_EQ(TyxDicomProcessingMPR(10, 10, 3.0f, 2.0f, true).GetAspectFactor(), 1.0f);
}
