#pragma once
// What a measurement draws on a canvas: one overlay figure (a polyline or an
// ellipse in the box of its points, with square handles at its points) and
// text labels, each saving what lies under it and putting it back when it
// goes. The canvas implements these on its image; the engine only places
// them. Points and boxes are display points of the canvas image.
#include <cstdint>
#include <memory>
#include <string>

#include "viewer/pixels/TRect.h"

namespace viewer {

class TyxOverlayShape {
public:
    enum : int32_t { kMostPoints = 10 };

    virtual ~TyxOverlayShape() = default;
    // A Windows colour value (0x00BBGGRR).
    virtual void SetColor(int32_t color) = 0;
    virtual void SetLineWidth(int32_t width) = 0;
    virtual void SetHandleSize(int32_t size) = 0;
    virtual void SetShowHandles(bool show) = 0;
    // Drawn black with a white copy beside it.
    virtual void SetMonochrome(bool monochrome) = 0;
    // Arcs of this radius at the inner points of a polyline.
    virtual void SetShowAngles(bool show, int32_t radius) = 0;
    // Up to kMostPoints points.
    virtual void SetPoints(const TPoint* points, int32_t count) = 0;
    // Saves what lies under the figure, then draws it.
    virtual void Show() = 0;
    // Puts back what Show saved.
    virtual void RestoreBackground() = 0;
};

// One line of text: a white box with black text.
class TyxOverlayLabel {
public:
    virtual ~TyxOverlayLabel() = default;
    // Saves what lies under the box, then writes the text (8-bit, the
    // system's code page) at its top-left corner.
    virtual void Show(const TRect& box, const std::string& text) = 0;
    // Puts back what Show saved.
    virtual void Hide() = 0;
};

class TyxOverlayCanvas {
public:
    virtual std::unique_ptr<TyxOverlayShape> MakeShape(bool ellipse) = 0;
    virtual std::unique_ptr<TyxOverlayLabel> MakeLabel() = 0;
    // The height of a line of text in the canvas font.
    virtual int32_t GetTextHeight() = 0;

protected:
    ~TyxOverlayCanvas() = default;
};

}  // namespace viewer
