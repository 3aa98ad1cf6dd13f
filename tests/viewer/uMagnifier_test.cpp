/*
 * Checks the magnifier from its settings down to the bytes it draws. Start takes an image buffer,
 * a canvas and a pointer position, from which come the effective magnification, the source region,
 * the view's bounds and the resampled pixels; Move repeats this for a new position. The fake view
 * keeps the last bounds and bits for comparison, and the fixture's port supplies frames, geometry
 * and window. Output rows run from the bottom up, while the test samples are in file order from
 * the top down.
 */
#include "viewer/pixels/uMagnifier.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/viewer/PixelsBufferFixture.h"

namespace {

class FakeCanvas : public TyxMagnifierCanvas {
public:
    FakeCanvas(int32_t left, int32_t top, int32_t width, int32_t height)
        : left_(left), top_(top), width_(width), height_(height) {}
    int32_t GetLeft() const override { return left_; }
    int32_t GetTop() const override { return top_; }
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }

private:
    int32_t left_, top_, width_, height_;
};

// Keeps the latest state handed to the view. The bits are copied, so a test can read them after
// Draw returns, whatever becomes of the caller's buffer.
class FakeView : public TyxMagnifierView {
public:
    void ShowOver(TyxMagnifierCanvas* c) override { canvas = c; }
    // Width and height become right and bottom edges: left -15 with width 100 gives right 85.
    void SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) override { bounds = TRect{l, t, l + w, t + h}; }
    void SetVisible(bool v) override { visible = v; }
    void Draw(const uint8_t* b, int32_t w, int32_t h, int32_t bytes) override {
        // The factors are widened to size_t before multiplying, so the byte count is not computed
        // in 32-bit arithmetic.
        bits.assign(b, b + size_t(w) * size_t(h) * size_t(bytes));
        ++draws;
    }
    TyxMagnifierCanvas* canvas = nullptr;
    TRect bounds;
    bool visible = false;
    std::vector<uint8_t> bits;
    int draws = 0;
};

// A grey w x h frame of 16-bit samples shown at zoom 1 in a canvas of its size.
struct GreyImage {
    GreyImage(int32_t w, int32_t h, std::vector<int32_t> samples, int32_t bitsStored = 12) : port(w, h, 2) {
        port.record.BitsStored = bitsStored;
        port.Build();
        port.ShowWith(Words(samples));
        // The samples are moved only after Words has read them; the other order would show an
        // empty frame.
        values = std::move(samples);
    }
    FakeShowPort port;
    std::vector<int32_t> values;
};

// Values stay below 4096, so they fit in 12 bits, and they differ between neighbours, so a region
// shifted by a column or row shows other values. With w = 64, row 1 and column 1 is i = 65: 65 x
// 37 + 11 = 2416.
std::vector<int32_t> Pattern(int32_t w, int32_t h) {
    std::vector<int32_t> v(size_t(w) * h);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t((i * 37 + (i / size_t(w)) * 11) % 4096);
    return v;
}

}  // namespace

