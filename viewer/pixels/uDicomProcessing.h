#pragma once
// The view geometry of one shown image: zoom, pan centre, quarter turns,
// flips, inversion, the lung CAD marks switch, and the rule by which the zoom
// follows the size of the window (the zoom mode). From the window's size it
// computes the part of the image that is visible.
//
// The shown image is the frame turned first and then flipped: the flips act
// on the turned image. Turn90 is a quarter turn counter-clockwise on the
// screen, Turn270 one clockwise; a half turn is held as both flips.
#include <cstdint>

#include "platform/EventClosure.h"
#include "viewer/pixels/TRect.h"

namespace viewer {

class TyxWindowLevel;

class TyxDicomProcessingBasis {
public:
    // Zoom modes.
    enum : int32_t { kZoomFixed = 0, kZoomShrinkToFit = 1, kZoomEnlargeToFit = 2, kZoomFitBothWays = 3 };

    TyxDicomProcessingBasis(int32_t columns, int32_t rows, bool fitBothWays);
    virtual ~TyxDicomProcessingBasis() = default;

    // trunc(shown height x zoom); an MPR plane also scales by its aspect factor.
    virtual int32_t GetZoomedHeight() const;
    // Unturned, unflipped, uninverted, zoom 1.0, centred, zoom mode 0.
    virtual void Reset();
    // Moves the pan centre by a movement in screen pixels.
    virtual void Pan(int32_t dx, int32_t dy);
    // Takes over another image's flips, turns, inversion, marks switch, zoom
    // and zoom mode; nothing when other is null.
    virtual void CopyDisplayState(const TyxDicomProcessingBasis* other);
    // The visible part of the shown image in a window of the given size, after
    // the automatic fit; empty, without a fit, for a window of 0 pixels or fewer.
    virtual TRect ComputeVisibleRect(int32_t windowWidth, int32_t windowHeight);

    // trunc(shown width x zoom).
    int32_t GetZoomedWidth() const;
    // Clamped to 0.1 ... 10.0; a value that is not a number gives 1.0.
    void SetZoom(float zoom);
    float GetZoom() const { return FZoom; }

    void FlipHorizontal();
    void FlipVertical();
    void Rotate180();
    void RotateLeft();
    void RotateRight();

    void SetInvert(bool invert) { FInvert = invert ? 1 : 0; }
    bool GetInvert() const { return FInvert != 0; }
    void SetShowMarks(bool show) { FShowMarks = show ? 1 : 0; }
    bool GetShowMarks() const { return FShowMarks != 0; }
    void SetZoomMode(int32_t mode) { FZoomMode = mode; }
    int32_t GetZoomMode() const { return FZoomMode; }
    float GetAspectFactor() const { return FAspectFactor; }
    void SetWindowLevel(TyxWindowLevel* windowLevel) { FWindowLevel = windowLevel; }
    TyxWindowLevel* GetWindowLevel() const { return FWindowLevel; }

    bool GetTurn90() const { return FTurn90 != 0; }
    bool GetTurn270() const { return FTurn270 != 0; }
    // Rows flipped: mirrored top to bottom; columns flipped: left to right.
    bool GetFlipRows() const { return FFlipRows != 0; }
    bool GetFlipColumns() const { return FFlipColumns != 0; }

    // Source height and shown height := h (an MPR plane whose height changes).
    void SetSourceHeight(int32_t height);
    int32_t GetSourceWidth() const { return FSourceWidth; }
    int32_t GetSourceHeight() const { return FSourceHeight; }
    // The size as shown: the source size, exchanged while turned.
    int32_t GetOrientedWidth() const { return FWidth; }
    int32_t GetOrientedHeight() const { return FHeight; }
    int32_t GetCentreX() const { return FCentreX; }
    int32_t GetCentreY() const { return FCentreY; }
    void SetCentre(int32_t x, int32_t y) {
        FCentreX = x;
        FCentreY = y;
    }

    // Fired when the automatic fit changed the zoom.
    platform::EventClosure<> OnZoomChanged;

protected:
    TRect FVisibleRect(int32_t windowWidth, int32_t windowHeight, float aspect);
    void FFit(int32_t windowWidth, int32_t windowHeight);
    void FApplyTurn(bool left);

    int32_t FSourceWidth;
    int32_t FWidth = 0;
    uint8_t FInvert = 0;
    uint8_t FShowMarks = 0;
    uint8_t FFlipColumns = 0;
    uint8_t FFlipRows = 0;
    int32_t FZoomMode = kZoomFixed;
    TyxWindowLevel* FWindowLevel = nullptr;
    int32_t FSourceHeight;
    int32_t FHeight = 0;
    int32_t FCentreX = 0;
    int32_t FCentreY = 0;
    uint8_t FTurn90 = 0;
    uint8_t FTurn270 = 0;
    float FZoom = 1.0f;
    float FAspectFactor = 1.0f;
};

// The view geometry of an ordinary image.
class TyxDicomProcessingUsual : public TyxDicomProcessingBasis {
public:
    // Zoom mode 3 (fit both ways) when startAtMaximum, else 1 (shrink to fit).
    TyxDicomProcessingUsual(int32_t columns, int32_t rows, bool startAtMaximum)
        : TyxDicomProcessingBasis(columns, rows, startAtMaximum) {}
    // Also takes the pan centre.
    void CopyDisplayState(const TyxDicomProcessingBasis* other) override;
};

// The view geometry of an MPR plane: rows scaled by an aspect factor, no
// automatic fit.
class TyxDicomProcessingMPR : public TyxDicomProcessingBasis {
public:
    // Aspect 1.0 when square, else firstSpacing / secondSpacing, a spacing of
    // 0 read as 1.0 and a quotient that is not a positive number as 1.0.
    TyxDicomProcessingMPR(int32_t columns, int32_t rows, float firstSpacing, float secondSpacing, bool square);

    int32_t GetZoomedHeight() const override;
    void Pan(int32_t dx, int32_t dy) override;
    TRect ComputeVisibleRect(int32_t windowWidth, int32_t windowHeight) override;
    void SetRowCount(int32_t rows) { SetSourceHeight(rows); }
};

}  // namespace viewer
