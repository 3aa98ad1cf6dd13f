/*
 * Checks the conversion between image pixels and display pixels under pan, zoom, aspect, quarter
 * turns and flips. Fixed tables pin single results in both directions, and a sweep over the
 * combinations checks that a point comes back unchanged. Mouse shifts have a conversion of their
 * own, which is compared with the difference of two converted points. The last test renders a
 * small marked image and looks for the marks where the conversion places them, so that drawing and
 * conversion cannot drift apart.
 */
#include "viewer/measurements/uShapeCoordinatesProcessing.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/viewer/PixelsBufferFixture.h"

namespace {

using P = TukShapeCoordinatesProcessing;

// Width and height are the size after the turn and before the zoom: with 300 x 512 turned 90,
// image column 0 lands on display row 511. Left and top are the pan in image pixels.
TyxViewState State(int32_t w, int32_t h, float zoom, int32_t left, int32_t top, bool turn90, bool turn270,
                   bool flipRows, bool flipColumns) {
    TyxViewState s;
    s.width = w;
    s.height = h;
    s.zoom = zoom;
    s.left = left;
    s.top = top;
    s.turn90 = turn90;
    s.turn270 = turn270;
    s.flipRows = flipRows;
    s.flipColumns = flipColumns;
    return s;
}

}  // namespace