TEST(TyxMagnifier, SizesMagnificationsAndSpans) {
    // Sizes are held between 80 and 300, and some values between are lowered: 150 to 144 and 81 to
    // 80, while 100 and 200 stay.
    const struct {
        int32_t asked, size;
    } sizes[] = {{100, 100}, {150, 144}, {200, 200}, {50, 80}, {400, 300}, {81, 80}, {-7, 80}};
    TyxMagnifier magnifier(nullptr);
    EXPECT_EQ(magnifier.GetSize(), 80);
    EXPECT_FLOAT_EQ(magnifier.GetMagnification(), 2.0f);
    EXPECT_TRUE(magnifier.GetOptimization());
    EXPECT_EQ(magnifier.GetX(), -1);
    for (const auto& c : sizes) {
        magnifier.SetSize(c.asked);
        EXPECT_EQ(magnifier.GetSize(), c.size) << c.asked;
    }
    // Magnification is limited to 1 to 10, which also keeps its reciprocal finite.
    magnifier.SetMagnification(0.5f);
    EXPECT_FLOAT_EQ(magnifier.GetMagnification(), 1.0f);
    magnifier.SetMagnification(12.0f);
    EXPECT_FLOAT_EQ(magnifier.GetMagnification(), 10.0f);

    GreyImage image(64, 64, Pattern(64, 64));
    FakeCanvas canvas(0, 0, 64, 64);
    // Zoom above 1 multiplies the magnification, but zoom below 1 does not reduce it: 2 x 2 = 4,
    // yet 0.5 with 2 stays 2. The span is the size divided by the effective value and cut to an
    // integer, so 100 / 3 gives 33.
    const struct {
        float zoom, magnification, effective;
        int32_t span;
    } cases[] = {{0.5f, 2.0f, 2.0f, 50}, {2.0f, 2.0f, 4.0f, 25}, {1.0f, 2.0f, 2.0f, 50}, {1.0f, 3.0f, 3.0f, 33}};
    for (const auto& c : cases) {
        // A null view is enough here, since Start still works out magnification and span without
        // one.
        TyxMagnifier m(nullptr);
        m.SetSize(100);
        m.SetMagnification(c.magnification);
        image.port.geometry->SetZoom(c.zoom);
        m.Start(image.port.buffer.get(), &canvas, 10, 10);
        EXPECT_FLOAT_EQ(m.GetEffectiveMagnification(), c.effective) << c.zoom;
        EXPECT_EQ(m.GetSpanX(), c.span) << c.zoom;
        EXPECT_EQ(m.GetSpanY(), c.span) << c.zoom;
    }
}

TEST(TyxMagnifier, StartPlacesTheViewAndTheRegion) {
    GreyImage image(512, 512, Pattern(512, 512));
    FakeCanvas canvas(10, 20, 512, 512);  // the whole frame at zoom 1
    FakeView view;
    TyxMagnifier magnifier(&view);
    magnifier.SetSize(100);
    // Pressed at the canvas's top-left corner: the view reaches d = (100 - 50) / 2
    // pixels beyond the canvas, the region starts at column and row 1.
    magnifier.Start(image.port.buffer.get(), &canvas, 0, 0);
    EXPECT_EQ(view.canvas, &canvas);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.bounds, (TRect{10 - 25, 20 - 25, 10 - 25 + 100, 20 - 25 + 100}));
    EXPECT_EQ(magnifier.GetX(), 1);
    EXPECT_EQ(magnifier.GetY(), 1);
    EXPECT_EQ(view.draws, 1);
    // In the middle the region is centred on the pointer; at the far corner
    // the view stops d beyond the canvas and the region at the frame's end.
    magnifier.Move(200, 150);
    // At magnification 2 and zoom 1 the span is 100 / 2 = 50, so half of it, 25, lies on either
    // side of the pointer. The view is centred with half its own size, 50.
    EXPECT_EQ(magnifier.GetX(), 200 - 25);
    EXPECT_EQ(magnifier.GetY(), 150 - 25);
    EXPECT_EQ(view.bounds.left, 10 + 200 - 50);
    magnifier.Move(5000, 5000);
    EXPECT_EQ(view.bounds.left, 10 + 512 - 100 + 25);
    EXPECT_EQ(view.bounds.top, 20 + 512 - 100 + 25);
    EXPECT_EQ(magnifier.GetX(), 512 - 50);
    EXPECT_EQ(magnifier.GetY(), 512 - 50);
    magnifier.Hide();
    EXPECT_FALSE(view.visible);
    EXPECT_FALSE(magnifier.IsVisible());
}

