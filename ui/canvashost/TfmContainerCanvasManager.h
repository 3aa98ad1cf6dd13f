#pragma once
// The canvas host: the borderless grey form that fills the display area
// below the 37-pixel strip of the tool bar and holds the canvas managers of
// the four viewing slots. It places them by a layout index (0..8) and a
// canvas mask (one digit per slot: 0 hidden, else its place in the layout),
// relays their tool events and the mouse wheel to closures of its own, and
// holds the image pop-up menu that every canvas shows on a right click.
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventClosure.h"
#include "ui/canvashost/THostedCanvasManager.h"

namespace ui {

class TMagnifierImage;
class TppmFrame;

class TfmContainerCanvasManager : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTop = 37;
    static constexpr int kSlots = 4;

    // The place of a layout position (1..4) in layout `index` on a form of
    // width x height; an empty rectangle for a position the layout lacks.
    static QRect LayoutPlace(int32_t index, int32_t position, int32_t width, int32_t height);
    // How many slots a layout shows: 0 -> 1, 1..2 -> 2, 3..5 -> 3, others 4.
    static int32_t VisibleSlots(int32_t index);

    explicit TfmContainerCanvasManager(QWidget* owner = nullptr);
    ~TfmContainerCanvasManager() override;

    // Slot 1 gets an ordinary canvas manager; an empty text.
    std::string Initialization();
    // Slot n (1..4) gets an ordinary (kind 1) or MPR (kind 2) canvas manager,
    // unless it has one of that kind already.
    void SetUsualCanvas(int32_t slot) { FSetCanvas(slot, viewer::SlotFrame::kUsual); }
    void SetMPRCanvas(int32_t slot) { FSetCanvas(slot, viewer::SlotFrame::kMPR); }
    // The manager of slot n; null before its first creation.
    THostedCanvasManager* GetCanvasManager(int32_t slot) const;
    void SetLocation(int32_t index);
    int32_t GetLocation() const { return FLocation; }
    void SetCanvasMask(const std::string& mask);
    const std::string& GetCanvasMask() const { return FCanvasMask; }
    void SetToolMode(int32_t mode);
    // Places the form over the display area, below the tool bar's strip.
    void PlaceOnDisplay();

    // Components.
    TppmFrame* ppmFrame1;
    TMagnifierImage* imMagnfierImage;

    // Relays of the canvas managers' tool events.
    platform::EventClosure<int32_t, int32_t> OnMove;
    platform::EventClosure<int32_t, int32_t> OnWindowLevel;
    platform::EventClosure<float> OnZoom;
    platform::EventClosure<int32_t, int32_t> OnMeasureDown;
    platform::EventClosure<int32_t, int32_t> OnMeasureMove;
    platform::EventClosure<> OnMeasureUp;
    platform::EventClosure<int32_t, int32_t> OnMagnifierDown;
    platform::EventClosure<int32_t, int32_t> OnMagnifierMove;
    platform::EventClosure<> OnMagnifierUp;
    platform::EventClosure<int32_t> OnStep;
    // 0 for a wheel turned away from the user (positive delta), 1 toward.
    platform::EventClosure<int32_t> OnWheel;
    // A slot's Close button was clicked; its manager is hidden already.
    platform::EventClosure<int32_t> OnCloseCanvas;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void FSetCanvas(int32_t slot, int32_t kind);
    void FPlace();
    void FCloseRelay(int32_t slot);
    void FMoveRelay(int32_t dx, int32_t dy) { OnMove(dx, dy); }
    void FWindowLevelRelay(int32_t dv, int32_t dh) { OnWindowLevel(dv, dh); }
    void FZoomRelay(float delta) { OnZoom(delta); }
    void FMeasureDownRelay(int32_t x, int32_t y) { OnMeasureDown(x, y); }
    void FMeasureMoveRelay(int32_t dx, int32_t dy) { OnMeasureMove(dx, dy); }
    void FMeasureUpRelay() { OnMeasureUp(); }
    void FMagnifierDownRelay(int32_t x, int32_t y) { OnMagnifierDown(x, y); }
    void FMagnifierMoveRelay(int32_t x, int32_t y) { OnMagnifierMove(x, y); }
    void FMagnifierUpRelay() { OnMagnifierUp(); }
    void FStepRelay(int32_t delta) { OnStep(delta); }

    std::unique_ptr<THostedCanvasManager> FManagers[kSlots];
    int32_t FLocation = 0;
    std::string FCanvasMask = "1000";
};

}  // namespace ui