// The table gives an image point and its display point. With zoom 2 and a pan of (10, 20), the
// point (15, 25) becomes ((15 - 10) * 2, (25 - 20) * 2) = (10, 10). The aspect stretches rows
// only: (23 - 3) * 2 = 40. An aspect of 0 reads as 1, just as a zoom of 0 does.
TEST(TukShapeCoordinatesProcessing, ConvertsThePointsOfTheTable) {
    const struct {
        const char* name;
        TyxViewState state;
        float aspect;
        TPoint image, display;
    } cases[] = {
        {"plain, zoomed and panned", State(512, 512, 2, 10, 20, false, false, false, false), 1, {15, 25}, {10, 10}},
        {"columns flipped", State(512, 512, 1, 0, 0, false, false, false, true), 1, {0, 7}, {511, 7}},
        {"rows flipped", State(512, 400, 1, 0, 0, false, false, true, false), 1, {3, 0}, {3, 399}},
        {"turned 90", State(300, 512, 1, 0, 0, true, false, false, false), 1, {0, 0}, {0, 511}},
        {"turned 90, flipped both", State(300, 512, 1, 0, 0, true, false, true, true), 1, {0, 0}, {299, 0}},
        {"turned 270", State(300, 512, 1, 0, 0, false, true, false, false), 1, {0, 0}, {299, 0}},
        {"turned 270, flipped both", State(300, 512, 1, 0, 0, false, true, true, true), 1, {5, 6}, {6, 506}},
        {"aspect 2", State(64, 64, 1, 0, 3, false, false, false, false), 2, {0, 23}, {0, 40}},
        {"zoom 0 reads as 1", State(64, 64, 0, 0, 0, false, false, false, false), 0, {9, 8}, {9, 8}},
        {"half zoom truncates", State(64, 64, 0.5f, 0, 0, false, false, false, false), 1, {9, 8}, {4, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::ImageToScreen(c.state, c.aspect, c.image.x, c.image.y), c.display) << c.name;
        // Below zoom 1 several image pixels share a display pixel, so there is no single way back:
        // at half zoom both 8 and 9 become 4. The zoom 0 row is left out by this test too.
        if (c.state.zoom >= 1.0f) {
            EXPECT_EQ(P::ScreenToImage(c.state, c.aspect, c.display.x, c.display.y), c.image) << c.name;
        }
    }
    // Far points saturate instead of overflowing.
    const TyxViewState far = State(512, 512, 10, INT32_MIN, 0, false, false, false, true);
    EXPECT_EQ(P::ImageToScreen(far, 1, INT32_MIN, INT32_MAX).x, INT32_MAX);
    // The tiny aspect makes the divided row far larger than an int32_t can hold, so the result
    // must stop at INT32_MAX.
    EXPECT_EQ(P::ScreenToImage(far, 1e-30f, INT32_MAX, INT32_MAX).y, INT32_MAX);
}

TEST(TukShapeCoordinatesProcessing, RoundTripsOverEveryTurnFlipZoomAndAspect) {
    int checked = 0;
    for (const int turn : {0, 90, 270})
        for (const bool flipRows : {false, true})
            for (const bool flipColumns : {false, true})
                for (const float zoom : {1.0f, 2.0f, 4.0f})
                    for (const float aspect : {1.0f, 2.0f}) {
                        const bool turned = turn != 0;
                        // The image is 30 columns by 40 rows, so a quarter turn exchanges the two
                        // sizes handed to the state.
                        const TyxViewState s =
                            State(turned ? 40 : 30, turned ? 30 : 40, zoom, 3, 5, turn == 90, turn == 270, flipRows,
                                  flipColumns);
                        // The points run from -2 to past the far edges, since the conversion must
                        // not clamp: a drag may leave the image and has to come back to the same
                        // pixel.
                        for (int32_t row = -2; row < 42; row += 3)
                            for (int32_t column = -2; column < 32; column += 3) {
                                const TPoint d = P::ImageToScreen(s, aspect, column, row);
                                ASSERT_EQ(P::ScreenToImage(s, aspect, d.x, d.y), (TPoint{column, row}))
                                    << "turn " << turn << " flips " << flipRows << flipColumns << " zoom " << zoom
                                    << " aspect " << aspect << " at " << column << "," << row;
                                ++checked;
                            }
                    }
    // Guards against loops that run no check at all and so pass without proving anything.
    EXPECT_GT(checked, 0);
}

// A shift is divided by the zoom but never loses a move: 1 / 4 would truncate to 0 and is held at
// 1 with the sign of the move, while a move of 0 stays 0. Turned 90, the display x runs along
// image rows and the display y against image columns, so (10, -6) becomes (6, 10). The function
// takes no aspect, so the caller has to divide the vertical move itself. Negating INT32_MIN does
// not fit and gives INT32_MAX.
TEST(TukShapeCoordinatesProcessing, ShiftsFollowTheMouseAndNeverVanish) {
    const struct {
        const char* name;
        TyxViewState state;
        TPoint move, shift;
    } cases[] = {
        {"slow drag at zoom 4", State(64, 64, 4, 0, 0, false, false, false, false), {1, 0}, {1, 0}},
        {"slow drag back", State(64, 64, 4, 0, 0, false, false, false, false), {-1, 0}, {-1, 0}},
        {"no move", State(64, 64, 4, 0, 0, false, false, false, false), {0, 0}, {0, 0}},
        {"zoom 2", State(64, 64, 2, 0, 0, false, false, false, false), {10, -6}, {5, -3}},
        {"flipped both", State(64, 64, 1, 0, 0, false, false, true, true), {10, -6}, {-10, 6}},
        {"turned 90", State(64, 64, 1, 0, 0, true, false, false, false), {10, -6}, {6, 10}},
        {"turned 90 flipped", State(64, 64, 1, 0, 0, true, false, true, true), {10, -6}, {-6, -10}},
        {"turned 270", State(64, 64, 1, 0, 0, false, true, false, false), {10, -6}, {-6, -10}},
        {"a tall display move, aspect left to the caller", State(64, 64, 1, 0, 0, false, false, false, false),
         {0, 40}, {0, 40}},
        {"the widest move", State(64, 64, 1, 0, 0, false, false, false, true), {INT32_MIN, 0}, {INT32_MAX, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(P::ScreenShiftToImage(c.state, c.move.x, c.move.y), c.shift) << c.name;

    // A drag follows the image: the display shift of an image shift is the move.
    for (const int turn : {0, 90, 270})
        for (const bool flipRows : {false, true})
            for (const bool flipColumns : {false, true}) {
                const TyxViewState s = State(64, 64, 1, 0, 0, turn == 90, turn == 270, flipRows, flipColumns);
                // The two parts differ in size and sign, so an exchanged axis or a wrong sign
                // cannot pass unnoticed. At zoom 1 nothing is rounded.
                const TPoint shift = P::ScreenShiftToImage(s, 7, -3);
                const TPoint from = P::ImageToScreen(s, 1, 20, 20);
                const TPoint to = P::ImageToScreen(s, 1, 20 + shift.x, 20 + shift.y);
                EXPECT_EQ((TPoint{to.x - from.x, to.y - from.y}), (TPoint{7, -3}))
                    << "turn " << turn << " flips " << flipRows << flipColumns;
            }
}

// The conversion reads the buffer's own flags: the display point of an image
// point is where the render put that pixel, under every turn, flip and pan.
TEST(TukShapeCoordinatesProcessing, AgreesWithTheRenderOfTheBuffer) {
    // The image is wider than high and the marks lie unevenly, so a wrong turn or flip moves them
    // to other places.
    FakeShowPort port(20, 12, 1);
    port.Build();
    port.windowLevel.SetWidth(256);
    port.windowLevel.SetCentre(128);
    // Five marked pixels on black.
    const TPoint marks[] = {{3, 2}, {13, 4}, {10, 6}, {16, 9}, {5, 10}};
    std::vector<uint8_t> frame(20 * 12, 0);
    // The levels are 40, 90, 140, 190 and 240, distinct and above the black ground, so a level
    // tells which mark was found.
    for (size_t i = 0; i < std::size(marks); ++i) frame[size_t(marks[i].y) * 20 + size_t(marks[i].x)] = uint8_t(40 + 50 * i);
    // Built once before the loops: the conversion has to follow the buffer's state as it changes,
    // not a copy from this moment.
    const TukShapeCoordinatesProcessing conversion(port.buffer.get(), 1.0f);
    std::vector<uint8_t> reference;  // the level of each mark, unturned at zoom 1
    for (int turn = 0; turn < 4; ++turn)
        for (const bool flipRows : {false, true})
            for (const bool flipColumns : {false, true})
                for (const float zoom : {1.0f, 2.0f}) {
                    // Each pass starts from a reset geometry, as turns, flips and pans would
                    // otherwise add up from pass to pass.
                    port.geometry->Reset();
                    port.geometry->SetZoomMode(0);
                    for (int t = 0; t < turn; ++t) port.geometry->RotateRight();
                    if (flipRows) port.geometry->FlipVertical();
                    if (flipColumns) port.geometry->FlipHorizontal();
                    port.geometry->SetZoom(zoom);
                    port.geometry->Pan(6, 4);  // at zoom 2 the window shows a panned part
                    // The frame is handed over only when Show returns false; otherwise the picture
                    // is already there to be read.
                    if (!port.Show(24, 24)) {
                        ASSERT_TRUE(port.Deliver(frame));
                    }
                    const std::vector<uint8_t> levels = port.Levels();
                    const int32_t w = port.screen.GetRenderedWidth(), h = port.screen.GetRenderedHeight();
                    int shown = 0;
                    for (size_t i = 0; i < std::size(marks); ++i) {
                        const TPoint d = conversion.ImageToScreen(marks[i].x, marks[i].y);
                        // At zoom 2 the image measures 40 x 24 and the window 24 x 24, so some
                        // marks fall outside and are passed over.
                        if (d.x < 0 || d.x >= w || d.y < 0 || d.y >= h) continue;
                        // Bottom row first in the screen buffer. The zoomed walk blends
                        // neighbours: one pixel of the mark's block holds it unblended.
                        const auto at = [&](int32_t x, int32_t y) {
                            return x < w && y < h ? levels[size_t(h - 1 - y) * size_t(w) + size_t(x)] : uint8_t(0);
                        };
                        // The first pass fills this list, so all five marks must show there for
                        // entry i to be the level of mark i. The 24 x 24 window holds the whole 20
                        // x 12 image at zoom 1.
                        if (reference.size() < std::size(marks)) reference.push_back(at(d.x, d.y));
                        bool found = false;
                        // A mark covers zoom x zoom display pixels from its converted point: one
                        // at zoom 1, four at zoom 2.
                        for (int32_t y = d.y; y < d.y + int32_t(zoom); ++y)
                            for (int32_t x = d.x; x < d.x + int32_t(zoom); ++x) found = found || at(x, y) == reference[i];
                        EXPECT_TRUE(found) << "mark " << i << " turn " << turn << " flips " << flipRows << flipColumns
                                           << " zoom " << zoom;
                        EXPECT_EQ(conversion.ScreenToImage(d.x, d.y), marks[i]);
                        ++shown;
                    }
                    EXPECT_GT(shown, 0) << "turn " << turn << " flips " << flipRows << flipColumns << " zoom " << zoom;
                    if (zoom == 2.0f) {
                        EXPECT_LT(shown, 5) << "a panned part";
                    }
                }
    ASSERT_EQ(reference.size(), std::size(marks));
    EXPECT_GT(reference[0], 0);
    // Without a buffer the conversion leaves a point as it is.
    EXPECT_EQ(TukShapeCoordinatesProcessing(nullptr, 1.0f).ImageToScreen(3, 4), (TPoint{3, 4}));
}