TEST(TyxMagnifier, RegionAtZoomOneEqualsTheResamplingFormula) {
    const int32_t w = 96, h = 80;
    GreyImage image(w, h, Pattern(w, h));
    FakeCanvas canvas(0, 0, w, h);
    for (const float magnification : {2.0f, 3.0f, 1.0f, 7.5f}) {
        FakeView view;
        TyxMagnifier magnifier(&view);
        magnifier.SetSize(100);
        magnifier.SetOptimization(false);
        magnifier.SetMagnification(magnification);
        // The window runs from 2047 - 2047 = 0 to 2047 + 2047 = 4094, since half of 4095 is cut to
        // 2047. This is where the divisor 4094 below comes from. With optimisation off the
        // region's own range plays no part.
        image.port.windowLevel.SetWidth(4095);
        image.port.windowLevel.SetCentre(2047);
        magnifier.Start(image.port.buffer.get(), &canvas, 40, 30);
        // The formula over the file-order frame: the region's bottom row is file
        // row y + span - 1; output row j counts from the bottom.
        const double inv = double(1.0f / magnification);
        const int32_t span = magnifier.GetSpanX(), x0 = magnifier.GetX(), y0 = magnifier.GetY();
        // Neighbours outside the frame count as 0, so the blend fades towards 0 at the border. The
        // row is flipped because memory row 0 is the last file row.
        auto sample = [&](int64_t column, int64_t memoryRow) -> double {
            if (column < 0 || column >= w || memoryRow < 0 || memoryRow >= h) return 0.0;
            return image.values[size_t(h - 1 - memoryRow) * w + size_t(column)];
        };
        int worst = 0;
        for (int j = 0; j < 100; ++j)
            for (int i = 0; i < 100; ++i) {
                const double fx = i * inv - std::trunc(i * inv), fy = j * inv - std::trunc(j * inv);
                // With h = 80, y0 = 5 and span 50 the first memory row is 25, which is file row 79
                // - 25 = 54, the bottom of the region.
                const int64_t x = x0 + int64_t(std::trunc(i * inv)), y = (h - y0 - span) + int64_t(std::trunc(j * inv));
                const double value = sample(x, y) * (1 - fx) * (1 - fy) + sample(x + 1, y) * fx * (1 - fy) +
                                     sample(x + 1, y + 1) * fx * fy + sample(x, y + 1) * (1 - fx) * fy;
                // The blend is cut to an integer before scaling: 2047 x 255 / 4094 gives 127.
                const int expected = std::clamp(int(std::trunc(value)) * 255 / 4094, 0, 255);
                // The factor 3 steps over whole pixels, so the first of their three bytes is
                // compared. A difference of one grey level is accepted, which leaves room for
                // rounding.
                worst = std::max(worst, std::abs(int(view.bits[size_t(j * 100 + i) * 3]) - expected));
            }
        EXPECT_LE(worst, 1) << magnification;
    }
}

TEST(TyxMagnifier, LocalWindowAndInversion) {
    // A flat region: the window runs from 0 to the stored mask.
    GreyImage flat(40, 40, std::vector<int32_t>(1600, 700));
    // This window reaches from 2048 - 4500 = -2452 to 6548, so it does not narrow the 12-bit range
    // of 0 to 4095.
    flat.port.record.WindowCount = 1;
    flat.port.record.WindowCenters[0] = 2048;
    flat.port.record.WindowWidths[0] = 9000;
    flat.port.windowLevel.Reset();
    FakeCanvas canvas(0, 0, 40, 40);
    TyxMagnifier magnifier(nullptr);
    magnifier.Start(flat.port.buffer.get(), &canvas, 20, 20);
    EXPECT_EQ(magnifier.GetLow(), 0);
    EXPECT_EQ(magnifier.GetHigh(), 4095);
    // A varied region: its own range, cut to the image's window.
    std::vector<int32_t> ramp(1600);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int32_t(1000 + i % 40);
    GreyImage varied(40, 40, ramp);
    // The window is 1000 to 1020, while the ramp runs from 1000 to 1039, so the upper end is cut
    // and the lower end is kept.
    varied.port.windowLevel.SetWidth(20);
    varied.port.windowLevel.SetCentre(1010);
    magnifier.Start(varied.port.buffer.get(), &canvas, 20, 20);
    EXPECT_EQ(magnifier.GetLow(), 1000);
    EXPECT_EQ(magnifier.GetHigh(), 1020);
    // Inverted: below the window white, at or above it black.
    FakeView view;
    TyxMagnifier inverted(&view);
    inverted.SetOptimization(false);
    varied.port.geometry->SetInvert(true);
    inverted.Start(varied.port.buffer.get(), &canvas, 20, 20);
    // The ramp is the same in all rows, so the first pixel depends on the column alone. The
    // remainder is taken before the subtraction: column 0 gives 255 and column 1 gives 255 - 12 =
    // 243.
    EXPECT_EQ(int(view.bits[0]), 255 - 255 * (1000 + inverted.GetX() - 1000) / 20 % 256);
    varied.port.windowLevel.SetCentre(500);
    // The pointer has not moved, yet the view must be redrawn with the new window. That window is
    // 490 to 510, below the samples; at centre 5000 it is 4990 to 5010, above them.
    inverted.Move(20, 20);
    EXPECT_EQ(view.bits[0], 0);
    varied.port.windowLevel.SetCentre(5000);
    inverted.Move(20, 20);
    EXPECT_EQ(view.bits[0], 255);
}

