#pragma once
// The canvas managers as the engine sees them: the on-screen frame of one
// viewing slot, a matrix of canvas cells with a caption bar. The frame
// relays the canvases' mouse events through its closures, which the tool
// interfaces of the slot's shown package bind; the engine lays the cells
// out, marks the current one and gives the captions. The window layer
// implements these interfaces; the engine never deletes a canvas manager.
#include <cstdint>
#include <string>

#include "platform/EventClosure.h"
#include "viewer/pixels/uMagnifier.h"
#include "viewer/pixels/uScreenBuffer.h"

namespace NUV_dicom {
class TeqSeriesContainerNode;
}

namespace viewer {

class TyxGlyphTarget;
class TyxOverlayCanvas;

// One canvas cell; a show port draws its image into it. As the magnifier
// sees it, its left, top, width and height are those of the cell.
class CanvasCell : public TyxMagnifierCanvas, public TyxRenderTarget {
public:
    // The cell's own caption (its image line).
    virtual void SetCaption(const std::string& caption) = 0;

    // The room for the image: the cell less its bevels, its caption line and
    // the room kept below the image.
    virtual int32_t GetAvailableWidth() { return 0; }
    virtual int32_t GetAvailableHeight() { return 0; }
    // The image's size, cut to the room; the image is centred in it.
    virtual void SetImageWidth(int32_t) {}
    virtual void SetImageHeight(int32_t) {}
    virtual int32_t GetImageWidth() { return 0; }
    virtual int32_t GetImageHeight() { return 0; }
    // Copies a render into the image from its top-left corner: width x
    // height pixels of bytesPerPixel bytes (3: blue, green, red; 1: grey),
    // bottom row first, rows without gaps. What does not fit is cut.
    virtual void DrawScreenBuffer(const uint8_t*, int32_t, int32_t, int32_t) {}
    // The image's own rows for a render of width x height pixels, sized and
    // placed as SetImageWidth and SetImageHeight would, so that the render
    // needs no copy; none (the default) when the image cannot take it.
    TyxScreenRows GetRenderRows(int32_t, int32_t, int32_t) override { return {}; }
    // Puts the image on the screen.
    virtual void Repaint() {}
    // The overlay shapes forget the backgrounds they saved.
    virtual void ClearShapeBackgrounds() {}
    // Shows the image black.
    virtual void Clear() {}
    // What the engine draws over the image: the measurements' figures and
    // labels, and the orientation letters. None on a cell without overlays.
    virtual TyxOverlayCanvas* GetOverlayCanvas() { return nullptr; }
    virtual TyxGlyphTarget* GetGlyphTarget() { return nullptr; }

    int32_t GetLeft() const override { return 0; }
    int32_t GetTop() const override { return 0; }
    int32_t GetWidth() const override { return 0; }
    int32_t GetHeight() const override { return 0; }

protected:
    ~CanvasCell() override = default;
};

// A plane cell of the MPR frame: a slice indicator and two cross lines.
class MPRPlaneCell : public virtual CanvasCell {
public:
    // Moves the indicator without firing its change event.
    virtual void SetIndicatorPosition(int32_t position) = 0;
    // The indicator's maximum; the indicator goes to its middle.
    virtual void SetIndicatorMax(int32_t) {}
    virtual void SetVerticalLine(int32_t x) = 0;
    virtual void SetHorizontalLine(int32_t y) = 0;

protected:
    ~MPRPlaneCell() = default;
};

class SlotFrame {
public:
    enum : int32_t { kUsual = 1, kMPR = 2, kLocalizer = 3 };

    virtual int32_t GetKind() = 0;
    virtual void SetVisible(bool visible) = 0;
    // Marks the frame as the active slot's.
    virtual void SetActive(bool active) = 0;
    // Lays the cells out and shows the first `visible` of them.
    virtual void SetMatrix(int32_t rows, int32_t columns, int32_t visible) = 0;
    // The canvas of one matrix cell, counting from 0; null outside the cells.
    virtual CanvasCell* GetCanvas(int32_t index) = 0;
    // Unmarks the previous current cell and marks this one.
    virtual void SetCurrentCanvas(int32_t index) = 0;
    virtual void SetCaptions(const std::string& patient, const std::string& study, const std::string& series) = 0;
    virtual void SetCharset(const std::string& characterSet) = 0;
    // The series shown by the slot, for its information overlay.
    virtual void SetInfo(NUV_dicom::TeqSeriesContainerNode* series) = 0;
    virtual void SetImageCount(int32_t count) = 0;
    // Shows the cell black; -1 every cell.
    virtual void ClearCanvas(int32_t) {}

    // A canvas was pressed while this frame is not the active one.
    platform::EventClosure<> OnActivate;
    // A canvas was pressed (cell index from the first visible cell).
    platform::EventClosure<int32_t> OnCanvasPress;
    // Pan drag: movement in screen pixels since the last event.
    platform::EventClosure<int32_t, int32_t> OnMove;
    // Window/level drag: vertical, then horizontal movement in screen pixels.
    platform::EventClosure<int32_t, int32_t> OnWindowLevel;
    // Zoom drag: a positive delta makes the image smaller.
    platform::EventClosure<float> OnZoom;
    // Measurement mouse: a move passes the movement since the last event.
    platform::EventClosure<int32_t, int32_t> OnMeasureDown;
    platform::EventClosure<int32_t, int32_t> OnMeasureMove;
    platform::EventClosure<> OnMeasureUp;
    platform::EventClosure<int32_t, int32_t> OnMagnifierDown;
    platform::EventClosure<int32_t, int32_t> OnMagnifierMove;
    platform::EventClosure<> OnMagnifierUp;
    // Navigator drag: images to step.
    platform::EventClosure<int32_t> OnStep;

protected:
    ~SlotFrame() = default;
};

// The frame of an MPR slot: a slab scroll bar below up to three plane cells.
class MPRSlotFrame : public virtual SlotFrame {
public:
    // The slab bar spans `count` source slices with a page of `page`; the
    // three plane cells' indicators get their maxima (and go to the middle).
    virtual void SetScroll(int32_t count, int32_t page, int32_t axialMax, int32_t sagittalMax,
                           int32_t coronalMax) = 0;
    // Moves the slab bar without firing OnScrollEnd.
    virtual void SetScrollPosition(int32_t position) = 0;
    // Redraws the cross lines of the plane cells other than the current one.
    virtual void RedrawLines() = 0;
    MPRPlaneCell* GetCanvas(int32_t index) override = 0;

    // The slab bar was released at this first source slice.
    platform::EventClosure<int32_t> OnScrollEnd;
    // The current plane cell's indicator moved to this slice.
    platform::EventClosure<int32_t> OnIndicatorChange;
    // Run after every canvas press.
    platform::EventClosure<> OnCanvasPressed;

protected:
    ~MPRSlotFrame() = default;
};

}  // namespace viewer
