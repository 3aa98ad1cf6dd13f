#pragma once
// Conversion between image points (column, row of the frame) and display
// points (x, y in pixels of the canvas image, origin at its top-left corner)
// for one pixel buffer, under the buffer's zoom, visible rectangle, quarter
// turn and flips as it rendered them last, and the view's aspect factor (the
// vertical stretch of an MPR plane, 1.0 for 2-D images). Nothing is cached:
// every call reads the buffer again, so the conversion stays right across
// zoom, pan and turns. Results truncate toward zero and saturate at the
// limits of 32-bit integers; a zoom or aspect factor of 0 counts as 1.
#include <cstdint>

#include "viewer/pixels/TRect.h"

namespace viewer {

class TyxPixelsBuffer;

// What a conversion reads of a pixel buffer.
struct TyxViewState {
    int32_t left = 0;    // visible rectangle, in the oriented image
    int32_t top = 0;
    int32_t width = 0;   // oriented width and height: columns and rows, exchanged while turned
    int32_t height = 0;
    float zoom = 1.0f;
    bool turn90 = false;
    bool turn270 = false;
    bool flipRows = false;
    bool flipColumns = false;

    // The buffer's state; all zero at zoom 1 without a buffer.
    static TyxViewState Of(const TyxPixelsBuffer* buffer);
};

class TukShapeCoordinatesProcessing {
public:
    // buffer (not owned) may be null: then the state is that of no buffer.
    TukShapeCoordinatesProcessing(const TyxPixelsBuffer* buffer, float aspectFactor);

    TPoint ImageToScreen(int32_t column, int32_t row) const;
    int32_t ImageToScreenX(int32_t column, int32_t row) const { return ImageToScreen(column, row).x; }
    int32_t ImageToScreenY(int32_t column, int32_t row) const { return ImageToScreen(column, row).y; }
    TPoint ScreenToImage(int32_t x, int32_t y) const;
    int32_t ScreenToImageX(int32_t x, int32_t y) const { return ScreenToImage(x, y).x; }
    int32_t ScreenToImageY(int32_t x, int32_t y) const { return ScreenToImage(x, y).y; }
    // The image shift of a mouse move. The aspect factor is not applied: a
    // caller on a stretched display divides the vertical move first. A move
    // that would truncate to no shift moves one pixel its way.
    TPoint ScreenShiftToImage(int32_t dx, int32_t dy) const;

    float GetAspectFactor() const { return FAspectFactor; }

    // The same over a given state.
    static TPoint ImageToScreen(const TyxViewState& state, float aspectFactor, int32_t column, int32_t row);
    static TPoint ScreenToImage(const TyxViewState& state, float aspectFactor, int32_t x, int32_t y);
    static TPoint ScreenShiftToImage(const TyxViewState& state, int32_t dx, int32_t dy);

private:
    const TyxPixelsBuffer* FBuffer;
    float FAspectFactor;
};

}  // namespace viewer
