/*
 * Shows an enlarged square of a frame around the pointer. Start and Move share one path:
 * FPlaceView turns the pointer position into the region's corner and places the view,
 * ClampPosition pulls the corner towards the frame, and Render resamples the region into FBits and
 * draws it. For grey frames UpdateWindow first rebuilds FTable, so the lookup matches the region
 * on display. FX and FY count from the frame's top, while its memory holds the bottom row first,
 * so code that reads the frame converts. TyxMagnifierMPR alters the path through small virtual
 * hooks.
 */
#include "viewer/pixels/uMagnifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uPixelWalk.h"
#include "viewer/pixels/uPixelsBuffer.h"
#include "viewer/pixels/uSaturate.h"
#include "viewer/pixels/uThreeChanelGroup.h"

namespace viewer {

namespace {

bool IsGrey(const TeqDICOMFileInfo& record) {
    return record.Photometric == kMonochrome1 || record.Photometric == kMonochrome2;
}

bool IsColour(const TeqDICOMFileInfo& record) {
    return record.Photometric == kPhotometricRGB || record.Photometric == kYBRFull;
}

// Every stored sample of the region [x, x + columns) x [first row, first row + rows)
// that lies in the frame, as int64.
template <typename T, typename Visit>
void ForRegion(const uint8_t* memory, int64_t width, int64_t height, int64_t x, int64_t firstRow, int64_t columns,
               int64_t rows, Visit&& visit) {
    const T* samples = reinterpret_cast<const T*>(memory);
    // Clipping keeps each index inside the frame, since the corner can be negative; a region
    // wholly outside visits nothing.
    const int64_t fromX = std::max<int64_t>(x, 0), toX = std::min(x + columns, width);
    const int64_t fromY = std::max<int64_t>(firstRow, 0), toY = std::min(firstRow + rows, height);
    for (int64_t y = fromY; y < toY; ++y)
        for (int64_t c = fromX; c < toX; ++c) visit(int64_t(samples[y * width + c]));
}

}  // namespace

// FBits is sized once for the largest view, 300 x 300 x 3 = 270000 bytes, so SetSize needs no
// reallocation.
TyxMagnifier::TyxMagnifier(TyxMagnifierView* view)
    : FView(view), FBits(size_t(kMaxSize) * kMaxSize * 3, 0) {
    TyxDisplayTools tools;
    tools.Initialization();
    FScreenBits = tools.GetBitsPerPixel();
    FScreenBytes = tools.GetBytesPerPixel();
}

int32_t TyxMagnifier::RoundSize(int32_t size) {
    if (size % 4 != 0) size = size / 4 * 4 - 4;
    // Both limits are multiples of 4, so the result is one too, and rows of FSize x 1 or x 3 bytes
    // fill whole groups of 4 without padding. 82 becomes 76, then 80.
    return std::clamp(size, kMinSize, kMaxSize);
}

void TyxMagnifier::SetSize(int32_t size) {
    FSize = RoundSize(size);
    FViewBounds.right = FViewBounds.left + FSize;
    FViewBounds.bottom = FViewBounds.top + FSize;
    if (FView != nullptr) FView->SetBounds(FViewBounds.left, FViewBounds.top, FSize, FSize);
}

void TyxMagnifier::SetMagnification(float magnification) {
    // std::clamp hands NaN back unchanged, so it is replaced first.
    if (std::isnan(magnification)) magnification = 1.0f;
    FMagnification = std::clamp(magnification, 1.0f, 10.0f);
}

TyxDicomProcessingBasis* TyxMagnifier::FGeometry() const {
    TyxPixelsBufferOwner* owner = FBuffer != nullptr ? FBuffer->GetOwner() : nullptr;
    return owner != nullptr ? owner->GetDicomProcessing() : nullptr;
}

float TyxMagnifier::GetEffectiveMagnification() const {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const float zoom = geometry != nullptr ? geometry->GetZoom() : 1.0f;
    // Zoom 3 with magnification 2 gives 6; zoom 0.5 gives 2. FMagnification is at least 1, which
    // keeps the divisors in the spans above zero.
    return zoom > 1.0f ? zoom * FMagnification : FMagnification;
}

int32_t TyxMagnifier::GetSpanX() const { return TruncInt(FSize / double(GetEffectiveMagnification())); }

int32_t TyxMagnifier::GetSpanY() const {
    // Stretched rows fill the square sooner: size 80, effective magnification 2 and aspect 2 need
    // 20 rows against 40 columns.
    return TruncInt(FSize / double(GetEffectiveMagnification()) / double(FAspect()));
}

void TyxMagnifier::ScreenToImage(int32_t& x, int32_t& y) {
    TyxDicomProcessingBasis* geometry = FGeometry();
    if (geometry == nullptr || FCanvas == nullptr) return;
    const double zoom = geometry->GetZoom();
    const TRect r = FBuffer != nullptr ? FBuffer->GetVisibleRect() : TRect{};
    // Half the region's width in frame pixels, taken off so that the pointer lies in the middle.
    // Visible left 100, x 60, zoom 2, size 80 and effective magnification 4 give 100 + 30 - 10 =
    // 120.
    const double half = FSize / double(GetEffectiveMagnification()) * 0.5;
    x = TruncInt(r.left + x / zoom - half);
    y = TruncInt(r.top + y / zoom - half / FAspect());
    if (FRaisesNegative()) {
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
}

void TyxMagnifier::ClampPosition() {
    if (FBuffer == nullptr) return;
    const int32_t width = FBuffer->GetOrientedWidth(), height = FBuffer->GetOrientedHeight();
    if (FX < 3) FX = 1;
    // Applied after the lower limit, so it wins: a frame 30 wide with a span of 40 gives -10.
    if (FX > width - GetSpanX()) FX = width - GetSpanX();
    if (FY < 3) FY = 1;
    if (FY > height - GetSpanY()) FY = height - GetSpanY();
}

void TyxMagnifier::FPlaceView(int32_t x, int32_t y) {
    int32_t regionX = x, regionY = FPointerY(y);
    ScreenToImage(regionX, regionY);
    FX = regionX;
    FY = regionY;
    if (FCanvas == nullptr) return;
    const int32_t s = FSize;
    // How far the view may hang over the surface's edges. Size 80 and span 40 give 20, so on a
    // surface 0..400 left stays within -20..340.
    const int32_t dx = (s - GetSpanX()) / 2, dy = (s - GetSpanY()) / 2;
    const TRect surface = FCanvas->GetSurfaceBounds();
    const int32_t canvasLeft = surface.left, canvasTop = surface.top;
    int32_t left = canvasLeft + x - s / 2;
    int32_t top = canvasTop + y - s / 2;
    if (canvasLeft - dx > left) left = canvasLeft - dx;
    if (canvasLeft + surface.Width() - s + dx < left) left = canvasLeft + surface.Width() - s + dx;
    if (canvasTop - dy >= top) top = canvasTop - dy;
    if (canvasTop + surface.Height() - s + dy < top) top = canvasTop + surface.Height() - s + dy;
    FViewBounds = TRect{left, top, left + s, top + s};
    if (FView != nullptr) FView->SetBounds(left, top, s, s);
}

void TyxMagnifier::Start(TyxPixelsBuffer* buffer, TyxMagnifierCanvas* canvas, int32_t x, int32_t y) {
    FBuffer = buffer;
    FCanvas = canvas;
    // The view joins the canvas's parent first, because FPlaceView gives bounds in that parent's
    // coordinates. Buffer and canvas are borrowed and stay stored after Hide, so they must outlive
    // any later Move or Render.
    if (FView != nullptr && canvas != nullptr) FView->ShowOver(canvas);
    FPlaceView(x, y);
    FShow();
}

void TyxMagnifier::Move(int32_t x, int32_t y) {
    if (FBuffer == nullptr) return;
    FPlaceView(x, y);
    FUpdate();
}

void TyxMagnifier::Hide() {
    FVisible = false;
    if (FView != nullptr) FView->SetVisible(false);
}

void TyxMagnifier::FShow() {
    FVisible = true;
    if (FView != nullptr) FView->SetVisible(true);
    FUpdate();
}

void TyxMagnifier::FUpdate() {
    ClampPosition();
    Render();
}

void TyxMagnifier::FDraw() {
    if (FView != nullptr) FView->Draw(FBits.data(), FSize, FSize, FScreenBytes);
}

void TyxMagnifier::FLocalRange(int64_t& minimum, int64_t& maximum) const {
    const TeqDICOMFileInfo& record = *FBuffer->GetRecord();
    const int64_t mask = (int64_t{1} << TyxWindowLevel::ReadBitsStored(record)) - 1;
    minimum = mask;
    maximum = 0;
    bool seen = false;
    auto visit = [&](int64_t v) {
        seen = true;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    };
    const int64_t width = FBuffer->GetOrientedWidth(), height = FBuffer->GetOrientedHeight();
    // Memory starts at the bottom row: height 512, FY 100 and 40 rows begin at memory row 372.
    const int64_t spanY = GetSpanY(), firstRow = height - FY - spanY;
    const bool isSigned = FBuffer->GetPixelRepresentation() != 0;
    const uint8_t* memory = FBuffer->GetMainBuffer();
    if (FBuffer->GetBytesPerPixel() == 1 && isSigned)
        ForRegion<int8_t>(memory, width, height, FX, firstRow, GetSpanX(), spanY, visit);
    else if (FBuffer->GetBytesPerPixel() == 1)
        ForRegion<uint8_t>(memory, width, height, FX, firstRow, GetSpanX(), spanY, visit);
    else if (isSigned)
        ForRegion<int16_t>(memory, width, height, FX, firstRow, GetSpanX(), spanY, visit);
    else
        ForRegion<uint16_t>(memory, width, height, FX, firstRow, GetSpanX(), spanY, visit);
    // A flat or empty region would give a window of no width, so the range of the stored bits is
    // taken, 0..4095 for 12 bits.
    if (!seen || minimum == maximum) {
        minimum = 0;
        maximum = mask;
    }
}

void TyxMagnifier::UpdateWindow() {
    if (FBuffer == nullptr || !IsGrey(*FBuffer->GetRecord()) || FBuffer->GetOwner() == nullptr) return;
    const TyxWindowLevel* windowLevel = FBuffer->GetOwner()->GetWindowLevel();
    if (windowLevel == nullptr) return;
    int64_t low = 0, high = 1;
    windowLevel->GetStoredWindow(low, high);
    if (FOptimization) {
        // The region's range, cut to the image's window.
        FLocalRange(FLocalMinimum, FLocalMaximum);
        // An image window of 100..1100 and a region of 300..5000 give 300..1100.
        FLocalMaximum = std::min(FLocalMaximum, high);
        FLocalMinimum = std::max(FLocalMinimum, low);
        low = FLocalMinimum;
        high = FLocalMaximum;
    }
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const uint8_t invert = geometry != nullptr && geometry->GetInvert() ? 255 : 0;
    const bool isSigned = FBuffer->GetPixelRepresentation() != 0;
    const bool wide = FBuffer->GetBytesPerPixel() == 2;
    // The table covers the whole range of the sample type, so FRenderGrey can index it with any
    // clamped sample.
    const int32_t first = wide ? (isSigned ? -32768 : 0) : (isSigned ? -128 : 0);
    const int32_t last = wide ? (isSigned ? 32767 : 65535) : (isSigned ? 127 : 255);
    FTable.Build(low, high, invert, first, last);
}

template <typename T>
void TyxMagnifier::FRenderGrey() {
    UpdateWindow();
    const int32_t width = FBuffer->GetOrientedWidth(), height = FBuffer->GetOrientedHeight();
    const float magnification = GetEffectiveMagnification();
    const TyxBilinearWalk walk(width, height, FX, int64_t(height) - FY - GetSpanY(), magnification,
                               magnification * FAspect(), FSize, FSize);
    const T* samples = reinterpret_cast<const T*>(FBuffer->GetMainBuffer());
    const uint8_t* levels = FTable.GetEntries();
    const int32_t bytes = FScreenBytes;
    for (int32_t j = 0; j < FSize; ++j) {
        uint8_t* row = FBits.data() + size_t(j) * size_t(FSize) * size_t(bytes);
        walk.ForRow(j, samples, [&](int32_t i, double value) {
            // Blending works on stored values and the level is looked up afterwards. The offset
            // puts the type's lowest value at entry 0, so an int16_t of 0 reads entry 32768.
            const uint8_t level = levels[std::clamp(TruncInt(value), kFirstSample<T>, kLastSample<T>) - kFirstSample<T>];
            std::memset(row + size_t(i) * size_t(bytes), level, size_t(bytes));
        });
    }
}

void TyxMagnifier::FRenderColour() {
    const int32_t width = FBuffer->GetOrientedWidth(), height = FBuffer->GetOrientedHeight();
    const float magnification = GetEffectiveMagnification();
    // Rows take no aspect factor here: TyxMagnifierMPR, which has one, turns colour rendering off.
    const TyxBilinearWalk walk(width, height, FX, int64_t(height) - FY - GetSpanY(), magnification, magnification,
                               FSize, FSize);
    const auto* words = reinterpret_cast<const uint32_t*>(FBuffer->GetMainBuffer());
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const uint8_t invert = geometry != nullptr && geometry->GetInvert() ? 255 : 0;
    for (int32_t j = 0; j < FSize; ++j) {
        uint8_t* row = FBits.data() + size_t(j) * size_t(FSize) * size_t(FScreenBytes);
        // The channels share one pixel's taps but are blended separately, at bits 8, 16 and 24 of
        // the word; no window table applies to colour.
        walk.ForRowTaps(j, [&](int32_t i, const TyxBilinearWalk::Taps& t) {
            TyxThreeChanelGroup::PutPixel(row + size_t(i) * size_t(FScreenBytes), FScreenBytes,
                                          TyxBilinearWalk::BlendChannel(words, t, 8),
                                          TyxBilinearWalk::BlendChannel(words, t, 16),
                                          TyxBilinearWalk::BlendChannel(words, t, 24), invert);
        });
    }
}

void TyxMagnifier::Render() {
    // Cleared first, because the draw at the end runs in every case: a frame that is not ready, or
    // of a kind not handled below, then replaces the last picture with black.
    std::memset(FBits.data(), 0, size_t(FSize) * size_t(FSize) * size_t(FScreenBytes));
    // Without a processed frame in memory the view stays black.
    const bool ready = FBuffer != nullptr && FBuffer->HoldsFrameMemory() &&
                       FBuffer->GetState() == TyxPixelsBuffer::kPrepared && !FBuffer->IsBlack();
    if (ready) {
        const TeqDICOMFileInfo& record = *FBuffer->GetRecord();
        const bool isSigned = FBuffer->GetPixelRepresentation() != 0;
        const int32_t bytes = FBuffer->GetBytesPerPixel();
        // Photometric kind and bytes per pixel must both match, as the renderers cast the frame's
        // memory to that sample width.
        if (IsGrey(record) && bytes == 1)
            isSigned ? FRenderGrey<int8_t>() : FRenderGrey<uint8_t>();
        else if (IsGrey(record) && bytes == 2)
            isSigned ? FRenderGrey<int16_t>() : FRenderGrey<uint16_t>();
        else if (IsColour(record) && bytes == 4 && FRendersColour())
            FRenderColour();
    }
    FDraw();
}

float TyxMagnifierMPR::FAspect() const {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const float aspect = geometry != nullptr ? geometry->GetAspectFactor() : 1.0f;
    // Positive and finite, so GetSpanY, ScreenToImage and FPointerY can divide by it.
    return std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
}

// Takes the stretch out before ScreenToImage divides by the zoom: aspect 2 turns 100 into 50.
int32_t TyxMagnifierMPR::FPointerY(int32_t y) const { return TruncInt(y / double(FAspect())); }

}  // namespace viewer
