/*
 * Keeps the zoom, pan centre, turn and flips of a shown image and derives from them the rectangle
 * of pixels that a window displays. Commands change this state at once, and Pan sets no bounds on
 * the centre. ComputeVisibleRect then fits the zoom where the mode asks for it, cuts the rectangle
 * and writes the corrected centre back, so it changes state and the next pan starts from the
 * centre it left.
 */
#include "viewer/pixels/uDicomProcessing.h"

#include <cmath>

#include "viewer/pixels/uSaturate.h"

namespace viewer {

namespace {

// Orientation after a quarter turn: the state is (turn, flip columns, flip
// rows), turn 0 none, 1 Turn90 (left), 2 Turn270 (right).
struct Orientation {
    uint8_t turn, columns, rows;
};

// [turn][columns][rows] -> after RotateLeft / after RotateRight.
constexpr Orientation kAfterLeft[3][2][2] = {
    {{{1, 0, 0}, {1, 1, 0}}, {{1, 0, 1}, {2, 0, 0}}},
    {{{0, 1, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 0}}},
    {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 1}}},
};
// Four right turns come back to the start: (0,0,0), (2,0,0), (0,1,1), (1,0,0), then (0,0,0) again.
constexpr Orientation kAfterRight[3][2][2] = {
    {{{2, 0, 0}, {2, 1, 0}}, {{2, 0, 1}, {1, 0, 0}}},
    {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 1}}},
    {{{0, 1, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 0}}},
};

// One direction of the visible rectangle: [first, last) around the centre,
// an even count of pixels shifted to lie inside 0..size.
void Span(int32_t windowSize, double scaledSize, double scale, int32_t size, int32_t remembered, int32_t& first,
          int32_t& last, int32_t& centre) {
    if (!(windowSize < scaledSize)) return;
    // Clearing the lowest bit keeps length / 2 exact. A window of 500 over 1000 pixels at scale 1
    // with remembered centre 900 gives 650..1150, shifted to 500..1000 with centre 750.
    const int32_t length = TruncInt(windowSize / scale) & ~1;
    last = length / 2 + remembered;
    first = last - length;
    if (last > size) {
        first -= last - size;
        last = size;
    }
    if (first < 0) {
        last -= first;
        first = 0;
    }
    centre = first + (last - first) / 2;
}

}  // namespace

TyxDicomProcessingBasis::TyxDicomProcessingBasis(int32_t columns, int32_t rows, bool fitBothWays)
    : FSourceWidth(columns), FSourceHeight(rows) {
    TyxDicomProcessingBasis::Reset();
    // Set after Reset, which would put the mode back to kZoomFixed.
    FZoomMode = fitBothWays ? kZoomFitBothWays : kZoomShrinkToFit;
}

int32_t TyxDicomProcessingBasis::GetZoomedWidth() const { return TruncInt(double(FWidth) * FZoom); }

int32_t TyxDicomProcessingBasis::GetZoomedHeight() const { return TruncInt(double(FHeight) * FZoom); }

void TyxDicomProcessingBasis::Reset() {
    FWidth = FSourceWidth;
    FHeight = FSourceHeight;
    FFlipColumns = FFlipRows = FTurn90 = FTurn270 = 0;
    FCentreX = FWidth >> 1;
    FCentreY = FHeight >> 1;
    FZoom = 1.0f;
    FInvert = FShowMarks = 0;
    FZoomMode = kZoomFixed;
}

void TyxDicomProcessingBasis::SetZoom(float zoom) {
    // Every ordered comparison with NaN is false, so NaN would pass both limits below.
    if (std::isnan(zoom)) zoom = 1.0f;
    if (double(zoom) < 0.1) zoom = 0.1f;
    if (zoom > 10.0f) zoom = 10.0f;
    FZoom = zoom;
}

void TyxDicomProcessingBasis::Pan(int32_t dx, int32_t dy) {
    // Dividing by the zoom turns screen pixels into image pixels: at zoom 2 a movement of 3 takes
    // centre 100 to 101.
    FCentreX = TruncInt(FCentreX + dx / double(FZoom));
    FCentreY = TruncInt(FCentreY + dy / double(FZoom));
}

void TyxDicomProcessingBasis::FlipHorizontal() {
    FFlipColumns ^= 1;
    // Mirrors the centre with the image so that the same pixel stays central: width 512 turns 200
    // into 311, and a second flip gives 200 again.
    FCentreX = FWidth - FCentreX - 1;
}

void TyxDicomProcessingBasis::FlipVertical() {
    FFlipRows ^= 1;
    FCentreY = FHeight - FCentreY - 1;
}

void TyxDicomProcessingBasis::Rotate180() {
    FlipVertical();
    FlipHorizontal();
}

void TyxDicomProcessingBasis::FApplyTurn(bool left) {
    const int turn = FTurn90 ? 1 : FTurn270 ? 2 : 0;
    const Orientation next = (left ? kAfterLeft : kAfterRight)[turn][FFlipColumns][FFlipRows];
    // Copied first, because sizes and centre are exchanged below. A left turn of 512 x 400 with
    // centre (100, 50) gives 400 x 512 and (50, 411); a right turn then restores both.
    const int32_t oldWidth = FWidth, oldHeight = FHeight, oldX = FCentreX, oldY = FCentreY;
    FWidth = oldHeight;
    FHeight = oldWidth;
    if (left) {
        FCentreX = oldY;
        FCentreY = oldWidth - oldX - 1;
    } else {
        FCentreX = oldHeight - oldY - 1;
        FCentreY = oldX;
    }
    FTurn90 = next.turn == 1;
    FTurn270 = next.turn == 2;
    FFlipColumns = next.columns;
    FFlipRows = next.rows;
}

