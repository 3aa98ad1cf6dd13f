#pragma once
// The magnifier: while the mouse button is held on a canvas, a small square
// view follows the pointer and shows the region of the frame around it
// enlarged, resampled from the frame's memory (not from the screen image):
// grey images through the image's window or, with the optimisation on,
// through a window fitted to the region; colour images as they are.
//
// The magnifier renders into its own bits: bottom-up rows of view size x 3
// bytes (24-bit screens: blue, green, red) or x 1 byte (8-bit screens: the
// grey level). The floating view that shows them and the canvas whose place
// bounds it are small interfaces that the Qt canvas host implements.
//
// TyxMagnifierMPR magnifies MPR planes, whose rows are stretched by the
// plane's aspect factor, with the same stretch.
#include <cstdint>
#include <vector>

#include "viewer/pixels/TRect.h"
#include "viewer/pixels/uDisplayTools.h"
#include "viewer/pixels/uWindowLevel.h"

namespace viewer {

class TyxDicomProcessingBasis;
class TyxPixelsBuffer;

// The canvas the magnifier works over: its place in the parent window.
// Pointer positions are relative to the surface that shows the image,
// which may lie inside the canvas; the view is placed around it.
class TyxMagnifierCanvas {
public:
    virtual ~TyxMagnifierCanvas() = default;
    virtual int32_t GetLeft() const = 0;
    virtual int32_t GetTop() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // The surface that shows the image, in the parent window: the whole
    // canvas unless the canvas says otherwise.
    virtual TRect GetSurfaceBounds() const {
        return TRect{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
    }
};

// The floating view that shows the magnifier's bits.
class TyxMagnifierView {
public:
    virtual ~TyxMagnifierView() = default;
    // Puts the view into the canvas's parent, in front of the canvas.
    virtual void ShowOver(TyxMagnifierCanvas* canvas) = 0;
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Shows width x height pixels of bytesPerPixel bytes, bottom row first.
    virtual void Draw(const uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel) = 0;
};

class TyxMagnifier {
public:
    static constexpr int32_t kMinSize = 80;
    static constexpr int32_t kMaxSize = 300;

    // view may be null (nothing is shown). Size 80, magnification 2.0,
    // optimisation on, position (-1, -1); the screen depth is read here.
    explicit TyxMagnifier(TyxMagnifierView* view);
    virtual ~TyxMagnifier() = default;
    TyxMagnifier(const TyxMagnifier&) = delete;
    TyxMagnifier& operator=(const TyxMagnifier&) = delete;

    // The picture it draws into (may be null).
    TyxMagnifierView* GetView() const { return FView; }

    // Resamples the region into the bits and draws them.
    virtual void Render();
    // Grey images: the window of the lookup (the image's, or the region's range).
    virtual void UpdateWindow();
    // A position on the image's surface to the region's top-left corner in
    // frame pixels: the region is centred on the frame pixel under the
    // pointer, as the last render laid the frame out (nothing of the view's
    // zoom or fit is changed).
    virtual void ScreenToImage(int32_t& x, int32_t& y);
    // Keeps the region inside the frame as far as it fits.
    virtual void ClampPosition();
    // Begins magnifying the buffer's frame at a canvas position.
    virtual void Start(TyxPixelsBuffer* buffer, TyxMagnifierCanvas* canvas, int32_t x, int32_t y);
    // Follows the pointer.
    virtual void Move(int32_t x, int32_t y);
    void Hide();

    // A multiple of 4 stays; another value is rounded down to a multiple of
    // 4 and 4 more taken off (150 gives 144); then kept within 80..300.
    static int32_t RoundSize(int32_t size);
    void SetSize(int32_t size);
    int32_t GetSize() const { return FSize; }
    // Kept within 1.0 .. 10.0.
    void SetMagnification(float magnification);
    float GetMagnification() const { return FMagnification; }
    void SetOptimization(bool on) { FOptimization = on ? 1 : 0; }
    bool GetOptimization() const { return FOptimization != 0; }

    // zoom x magnification when the canvas shows the frame enlarged, else the magnification.
    float GetEffectiveMagnification() const;
    // The region's columns and rows in frame pixels.
    int32_t GetSpanX() const;
    int32_t GetSpanY() const;
    int32_t GetX() const { return FX; }
    int32_t GetY() const { return FY; }
    TRect GetViewBounds() const { return FViewBounds; }
    bool IsVisible() const { return FVisible; }
    // The window of the last UpdateWindow, in stored values: [low, high).
    int64_t GetLow() const { return FTable.GetLow(); }
    int64_t GetHigh() const { return FTable.GetHigh(); }
    const uint8_t* GetBits() const { return FBits.data(); }
    int32_t GetBytesPerPixel() const { return FScreenBytes; }

protected:
    // The factor by which rows are stretched: 1.0 here.
    virtual float FAspect() const { return 1.0f; }
    // Whether ScreenToImage raises a negative corner to 0.
    virtual bool FRaisesNegative() const { return true; }
    // Whether colour frames are rendered.
    virtual bool FRendersColour() const { return true; }
    // The stored pointer position of a canvas position.
    virtual int32_t FPointerY(int32_t y) const { return y; }

    TyxDicomProcessingBasis* FGeometry() const;
    void FPlaceView(int32_t x, int32_t y);
    void FShow();
    void FUpdate();
    void FDraw();
    void FLocalRange(int64_t& minimum, int64_t& maximum) const;
    template <typename T>
    void FRenderGrey();
    void FRenderColour();

    TyxPixelsBuffer* FBuffer = nullptr;
    TyxMagnifierView* FView;
    TyxMagnifierCanvas* FCanvas = nullptr;
    uint8_t FOptimization = 1;
    int64_t FLocalMaximum = 0;
    int64_t FLocalMinimum = 0;
    TyxColorTable FTable;  // this magnifier's own window table
    float FMagnification = 2.0f;
    int32_t FX = -1;
    int32_t FY = -1;
    std::vector<uint8_t> FBits;  // room for the largest view
    int32_t FScreenBits;
    int32_t FScreenBytes;
    int32_t FSize = kMinSize;
    TRect FViewBounds{0, 0, kMinSize, kMinSize};
    bool FVisible = false;
};

class TyxMagnifierMPR : public TyxMagnifier {
public:
    using TyxMagnifier::TyxMagnifier;

protected:
    // The plane's aspect factor; 1.0 when it is not a positive number.
    float FAspect() const override;
    bool FRaisesNegative() const override { return false; }
    bool FRendersColour() const override { return false; }
    int32_t FPointerY(int32_t y) const override;
};

}  // namespace viewer
