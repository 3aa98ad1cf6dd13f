#pragma once
// The canvases: one image cell of a viewing slot. A black panel with a
// caption line at the top and an image control that shows the render a
// show port copies into it. The canvas turns left-button presses, drags and
// releases into tool events by the tool mode and sets the tool cursors.
//
//   TeqCanvasBasis         panel, caption, image, raw mouse events, shapes
//   TeqCanvasProcess       tool dispatch and cursors
//   TeqCanvasProcessUsual  the cell of an ordinary slot
//   TeqCanvasProcessMPR    an MPR plane cell: slice indicator, value label,
//                          and the two red reference lines
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "viewer/slots/uCanvasManager.h"

class QMenu;

namespace widgets {
class TukCanvasOverlays;
class TukIndicator;
class TyxShape;
class TyxShapeLine;
class TyxPaletteManager;
}  // namespace widgets

namespace viewer::qt {

class TeqCanvasBasis;

// The panel, the image control and the caption label hand their mouse
// events to the canvas (onImage: the events of the image control).
template <class Base, bool OnImage>
class CanvasMouse : public Base {
public:
    CanvasMouse(QWidget* parent, TeqCanvasBasis* canvas) : Base(parent), FCanvas(canvas) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    TeqCanvasBasis* FCanvas;
};

class CanvasPanel : public CanvasMouse<QWidget, false> {
public:
    using CanvasMouse::CanvasMouse;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CanvasImage : public CanvasMouse<QWidget, true> {
public:
    CanvasImage(QWidget* parent, TeqCanvasBasis* canvas) : CanvasMouse(parent, canvas) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
};

using CanvasCaption = CanvasMouse<QLabel, false>;

class TeqCanvasBasis : public virtual viewer::CanvasCell {
public:
    static constexpr int32_t kBevelWidth = 2;
    static constexpr int32_t kCaptionHeight = 20;
    static constexpr int32_t kMinimumWidth = 20;

    explicit TeqCanvasBasis(QWidget* parent);
    virtual ~TeqCanvasBasis();
    TeqCanvasBasis(const TeqCanvasBasis&) = delete;
    TeqCanvasBasis& operator=(const TeqCanvasBasis&) = delete;

    // At least 20; the caption spans the panel less four bevel widths.
    virtual void SetWidth(int32_t width);
    // At least the caption height + 20.
    virtual void SetHeight(int32_t height);
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetLeft() const override;
    int32_t GetTop() const override;
    // The image control's place in the panel's parent.
    TRect GetSurfaceBounds() const override;
    void SetTop(int32_t top);
    void SetLeft(int32_t left);
    void SetVisible(bool visible);
    void SetCaption(const std::string& caption) override;
    std::string GetCaption() const { return FCaptionText; }
    void SetPopupMenu(QMenu* menu);
    // Cursor number of the table for the panel, the image and the caption.
    void SetCursor(int32_t number);
    int32_t GetCursor() const { return FCursor; }
    bool IsCurrent() const { return FCurrent; }
    // True: inner bevel lowered, outer raised; false: no bevels.
    void SetCurrent(bool current);

    QWidget* GetPanel() const { return FPanel; }
    QWidget* GetImage() const { return FImage; }
    QLabel* GetCaptionLabel() const { return FCaptionLabel; }
    QImage* GetBitmap() { return &FBitmap; }
    int32_t GetImageWidth() override;
    int32_t GetImageHeight() override;
    int32_t GetAvailableWidth() override;
    int32_t GetAvailableHeight() override;
    void SetImageWidth(int32_t width) override;
    void SetImageHeight(int32_t height) override;
    void DrawScreenBuffer(const uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel) override;
    // The bitmap's rows when it comes to width x height at the screen's
    // depth: 32-bit pixels for a render of 3 bytes, grey bytes for one of 1.
    viewer::TyxScreenRows GetRenderRows(int32_t width, int32_t height, int32_t bytesPerPixel) override;
    void Repaint() override;
    // The overlay shapes and the engine's overlays forget what they saved.
    void ClearShapeBackgrounds() override;
    // The image visible and black.
    void Clear() override;
    // The engine's overlays on this canvas's image, in the image's font; the
    // image is repainted after each change they make.
    viewer::TyxOverlayCanvas* GetOverlayCanvas() override;
    viewer::TyxGlyphTarget* GetGlyphTarget() override;
    widgets::TukCanvasOverlays* GetOverlays() const { return FOverlays.get(); }

    // Overlay shapes drawn on this canvas (not owned).
    void AddShape(widgets::TyxShape* shape);
    void RemoveShape(widgets::TyxShape* shape);
    const std::vector<widgets::TyxShape*>& GetShapes() const { return FShapes; }

    // Raw mouse (panel coordinates; image left and top for events on the image).
    platform::EventClosure<int32_t, int32_t, int32_t, int32_t> OnMouseDown;
    platform::EventClosure<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t> OnMouseMove;
    platform::EventClosure<> OnMouseUp;

