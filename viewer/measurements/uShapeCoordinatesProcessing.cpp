/*
 * Maps points by one fixed chain: turn, flip, subtract the visible rectangle's corner, then scale
 * by zoom and, vertically, by the aspect factor. ScreenToImage undoes these steps in reverse, and
 * ScreenShiftToImage applies just the turn, flip and zoom parts, as a shift has no origin. The
 * three share the same case split, so a sign changed in one must be changed in the others. The
 * member versions take a fresh TyxViewState from the buffer and pass it to the static ones.
 */
#include "viewer/measurements/uShapeCoordinatesProcessing.h"

#include <cmath>

#include "viewer/pixels/uPixelsBuffer.h"
#include "viewer/pixels/uSaturate.h"

namespace viewer {

namespace {

// A scale that is not a positive number counts as 1.
double Scale(float value) { return std::isfinite(value) && value > 0.0f ? double(value) : 1.0; }

// One shift component: trunc(move / zoom), at least one pixel for a move.
int32_t Shift(double move, double zoom) {
    // At zoom 4 a move of 10 gives 2, while a move of 3 would truncate to 0 and gives 1, so slow
    // drags at high zoom still move the point. No move stays 0.
    const int32_t shift = TruncInt(move / zoom);
    if (shift == 0 && move > 0.0) return 1;
    if (shift == 0 && move < 0.0) return -1;
    return shift;
}

}  // namespace

TyxViewState TyxViewState::Of(const TyxPixelsBuffer* buffer) {
    TyxViewState state;
    // With the default state both conversions leave a point unchanged, apart from the aspect
    // factor.
    if (buffer == nullptr) return state;
    const TRect rect = buffer->GetVisibleRect();
    state.left = rect.left;
    state.top = rect.top;
    state.width = buffer->GetOrientedWidth();
    state.height = buffer->GetOrientedHeight();
    state.zoom = buffer->GetZoom();
    state.turn90 = buffer->GetTurn90();
    state.turn270 = buffer->GetTurn270();
    state.flipRows = buffer->GetFlipRows();
    state.flipColumns = buffer->GetFlipColumns();
    return state;
}

TukShapeCoordinatesProcessing::TukShapeCoordinatesProcessing(const TyxPixelsBuffer* buffer, float aspectFactor)
    : FBuffer(buffer), FAspectFactor(aspectFactor) {}

TPoint TukShapeCoordinatesProcessing::ImageToScreen(int32_t column, int32_t row) const {
    return ImageToScreen(TyxViewState::Of(FBuffer), FAspectFactor, column, row);
}

TPoint TukShapeCoordinatesProcessing::ScreenToImage(int32_t x, int32_t y) const {
    return ScreenToImage(TyxViewState::Of(FBuffer), FAspectFactor, x, y);
}

TPoint TukShapeCoordinatesProcessing::ScreenShiftToImage(int32_t dx, int32_t dy) const {
    return ScreenShiftToImage(TyxViewState::Of(FBuffer), dx, dy);
}

TPoint TukShapeCoordinatesProcessing::ImageToScreen(const TyxViewState& state, float aspectFactor, int32_t column,
                                                    int32_t row) {
    const double z = Scale(state.zoom), a = Scale(aspectFactor);
    const double ic = column, ir = row, L = state.left, T = state.top;
    const double W = state.width, H = state.height;
    double s, t;
    // Flips act on the axes as displayed, after the turn: while turned, flipColumns mirrors the
    // image row and flipRows the image column. Turned by 90 with H = 512, corner (0, 0), zoom 2
    // and aspect 1, column 10, row 20 gives s = 20, t = 501 and the display point (40, 1002).
    if (state.turn90) {
        s = state.flipColumns ? W - 1 - ir - L : ir - L;
        t = state.flipRows ? ic - T : H - 1 - ic - T;
    } else if (state.turn270) {
        s = state.flipColumns ? ir - L : W - 1 - ir - L;
        t = state.flipRows ? H - 1 - ic - T : ic - T;
    } else {
        s = state.flipColumns ? W - 1 - ic - L : ic - L;
        t = state.flipRows ? H - 1 - ir - T : ir - T;
    }
    return TPoint{TruncInt(z * s), TruncInt(z * a * t)};
}

TPoint TukShapeCoordinatesProcessing::ScreenToImage(const TyxViewState& state, float aspectFactor, int32_t x,
                                                    int32_t y) {
    const double z = Scale(state.zoom), a = Scale(aspectFactor);
    // Truncated before the offsets are added, so that every display pixel of a magnified image
    // pixel finds that same pixel, mirrored or not: at zoom 3, x = 6, 7 and 8 all give u = 2.
    const double u = double(TruncInt(x / z)), v = double(TruncInt(y / z / a));
    const double L = state.left, T = state.top, W = state.width, H = state.height;
    double column, row;
    // Each line solves the matching line of ImageToScreen: turned by 90 with H = 512 and no
    // offset, u = 20 and v = 501 give back column 10, row 20.
    if (state.turn90) {
        column = state.flipRows ? v + T : H - 1 - v - T;
        row = state.flipColumns ? W - 1 - u - L : u + L;
    } else if (state.turn270) {
        column = state.flipRows ? H - 1 - v - T : v + T;
        row = state.flipColumns ? u + L : W - 1 - u - L;
    } else {
        column = state.flipColumns ? W - 1 - u - L : u + L;
        row = state.flipRows ? H - 1 - v - T : v + T;
    }
    return TPoint{TruncInt(column), TruncInt(row)};
}

TPoint TukShapeCoordinatesProcessing::ScreenShiftToImage(const TyxViewState& state, int32_t dx, int32_t dy) {
    double i, j;
    if (state.turn90 || state.turn270) {
        // The signs are those of u and v in ScreenToImage: turned by 90, moving down lowers the
        // column and moving right raises the row. The flips then invert the axis they mirror.
        i = state.turn90 ? -double(dy) : double(dy);
        j = state.turn90 ? double(dx) : -double(dx);
        if (state.flipColumns) j = -j;
        if (state.flipRows) i = -i;
    } else {
        i = dx;
        j = dy;
        if (state.flipColumns) i = -i;
        if (state.flipRows) j = -j;
    }
    const double z = Scale(state.zoom);
    return TPoint{Shift(i, z), Shift(j, z)};
}

}  // namespace viewer
