#pragma once
// The viewport of the localizer window: the selected scout image of a
// package, drawn by the scout's show port, with white lines where the planes
// of the package's slices cut it: always the current slice, and in styles 2
// and 3 also the first and last slices (dotted) or every slice (dotted).
// Dragging on the image moves the line from slice to slice; the release
// reports the slice reached. The canvas also inverts the scout, switches
// between 100 % and 50 % and chooses among several scouts.
//
// The line maths is single precision: the crossings of the slice plane with
// the scout's row and column axes (TukCalculationLocalizer), in millimetres,
// become image pixels through the scout's pixel spacing and canvas pixels
// through its zoom. A line is left out when the scout's spacings are not
// above 0, a direction is zero or not a finite number, or an end point is
// not a finite number within the int range.
#include <QImage>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/EventClosure.h"
#include "viewer/localizer/uCalculationLocalizer.h"
#include "viewer/slots/uCanvasManager.h"

class QWidget;

namespace widgets {
class WinPainter;
}

namespace viewer {

class TukShowPortBasis;
class TyxAvailableDicomObjectBasis;
class TyxDicomPackageUsual;
class TyxDicomProcessingBasis;
class TyxMemoryManager;
class TyxScreenBuffer;

class TyxCanvasLocalizerOld : public CanvasCell {
public:
    static constexpr int32_t kDragThreshold = 5;  // pixels at zoom 1.0

    // A segment in scout image pixels.
    struct Segment {
        float x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    };

    // Made on the owner panel; style 1, nothing loaded.
    explicit TyxCanvasLocalizerOld(QWidget* owner);
    ~TyxCanvasLocalizerOld();
    TyxCanvasLocalizerOld(const TyxCanvasLocalizerOld&) = delete;
    TyxCanvasLocalizerOld& operator=(const TyxCanvasLocalizerOld&) = delete;

    // The canvas cell. The localizer canvas has no caption line and no
    // margin: its drawing area is the whole panel.
    void SetCaption(const std::string& caption) override;
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void SetLeft(int32_t left);
    void SetTop(int32_t top);
    int32_t GetAvailableWidth() override { return GetWidth(); }
    int32_t GetAvailableHeight() override { return GetHeight(); }
    // Image size, cut to the drawing area; the bitmap follows it.
    void SetImageWidth(int32_t width) override;
    void SetImageHeight(int32_t height) override;
    int32_t GetImageWidth() override { return FBitmap.width(); }
    int32_t GetImageHeight() override { return FBitmap.height(); }
    // Format_RGB888 on a 24-bit screen, else Format_Indexed8 with the grey palette.
    QImage::Format GetBitmapFormat() const { return FFormat; }
    const QImage& GetBitmap() const { return FBitmap; }
    QWidget* GetPanel() const { return FPanel; }
    QWidget* GetImage() const { return FImage; }
    void Repaint() override;
    // Fills the image with black.
    void Clear() override;
    // A render (rows bottom first, 3 bytes blue, green, red or 1 grey byte a
    // pixel) becomes the image.
    void DrawScreenBuffer(const uint8_t* bytes, int32_t width, int32_t height, int32_t bytesPerPixel) override;
    // The show port's drawing: the last render of the screen buffer (rows
    // bottom first) becomes the image.
    void DrawScreen(const TyxScreenBuffer& screen);

    // Shows the package's selected scout; its lines follow once the scout
    // has been drawn.
    void LoadPackage(TyxDicomPackageUsual* package);
    // The line of the package navigator's current slice.
    void DrawCurrentLine();
    // The line of slice i; with save, the previous saved line is put back
    // first and the pixels under the new one kept.
    void DrawLine(int32_t index, bool save);
    void SelectLocalizer(int32_t index);
    int32_t GetLocalizerCount() const;
    void Invert();
    void Zoom100();
    void Zoom50();
    void DrawStyle1();
    void DrawStyle2();
    void DrawStyle3();
    // Kept for the owner.
    void SetMemoryManager(TyxMemoryManager* manager) { FMemoryManager = manager; }
    TyxMemoryManager* GetMemoryManager() const { return FMemoryManager; }

    int32_t GetStyle() const { return FStyle; }
    int32_t GetCurrentIndex() const { return FCurrentIndex; }
    TyxDicomPackageUsual* GetPackage() const { return FPackage; }
    bool IsDragging() const { return FDragging; }
    bool AreLinesPending() const { return FLinesPending; }

    // The segment of slice i on the selected scout in image pixels (the
    // segment rules before the zoom); none when the line is left out.
    std::optional<Segment> ComputeSegment(int32_t index);

    // The image control's mouse, in image coordinates.
    void MouseDown(int32_t x, int32_t y);
    void MouseMove(int32_t x, int32_t y);
    void MouseUp();

    platform::EventClosure<int32_t> OnSliceSelected;
    platform::EventClosure<> OnRefreshMemory;
    platform::EventClosure<TyxDicomProcessingBasis*> OnInvert;

private:
    TyxAvailableDicomObjectBasis* FLocalizer() const;
    TukShowPortBasis* FPort() const;
    TyxDicomProcessingBasis* FGeometry() const;
    float FZoom() const;
    void FOnDrawn(TukShowPortBasis* port);
    // The port draws the scout now; true when it did (its pixels are here).
    bool FRedrawImage();
    // The lines of the current style over the drawn scout.
    void FDrawLines();
    void FDrawStyle(int32_t style);
    void FDrawSegment(widgets::WinPainter& painter, int32_t index, bool save);
    void FRestoreBackground();
    void FSaveBackground(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void FEmptySaved();
    void FCopyDisplayStateToAll();
    // The scout and its fellows at this zoom, the canvas fitted to it, redrawn.
    void FSetZoom(float zoom);
    void FResizeBitmap();
    void FFitToScout();
    // The larger end along one axis (vertical or horizontal) of slice i's segment.
    std::optional<int32_t> FFarEnd(int32_t index, bool vertical);

    QPointer<QWidget> FPanel;  // null once its owner has deleted it
    QWidget* FImage;
    QImage::Format FFormat;
    int32_t FImageWidth = 0, FImageHeight = 0;
    QImage FBitmap;
    std::string FCaption;
    TyxMemoryManager* FMemoryManager = nullptr;
    int32_t FCurrentIndex = -1;
    TyxDicomPackageUsual* FPackage = nullptr;
    TukShowPortBasis* FBoundPort = nullptr;
    TukCalculationLocalizer FCalculator;
    QImage FBackup;
    QRect FSavedSource;       // in the backup; empty when nothing is saved
    QRect FSavedDestination;  // on the bitmap
    int32_t FStyle = 1;
    bool FDotted = false;
    bool FDragging = false;
    int32_t FLastX = 0, FLastY = 0;
    bool FLinesPending = false;
    bool FRedrawing = false;
    bool FDrawnNow = false;
};

}  // namespace viewer