TEST(TyxMagnifier, ColourRegionsAndEightBitScreens) {
    FakeShowPort port(8, 8, 1, 1, kPhotometricRGB);
    port.Build();
    std::vector<uint8_t> rgb(8 * 8 * 3);
    for (size_t p = 0; p < 64; ++p) {
        rgb[3 * p] = 10;
        rgb[3 * p + 1] = 20;
        rgb[3 * p + 2] = 30;
    }
    ASSERT_TRUE(port.ShowWith(rgb));
    FakeCanvas canvas(0, 0, 8, 8);
    FakeView view;
    TyxMagnifier magnifier(&view);
    magnifier.SetMagnification(10.0f);  // a region of 8 x 8
    magnifier.Start(port.buffer.get(), &canvas, 4, 4);
    // Inside the frame: blue, green, red as they are.
    EXPECT_EQ(view.bits[0], 30);
    EXPECT_EQ(view.bits[1], 20);
    EXPECT_EQ(view.bits[2], 10);
    // The screen depth is static state shared with other tests, so it is saved here and put back
    // below. The checks in between are EXPECT, which continue after a failure, so the restore is
    // still reached.
    const int32_t depth = TyxDisplayTools::GetScreenDepth();
    TyxDisplayTools::SetScreenDepth(8);
    FakeView greyView;
    TyxMagnifier grey(&greyView);
    grey.SetMagnification(10.0f);
    grey.Start(port.buffer.get(), &canvas, 4, 4);
    EXPECT_EQ(grey.GetBytesPerPixel(), 1);
    EXPECT_EQ(greyView.bits.size(), size_t(80 * 80));
    // The single grey value is 18, not the plain mean of 10, 20 and 30, so the channels do not
    // weigh the same.
    EXPECT_EQ(greyView.bits[0], 18);
    TyxDisplayTools::SetScreenDepth(depth);
    // The MPR magnifier has no colour renderers.
    FakeView mprView;
    TyxMagnifierMPR mpr(&mprView);
    mpr.Start(port.buffer.get(), &canvas, 4, 4);
    EXPECT_EQ(mprView.bits, std::vector<uint8_t>(80 * 80 * 3, 0));
}

TEST(TyxMagnifierMPR, RowsStretchByThePlanesAspect) {
    // A plane with aspect 2 (spacings 2 and 1) of 200 x 100.
    FakeShowPort plane(200, 100, 2);
    plane.record.BitsStored = 12;
    plane.Build();
    // The assignment replaces the geometry object, so the window level is initialised again with
    // the new pointer before the frame is shown.
    plane.geometry = std::make_unique<TyxDicomProcessingMPR>(200, 100, 2.0f, 1.0f, false);
    plane.windowLevel.Initialise(&plane.record, plane.geometry.get(), nullptr);
    std::vector<int32_t> rows(200 * 100);
    // File row r holds 40 r, up to 3960 in row 99, which still fits in 12 bits. Values are
    // constant along a row, so changes in the view come from the vertical direction.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = int32_t(i / 200) * 40;  // one value a file row
    ASSERT_TRUE(plane.ShowWith(Words(rows)));
    FakeCanvas canvas(0, 0, 200, 200);
    FakeView view;
    TyxMagnifierMPR magnifier(&view);
    magnifier.SetSize(100);
    magnifier.SetOptimization(false);
    magnifier.Start(plane.buffer.get(), &canvas, 100, 100);
    EXPECT_EQ(magnifier.GetSpanX(), 50);
    // The aspect of 2 doubles the height of a plane row, so the vertical span is half the
    // horizontal one: 50 / 2 = 25.
    EXPECT_EQ(magnifier.GetSpanY(), 25);
    // y' = 100 / 2 = 50 before the conversion: trunc(50 - 50 x 0.5 / 2).
    EXPECT_EQ(magnifier.GetY(), 37);
    EXPECT_EQ(magnifier.GetX(), 100 - 25);
    // Every region row fills four view rows (apart from the blend into the next).
    int changes = 0;
    // A view row takes 100 x 3 = 300 bytes. Showing 25 different source rows needs at least 24
    // changes; blended rows may add more.
    for (int j = 1; j < 100; ++j)
        if (view.bits[size_t(j) * 300] != view.bits[size_t(j - 1) * 300]) ++changes;
    EXPECT_GE(changes, 24);
    for (int j = 0; j < 100; j += 4) EXPECT_EQ(view.bits[size_t(j) * 300], view.bits[size_t(j) * 300 + 3]) << j;
    // Aspect 1: the same as the ordinary magnifier.
    FakeShowPort square(64, 64, 2);
    square.record.BitsStored = 12;
    square.Build();
    square.geometry = std::make_unique<TyxDicomProcessingMPR>(64, 64, 1.0f, 1.0f, true);
    square.windowLevel.Initialise(&square.record, square.geometry.get(), nullptr);
    ASSERT_TRUE(square.ShowWith(Words(Pattern(64, 64))));
    FakeCanvas small(0, 0, 64, 64);
    FakeView a, b;
    TyxMagnifier ordinary(&a);
    TyxMagnifierMPR mpr(&b);
    ordinary.Start(square.buffer.get(), &small, 30, 30);
    mpr.Start(square.buffer.get(), &small, 30, 30);
    EXPECT_EQ(a.bits, b.bits);
    EXPECT_EQ(a.bounds, b.bounds);
}