void TyxDicomProcessingBasis::RotateLeft() { FApplyTurn(true); }

void TyxDicomProcessingBasis::RotateRight() { FApplyTurn(false); }

void TyxDicomProcessingBasis::SetSourceHeight(int32_t height) {
    FSourceHeight = height;
    FHeight = height;
}

void TyxDicomProcessingBasis::CopyDisplayState(const TyxDicomProcessingBasis* other) {
    if (other == nullptr) return;
    FFlipColumns = other->FFlipColumns;
    FFlipRows = other->FFlipRows;
    FTurn90 = other->FTurn90;
    FTurn270 = other->FTurn270;
    FInvert = other->FInvert;
    FShowMarks = other->FShowMarks;
    FZoom = other->FZoom;
    FZoomMode = other->FZoomMode;
    const bool turned = FTurn90 || FTurn270;
    // The shown size is rebuilt from this image's own source size, so images of different sizes
    // can share a display state. The centre is left alone here.
    FWidth = turned ? FSourceHeight : FSourceWidth;
    FHeight = turned ? FSourceWidth : FSourceHeight;
}

void TyxDicomProcessingUsual::CopyDisplayState(const TyxDicomProcessingBasis* other) {
    if (other == nullptr) return;
    FCentreX = other->GetCentreX();
    FCentreY = other->GetCentreY();
    TyxDicomProcessingBasis::CopyDisplayState(other);
}

void TyxDicomProcessingBasis::FFit(int32_t windowWidth, int32_t windowHeight) {
    if (FZoomMode == kZoomFixed || FWidth <= 0 || FHeight <= 0) return;
    const float zx = float(windowWidth) / float(FWidth);
    const float zy = float(windowHeight) / float(FHeight);
    // The smaller ratio shows the whole image: 1000 x 800 in 500 x 500 gives 0.5, not 0.625.
    float zoom = zx < zy ? zx : zy;
    if (FZoomMode == kZoomShrinkToFit && zoom > 1.0f) zoom = 1.0f;
    if (FZoomMode == kZoomEnlargeToFit && zoom < 1.0f) zoom = 1.0f;
    if (zoom != FZoom) {
        // The zoom is stored before the event, so handlers read the new value.
        SetZoom(zoom);
        OnZoomChanged();
    }
}

TRect TyxDicomProcessingBasis::FVisibleRect(int32_t windowWidth, int32_t windowHeight, float aspect) {
    // Saved before the centre is set to the middle, which stands in a direction where Span finds
    // that the image fits.
    const int32_t cx = FCentreX, cy = FCentreY;
    TRect rect{0, 0, FWidth, FHeight};
    FCentreX = FWidth >> 1;
    FCentreY = FHeight >> 1;
    Span(windowWidth, double(FWidth) * FZoom, FZoom, FWidth, cx, rect.left, rect.right, FCentreX);
    Span(windowHeight, double(FHeight) * FZoom * aspect, double(FZoom) * aspect, FHeight, cy, rect.top, rect.bottom,
         FCentreY);
    return rect;
}

TRect TyxDicomProcessingBasis::ComputeVisibleRect(int32_t windowWidth, int32_t windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return TRect{};
    FFit(windowWidth, windowHeight);
    return FVisibleRect(windowWidth, windowHeight, 1.0f);
}

TyxDicomProcessingMPR::TyxDicomProcessingMPR(int32_t columns, int32_t rows, float firstSpacing, float secondSpacing,
                                             bool square)
    : TyxDicomProcessingBasis(columns, rows, false) {
    if (!square) {
        const double first = firstSpacing == 0.0f ? 1.0 : firstSpacing;
        const double second = secondSpacing == 0.0f ? 1.0 : secondSpacing;
        // Spacings 2.5 and 0.5 give 5 screen rows for one image row at zoom 1.
        const float aspect = float(first / second);
        FAspectFactor = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
    }
    // The base constructor chose kZoomShrinkToFit; this Reset returns the mode to kZoomFixed and
    // leaves the aspect factor.
    Reset();
}

int32_t TyxDicomProcessingMPR::GetZoomedHeight() const {
    // Truncated twice: height 101 at zoom 0.5 and aspect 2 gives 50, then 100, not 101.
    return TruncInt(double(TruncInt(double(FHeight) * FZoom)) * FAspectFactor);
}

void TyxDicomProcessingMPR::Pan(int32_t dx, int32_t dy) {
    TyxDicomProcessingBasis::Pan(dx, TruncInt(dy / double(FAspectFactor)));
}

TRect TyxDicomProcessingMPR::ComputeVisibleRect(int32_t windowWidth, int32_t windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return TRect{};
    return FVisibleRect(windowWidth, windowHeight, FAspectFactor);
}

}  // namespace viewer
