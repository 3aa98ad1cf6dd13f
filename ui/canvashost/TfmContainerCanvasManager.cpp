/*
 * Builds the form that holds up to four slot managers and decides where each one stands.
 * FSetCanvas makes a manager and wires its engine's events to this form's closures; FPlace then
 * combines the layout index, the mask and the form's size into bounds. Creating a manager does not
 * place it: that waits for the next SetLocation, SetCanvasMask or resize.
 */
#include "ui/canvashost/TfmContainerCanvasManager.h"

#include <QWheelEvent>
#include <algorithm>

#include "platform_qt/Screens.h"
#include "ui/canvashost/THostedSlotFrame.h"
#include "ui/canvashost/TMagnifierImage.h"
#include "ui/shell/TUserInterface.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "ui/canvashost/TppmFrame.h"
#include "widgets/Colors.h"

namespace ui {

// Handed out by reference, so assigning to it replaces the maker. FSetCanvas reads it at each
// creation; managers that already exist stay as they were made.
CanvasManagerMaker& CurrentCanvasManagerMaker() {
    static CanvasManagerMaker maker = [](QWidget* host, int32_t kind, int32_t slot) {
        return std::unique_ptr<THostedCanvasManager>(new THostedSlotFrame(host, kind, slot));
    };
    return maker;
}

QRect TfmContainerCanvasManager::LayoutPlace(int32_t index, int32_t position, int32_t W, int32_t H) {
    // Whole-number division loses pixels, so the last cell of a row or column takes the remainder
    // after the one-pixel gaps. Layout 3 at W = 1000 has tw = 333: the cells start at 0, 334 and
    // 668, and the last is 332 wide.
    const int32_t a = W / 2, b = H / 2, tw = W / 3, th = H / 3, qw = W / 4, qh = H / 4;
    // The key joins both numbers: layout 5, position 2 is 52. Positions must stay below 10, or
    // they would run into the next layout's keys; FPlace passes a single digit.
    switch (index * 10 + position) {
        case 1: return {0, 0, W, H};
        case 11: return {0, 0, a, H};
        case 12: return {a + 1, 0, W - a - 1, H};
        case 21: return {0, 0, W, b};
        case 22: return {0, b + 1, W, H - b - 1};
        case 31: return {0, 0, tw, H};
        case 32: return {tw + 1, 0, tw, H};
        case 33: return {2 * tw + 2, 0, W - 2 * tw - 2, H};
        // Layouts 4 and 7 share three quarters of the form; only 7 has the fourth, so 44 falls to
        // the empty rectangle.
        case 41: case 71: return {0, 0, a, b};
        case 42: case 72: return {a + 1, 0, W - a - 1, b};
        case 43: case 73: return {0, b + 1, a, H - b - 1};
        case 74: return {a + 1, b + 1, W - a - 1, H - b - 1};
        case 51: return {0, 0, W, th};
        case 52: return {0, th + 1, W, th};
        case 53: return {0, 2 * th + 2, W, H - 2 * th - 2};
        case 61: return {0, 0, qw, H};
        case 62: return {qw + 1, 0, qw, H};
        case 63: return {2 * qw + 2, 0, qw, H};
        case 64: return {3 * qw + 3, 0, W - 3 * qw - 3, H};
        case 81: return {0, 0, W, qh};
        case 82: return {0, qh + 1, W, qh};
        case 83: return {0, 2 * qh + 2, W, qh};
        case 84: return {0, 3 * qh + 3, W, H - 3 * qh - 3};
        default: return {};
    }
}

int32_t TfmContainerCanvasManager::VisibleSlots(int32_t index) {
    if (index == 0) return 1;
    if (index == 1 || index == 2) return 2;
    if (index >= 3 && index <= 5) return 3;
    return 4;
}

TfmContainerCanvasManager::TfmContainerCanvasManager(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle("Pylaxon");
    // Closed by HideAll while the main form is hidden: that must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    widgets::SetBackgroundColor(this, widgets::clGray);
    // Made before any manager, since FSetCanvas hands its menu to each new one. Qt deletes it with
    // the form.
    ppmFrame1 = new TppmFrame(this);
    imMagnfierImage = new TMagnifierImage(this);
    PlaceOnDisplay();
}

TfmContainerCanvasManager::~TfmContainerCanvasManager() {
    // The managers go while the form and its pop-up menu still exist; QWidget's destructor deletes
    // the child widgets only afterwards.
    for (auto& manager : FManagers) manager.reset();
}

void TfmContainerCanvasManager::PlaceOnDisplay() {
    platform::ScreenRect area;
    if (FullScreenForm) {
        area = {FullScreenForm->GetLeft(), FullScreenForm->GetTop(), FullScreenForm->GetWidth(),
                FullScreenForm->GetHeight()};
    } else if (const auto monitors = platform::Monitors(); !monitors.empty()) {
        area = monitors.front();
    }
    // The height loses the tool bar's strip: 1080 leaves 1043, and an area lower than the strip
    // gives 0, not a negative height.
    setGeometry(area.left, kTop, area.width, std::max(area.height - kTop, 0));
}

std::string TfmContainerCanvasManager::Initialization() {
    SetUsualCanvas(1);
    return "";
}

THostedCanvasManager* TfmContainerCanvasManager::GetCanvasManager(int32_t slot) const {
    return slot >= 1 && slot <= kSlots ? FManagers[slot - 1].get() : nullptr;
}

void TfmContainerCanvasManager::FSetCanvas(int32_t slot, int32_t kind) {
    if (slot < 1 || slot > kSlots) return;
    std::unique_ptr<THostedCanvasManager>& manager = FManagers[slot - 1];
    // A manager of the right kind is kept with everything it holds; a change of kind discards it.
    if (manager && manager->GetKind() == kind) return;
    // The old manager is destroyed before its successor is made, so the two never stand on the
    // form together.
    manager.reset();
    manager = CurrentCanvasManagerMaker()(this, kind, slot);
    manager->SetPopupMenu(ppmFrame1->ppmToolsUsual);
    viewer::SlotFrame* engine = manager->Engine();
    using Self = TfmContainerCanvasManager;
    engine->OnMove.Set<&Self::FMoveRelay>(this);
    engine->OnWindowLevel.Set<&Self::FWindowLevelRelay>(this);
    engine->OnZoom.Set<&Self::FZoomRelay>(this);
    engine->OnMeasureDown.Set<&Self::FMeasureDownRelay>(this);
    engine->OnMeasureMove.Set<&Self::FMeasureMoveRelay>(this);
    engine->OnMeasureUp.Set<&Self::FMeasureUpRelay>(this);
    engine->OnMagnifierDown.Set<&Self::FMagnifierDownRelay>(this);
    engine->OnMagnifierMove.Set<&Self::FMagnifierMoveRelay>(this);
    engine->OnMagnifierUp.Set<&Self::FMagnifierUpRelay>(this);
    engine->OnStep.Set<&Self::FStepRelay>(this);
    manager->SetOnClose(platform::EventClosure<int32_t>::Of<&Self::FCloseRelay>(this));
}

void TfmContainerCanvasManager::FCloseRelay(int32_t slot) {
    // The mask keeps the slot's digit, so the next FPlace shows the manager again unless the owner
    // changes the mask.
    if (THostedCanvasManager* manager = GetCanvasManager(slot)) manager->SetVisible(false);
    OnCloseCanvas(slot);
}

void TfmContainerCanvasManager::SetLocation(int32_t index) {
    FLocation = index;
    FPlace();
}

void TfmContainerCanvasManager::SetCanvasMask(const std::string& mask) {
    FCanvasMask = mask;
    FPlace();
}

void TfmContainerCanvasManager::FPlace() {
    for (int32_t slot = 1; slot <= kSlots; ++slot) {
        THostedCanvasManager* manager = GetCanvasManager(slot);
        if (!manager) continue;
        // Hidden first, so each early continue below leaves the slot hidden. With layout 1 and
        // mask "2100", slot 1 takes the right half, slot 2 the left, and slots 3 and 4 stay
        // hidden.
        manager->SetVisible(false);
        // A mask shorter than the slots, or a character that is no digit, hides the slot.
        const char digit = slot <= int32_t(FCanvasMask.size()) ? FCanvasMask[slot - 1] : '0';
        const int32_t position = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        if (position == 0) continue;
        const QRect place = LayoutPlace(FLocation, position, width(), height());
        // Catches a digit the layout lacks, such as 3 in layout 1, and a form too small to give
        // the cell any area.
        if (place.isEmpty()) continue;
        manager->SetBounds(place);
        manager->SetVisible(true);
    }
}

void TfmContainerCanvasManager::SetToolMode(int32_t mode) {
    // The mode is not stored here, so a manager made later does not get it until the next call.
    for (auto& manager : FManagers)
        if (manager) manager->SetToolMode(mode);
}

void TfmContainerCanvasManager::showEvent(QShowEvent* event) {
    // Worked out again at each showing; if the size changes, resizeEvent places the managers anew.
    PlaceOnDisplay();
    QWidget::showEvent(event);
}

void TfmContainerCanvasManager::resizeEvent(QResizeEvent* event) {
    FPlace();
    QWidget::resizeEvent(event);
}

void TfmContainerCanvasManager::wheelEvent(QWheelEvent* event) {
    // Only the vertical turn counts: one event, one step.
    const int delta = event->angleDelta().y();
    // A delta of 120 sends 0 and -120 sends 1; a purely horizontal turn sends nothing, yet is
    // accepted below and goes no further.
    if (delta != 0) OnWheel(delta > 0 ? 0 : 1);
    event->accept();
}

}  // namespace ui