// Runs both magnifiers over tiny and very narrow frames with the pointer at the corners and 50
// pixels outside. At magnification 1 and size 300 the region is far larger than a 1 x 1 frame, yet
// the view must still receive a full buffer.
TEST(TyxMagnifier, NeverReadsOutsideTheFrame) {
    const struct {
        int32_t w, h;
    } frames[] = {{1, 1}, {3, 3}, {2048, 2}, {2, 2048}};
    for (const auto& f : frames) {
        GreyImage image(f.w, f.h, Pattern(f.w, f.h));
        FakeCanvas canvas(5, 5, f.w, f.h);
        for (const bool mpr : {false, true})
            for (int32_t magnification = 1; magnification <= 10; magnification += 3)
                for (const int32_t size : {80, 150, 300}) {
                    FakeView view;
                    std::unique_ptr<TyxMagnifier> magnifier =
                        mpr ? std::make_unique<TyxMagnifierMPR>(&view) : std::make_unique<TyxMagnifier>(&view);
                    magnifier->SetSize(size);
                    magnifier->SetMagnification(float(magnification));
                    for (const auto& [x, y] : {std::pair{0, 0}, {f.w - 1, 0}, {0, f.h - 1}, {f.w - 1, f.h - 1},
                                               {-50, -50}, {f.w + 50, f.h + 50}}) {
                        magnifier->Start(image.port.buffer.get(), &canvas, x, y);
                        magnifier->Move(x + 1, y - 1);
                    }
                    // The expected length uses GetSize, not the requested size, because 150 is
                    // stored as 144.
                    EXPECT_EQ(view.bits.size(), size_t(magnifier->GetSize()) * magnifier->GetSize() * 3);
                }
    }
    // No frame in memory, or not processed yet: black.
    FakeShowPort empty(16, 16, 2);
    empty.Build();
    FakeCanvas canvas(0, 0, 16, 16);
    FakeView view;
    TyxMagnifier magnifier(&view);
    magnifier.Start(empty.buffer.get(), &canvas, 8, 8);
    EXPECT_EQ(view.bits, std::vector<uint8_t>(80 * 80 * 3, 0));
    // The buffer is freed while the magnifier is still started on it, so Move must cope with
    // pixels that have gone since Start.
    empty.buffer->FreeMainBuffer();
    magnifier.Move(3, 3);
    EXPECT_EQ(view.bits, std::vector<uint8_t>(80 * 80 * 3, 0));
    // Without a Start there is neither a buffer nor a canvas, and both calls must simply return.
    TyxMagnifier unstarted(&view);
    unstarted.Move(3, 3);
    unstarted.Render();
}