    // The mouse of the panel, the caption (onImage false) or the image.
    void FMouseDown(QMouseEvent* event, bool onImage);
    void FMouseMove(QMouseEvent* event, bool onImage);
    void FMouseUp(QMouseEvent* event);
    void FPaintPanel(QWidget* panel);
    void FPaintImage(QWidget* image, const QRect& dirty);

protected:
    // The bitmap at the image's size in the screen's format, black.
    void FResizeBitmap();
    void FFillBlack();
    void FOnOverlaysChanged();

    std::unique_ptr<widgets::TyxPaletteManager> FPalette;
    int32_t FScreenBits = 24;
    uint8_t FPressed = 0;
    int32_t FLastX = -1;
    int32_t FLastY = -1;
    CanvasPanel* FPanel;
    QPointer<CanvasPanel> FPanelAlive;  // the owner may have deleted it already
    CanvasImage* FImage;
    CanvasCaption* FCaptionLabel;
    QImage FBitmap;
    int32_t FBottomReserve = 0;
    std::vector<widgets::TyxShape*> FShapes;
    std::unique_ptr<widgets::TukCanvasOverlays> FOverlays;
    std::string FCaptionText;
    int32_t FCursor = 0;
    bool FCurrent = false;
};

class TeqCanvasProcess : public TeqCanvasBasis {
public:
    // Tool modes.
    enum : int32_t { kNone = 0, kMove = 1, kMagnifier = 2, kMeasureFirst = 3, kMeasureLast = 6, kWindowLevel = 7,
                     kZoom = 8, kClipboard = 9, kStackNavigator = 10 };
    static constexpr float kZoomStep = 0.001f;

    TeqCanvasProcess(QWidget* parent, int32_t index);

    // Nothing when unchanged; else the canvas cursor of the mode.
    void SetToolMode(int32_t mode);
    int32_t GetToolMode() const { return FToolMode; }
    int32_t GetIndex() const { return FIndex; }
    void SetImageCount(int32_t count) { FImageCount = count; }
    // The cursor number of a tool mode.
    static int32_t CursorOfMode(int32_t mode);
    // The screen height the stack-navigation drag is measured against: the
    // primary screen's unless set (0 returns to it).
    static void SetScreenHeight(int32_t height);
    static int32_t GetScreenHeight();

    platform::EventClosure<int32_t> OnPress;  // canvas index
    platform::EventClosure<int32_t, int32_t> OnMove;
    platform::EventClosure<int32_t, int32_t> OnWindowLevel;  // dy, dx
    platform::EventClosure<float> OnZoom;
    platform::EventClosure<int32_t, int32_t> OnMeasureDown;
    platform::EventClosure<int32_t, int32_t> OnMeasureMove;
    platform::EventClosure<> OnMeasureUp;
    platform::EventClosure<int32_t, int32_t> OnMagnifierDown;
    platform::EventClosure<int32_t, int32_t> OnMagnifierMove;
    platform::EventClosure<> OnMagnifierUp;
    platform::EventClosure<int32_t> OnStep;

private:
    void FOnMouseDown(int32_t x, int32_t y, int32_t left, int32_t top);
    void FOnMouseMove(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t left, int32_t top);
    void FOnMouseUp();

    int32_t FToolMode = kNone;
    float FZoomStep = kZoomStep;
    int32_t FNavigatorY = 0;
    int32_t FIndex;
    int32_t FImageCount = 0;
};

class TeqCanvasProcessUsual : public TeqCanvasProcess {
public:
    using TeqCanvasProcess::TeqCanvasProcess;
};

class TeqCanvasProcessMPR : public TeqCanvasProcess, public viewer::MPRPlaneCell {
public:
    static constexpr int32_t kBottomReserve = 20;
    static constexpr int32_t kIndicatorThickness = 8;

    TeqCanvasProcessMPR(QWidget* parent, int32_t index);
    ~TeqCanvasProcessMPR() override;

    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    void SetCaption(const std::string& caption) override { TeqCanvasBasis::SetCaption(caption); }
    // The indicator's maximum; its position goes to the middle.
    void SetIndicatorMax(int32_t maximum) override;
    // Without OnIndicatorChange; above the maximum the maximum.
    void SetIndicatorPosition(int32_t position) override;
    void SetVerticalLine(int32_t x) override;
    void SetHorizontalLine(int32_t y) override;
    widgets::TyxShapeLine* GetVerticalLine() const { return FVertical.get(); }
    widgets::TyxShapeLine* GetHorizontalLine() const { return FHorizontal.get(); }
    // Both lines put back what they covered, save it again and draw.
    void DrawLines();

    widgets::TukIndicator* GetIndicator() const { return FIndicator; }
    QLabel* GetValueLabel() const { return FValueLabel; }

    platform::EventClosure<int32_t> OnIndicatorChange;

private:
    void FOnIndicatorChange(int position);
    void FOnIndicatorThumbDown();
    void FShowValue();

    widgets::TukIndicator* FIndicator;
    QLabel* FValueLabel;
    QLabel* FStrip;
    std::unique_ptr<widgets::TyxShapeLine> FVertical;
    std::unique_ptr<widgets::TyxShapeLine> FHorizontal;
};

}  // namespace viewer::qt
