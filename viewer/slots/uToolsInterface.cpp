/*
 * Carries changes between the control panels, the slot's canvas frame and the tool managers. Each
 * interface binds its handlers to panel and frame events; a handler typically raises
 * OnStopCinemator, changes its manager, reads the resulting value back into the panel and, where
 * images must follow, raises OnToolChanged. SetActive connects or disconnects a panel, and
 * UpdateInterface pushes the manager's state into it without changing the manager. The manager,
 * canvas and navigator are plain pointers that may be null, so handlers test the manager or
 * navigator before use.
 */
#include "viewer/slots/uToolsInterface.h"

#include <algorithm>
#include <cmath>

#include "viewer/mpr/uMPRManager.h"
#include "viewer/packages/uMagnifierManager.h"
#include "viewer/packages/uNavigatorManager.h"
#include "viewer/pixels/uSaturate.h"
#include "viewer/packages/uToolsManager.h"

namespace viewer {

// ---- base -----------------------------------------------------------------

void TukToolsInterface::SetSynchronize(bool on) {
    // FToolsManager is the base's view of the same object a derived class keeps as FManager; each
    // SetManager must set both, or the synchronize and reset calls would go to the previous
    // manager.
    if (FToolsManager != nullptr) FToolsManager->SetSynchronize(on);
}

void TukToolsInterface::Reset() {
    if (FToolsManager != nullptr) FToolsManager->Reset();
}

// Tells the listener whether the change concerns synchronized images too: the flag is true only
// with a manager whose IsSynchronize is on. Without a manager the event is still raised, with
// false.
void TukToolsInterface::FToolChanged() { OnToolChanged(FToolsManager != nullptr && FToolsManager->IsSynchronize()); }

// ---- window/level ---------------------------------------------------------

float TyxWindowLevelInterface::Sensitivity(int32_t bitsStored) {
    // One divisor for each depth from 8 to 16 bits; a larger one makes the mouse act more slowly.
    // A drag over the full screen height changes the window by 4096 / 1 = 4096 at 12 bits, but by
    // 65536 / 40 = 1638.4 at 16 bits.
    static constexpr float kTable[9] = {1.0f, 0.4f, 0.45f, 0.5f, 1.0f, 1.0f, 1.0f, 4.0f, 40.0f};
    // The clamp keeps the index within 0 to 8: 12 bits reads entry 4, while 6 bits reads entry 0
    // and 32 bits entry 8.
    return kTable[std::clamp(bitsStored, 8, 16) - 8];
}

void TyxWindowLevelInterface::SetManager(TyxWindowLevelManager* manager) {
    FManager = manager;
    FToolsManager = manager;
}

void TyxWindowLevelInterface::SetScreenSize(int32_t width, int32_t height) {
    // FOnCanvasWindowLevel divides by both sizes, so a zero or negative size is stored as 1.
    FScreenWidth = std::max(width, 1);
    FScreenHeight = std::max(height, 1);
}

void TyxWindowLevelInterface::SetCanvas(SlotFrame* canvas) {
    FCanvas = canvas;
    // The mouse is bound as soon as a frame is given, without waiting for SetActive; a later
    // SetActive(false) takes the binding away again.
    if (FCanvas != nullptr) FCanvas->OnWindowLevel.Set<&TyxWindowLevelInterface::FOnCanvasWindowLevel>(this);
}

// Starts by dropping every binding, then restores them only for an active interface whose manager
// is enabled. Clear takes no owner, so where two interfaces use the same panel, the one that
// leaves must be deactivated before the other is activated, or it would remove the new handlers.
void TyxWindowLevelInterface::SetActive(bool active) {
    FAdapter()->OnChangeWindow.Clear();
    FAdapter()->OnChangeLevel.Clear();
    FAdapter()->OnSelectPreset.Clear();
    FAdapter()->OnResetWindowLevel.Clear();
    if (FCanvas != nullptr) FCanvas->OnWindowLevel.Clear();
    if (FManager == nullptr) return;
    const bool enabled = FManager->IsEnabled();
    // The enabled state is sent even when the interface is being deactivated; only a null manager
    // leaves the panel's state as it was.
    FAdapter()->SetEnabled(enabled);
    if (!enabled || !active) return;
    FAdapter()->OnChangeWindow.Set<&TyxWindowLevelInterface::FOnChangeWindow>(this);
    FAdapter()->OnChangeLevel.Set<&TyxWindowLevelInterface::FOnChangeLevel>(this);
    FAdapter()->OnSelectPreset.Set<&TyxWindowLevelInterface::FOnSelectPreset>(this);
    FAdapter()->OnResetWindowLevel.Set<&TyxWindowLevelInterface::FOnResetWindowLevel>(this);
    if (FCanvas != nullptr) FCanvas->OnWindowLevel.Set<&TyxWindowLevelInterface::FOnCanvasWindowLevel>(this);
    FPushWindowLevel();
    FAdapter()->SetPresets(FManager->GetModality(), FManager->GetPresetCount());
}

void TyxWindowLevelInterface::UpdateInterface() {
    if (FManager == nullptr) return;
    const bool enabled = FManager->IsEnabled();
    FAdapter()->SetEnabled(enabled);
    // Window and level are pushed only for an enabled manager; otherwise the panel keeps the
    // numbers it had and is just disabled.
    if (enabled) FPushWindowLevel();
}

// Requires a non-null FManager: it makes no test of its own, and its callers have already made
// one.
void TyxWindowLevelInterface::FPushWindowLevel() {
    FAdapter()->SetWindow(FManager->GetWindow());
    FAdapter()->SetLevel(FManager->GetLevel());
}

void TyxWindowLevelInterface::FOnChangeWindow(int32_t width) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetWindow(width);
    // The panel gets the value read back from the manager, not the one requested, so it shows what
    // the manager really holds if the two differ.
    FAdapter()->SetWindow(FManager->GetWindow());
    FToolChanged();
}

void TyxWindowLevelInterface::FOnChangeLevel(int32_t centre) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetLevel(centre);
    FAdapter()->SetLevel(FManager->GetLevel());
    FToolChanged();
}

void TyxWindowLevelInterface::FOnSelectPreset(int32_t index) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SelectPreset(index);
    // A preset may change both values, so both are read back, unlike in the single-value handlers
    // above.
    FPushWindowLevel();
    FToolChanged();
}

void TyxWindowLevelInterface::FOnResetWindowLevel() {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->Reset();
    FPushWindowLevel();
    FToolChanged();
}

// Turns a mouse movement into a relative change: vertical movement drives the window, horizontal
// movement the level. The enabled test is needed here because SetCanvas can bind this handler
// without looking at the manager's state.
void TyxWindowLevelInterface::FOnCanvasWindowLevel(int32_t dv, int32_t dh) {
    if (FManager == nullptr || !FManager->IsEnabled()) return;
    OnStopCinemator();
    // Bits stored outside the table take its nearest row, for the power of two too.
    const int32_t bits = std::clamp(FManager->GetBitsStored(), 8, 16);
    // The number of grey values at this depth, so that the same drag covers a comparable share of
    // the range for shallow and deep images.
    const float n = float(int32_t(1) << bits);
    const float k = Sensitivity(bits);
    // Movement is measured as a fraction of the screen, scaled by the value range and the divisor.
    // With 12 bits, a screen height of 1024 and dv = 10, the window changes by 4096 * 10 / (1024 *
    // 1) = 40; a negative dv narrows it by the same rule.
    const float dW = n * float(dv) / (float(FScreenHeight) * k);
    const float dL = n * float(dh) / (float(FScreenWidth) * k);
    // Each step starts from the manager's current value rather than from the value at the start of
    // the drag, so the deltas passed in must be increments since the last event, not totals.
    FManager->SetWindow(TruncInt(double(float(FManager->GetWindow()) + dW)));
    FManager->SetLevel(TruncInt(double(float(FManager->GetLevel()) + dL)));
    FPushWindowLevel();
    // The repaint asked for here draws at once; no nested message loop runs,
    // which could close the slot under this handler.
    FToolChanged();
}

// ---- zoom -----------------------------------------------------------------

void TyxZoomInterface::SetManager(TyxZoomManager* manager) {
    FManager = manager;
    FToolsManager = manager;
    // The manager's own zoom reports are bound here and not in SetActive, so they keep arriving
    // while the panel's handlers are disconnected.
    if (FManager != nullptr) FManager->OnZoomChanged.Set<&TyxZoomInterface::FOnZoomChanged>(this);
}

void TyxZoomInterface::SetCanvas(SlotFrame* canvas) {
    FCanvas = canvas;
    if (FCanvas != nullptr) FCanvas->OnZoom.Set<&TyxZoomInterface::FOnCanvasZoom>(this);
}

// Switches only the panel's handlers; the frame's OnZoom, bound in SetCanvas, is not touched.
// Activation ends by filling the panel from the manager.
void TyxZoomInterface::SetActive(bool active) {
    FAdapter()->OnChangeZoom.Clear();
    FAdapter()->OnChangeZoomFixed.Clear();
    FAdapter()->OnCanvasZoom.Clear();
    if (!active || FManager == nullptr) return;
    FAdapter()->OnChangeZoom.Set<&TyxZoomInterface::FOnChangeZoom>(this);
    FAdapter()->OnChangeZoomFixed.Set<&TyxZoomInterface::FOnChangeZoomFixed>(this);
    UpdateInterface();
}

void TyxZoomInterface::UpdateInterface() {
    if (FManager == nullptr) return;
    FAdapter()->SetZoom(FManager->GetZoom());
    FAdapter()->SetZoomFixed(FManager->GetZoomFixed());
}

// A freely chosen zoom ends any fixed mode: the manager takes the zoom first, then mode 0, and the
// panel is brought to the same state before the images are told.
void TyxZoomInterface::FOnChangeZoom(float zoom) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetZoom(zoom);
    FManager->SetZoomFixed(0);
    FAdapter()->SetZoomFixed(0);
    FAdapter()->SetZoom(FManager->GetZoom());
    FToolChanged();
}

void TyxZoomInterface::FOnChangeZoomFixed(int32_t mode) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetZoomFixed(mode);
    // Only the mode is read back here. A zoom value that results from it reaches the panel through
    // FOnZoomChanged when the manager reports it.
    FAdapter()->SetZoomFixed(FManager->GetZoomFixed());
    FToolChanged();
}

void TyxZoomInterface::FOnCanvasZoom(float delta) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    // The delta is subtracted, so a positive one zooms out: at zoom 2.0 a delta of 0.25 asks for
    // 1.75. Going through FOnChangeZoom also leaves the fixed mode and notifies the images.
    FOnChangeZoom(FManager->GetZoom() - delta);
}

void TyxZoomInterface::FOnZoomChanged() {
    // SetManager binds this handler regardless of activation, so a report can come before an
    // interface manager is set; it is then ignored.
    if (FManager == nullptr || FInterfaceManager == nullptr) return;
    FAdapter()->SetZoom(FManager->GetZoom());
}

// ---- image processing -----------------------------------------------------

void TyxImageProcessingInterface::SetManager(TyxImageProcessingManager* manager) {
    FManager = manager;
    FToolsManager = manager;
}

void TyxImageProcessingInterface::SetCanvas(SlotFrame* canvas) {
    FCanvas = canvas;
    if (FCanvas != nullptr) FCanvas->OnMove.Set<&TyxImageProcessingInterface::FOnCanvasMove>(this);
}

// Disconnects every panel event before deciding whether to reconnect, so repeated activation
// starts from the same state. Only the invert and okmera switches are pushed here; whether
// rotation and okmera are available is sent by UpdateInterface.
void TyxImageProcessingInterface::SetActive(bool active) {
    TurIImageProcessing* a = FAdapter();
    a->OnInvert.Clear();
    a->OnOkmera.Clear();
    a->OnFlipHorizontal.Clear();
    a->OnFlipVertical.Clear();
    a->OnRotate180.Clear();
    a->OnRotateRight90.Clear();
    a->OnRotateLeft90.Clear();
    a->OnResetRotation.Clear();
    a->OnCanvasMove.Clear();
    if (!active || FManager == nullptr) return;
    FAdapter()->OnInvert.Set<&TyxImageProcessingInterface::FOnInvert>(this);
    FAdapter()->OnOkmera.Set<&TyxImageProcessingInterface::FOnOkmera>(this);
    FAdapter()->OnFlipHorizontal.Set<&TyxImageProcessingInterface::FOnFlipHorizontal>(this);
    FAdapter()->OnFlipVertical.Set<&TyxImageProcessingInterface::FOnFlipVertical>(this);
    FAdapter()->OnRotate180.Set<&TyxImageProcessingInterface::FOnRotate180>(this);
    FAdapter()->OnRotateRight90.Set<&TyxImageProcessingInterface::FOnRotateRight90>(this);
    FAdapter()->OnRotateLeft90.Set<&TyxImageProcessingInterface::FOnRotateLeft90>(this);
    FAdapter()->OnResetRotation.Set<&TyxImageProcessingInterface::FOnResetRotation>(this);
    FAdapter()->SetInvert(FManager->GetInvert());
    FAdapter()->SetOkmera(FManager->GetOkmera());
}

void TyxImageProcessingInterface::UpdateInterface() {
    if (FManager == nullptr) return;
    FAdapter()->SetInvert(FManager->GetInvert());
    FAdapter()->SetRotate90Enabled(FManager->IsRotate90Enabled());
    FAdapter()->SetOkmera(FManager->GetOkmera());
    FAdapter()->SetOkmeraEnabled(FManager->IsOkmeraEnabled());
}

// The common frame of all image changes: nothing happens without a manager, otherwise
// OnStopCinemator comes first, then the change, then the notification. The change receives the
// manager by reference and needs no null test; it must finish its work before returning, because
// FToolChanged follows at once.
template <typename Change>
void TyxImageProcessingInterface::FHandle(Change change) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    change(*FManager);
    FToolChanged();
}

void TyxImageProcessingInterface::FOnInvert(bool on) {
    FHandle([&](TyxImageProcessingManager& m) {
        m.SetInvert(on);
        // The panel is set to the requested state directly, without reading it back from the
        // manager; UpdateInterface is what brings in the manager's own value.
        FAdapter()->SetInvert(on);
    });
}

void TyxImageProcessingInterface::FOnOkmera(bool on) {
    FHandle([&](TyxImageProcessingManager& m) {
        m.SetOkmera(on);
        FAdapter()->SetOkmera(on);
    });
}

void TyxImageProcessingInterface::FOnFlipHorizontal() {
    FHandle([](TyxImageProcessingManager& m) { m.FlipHorizontal(); });
}
void TyxImageProcessingInterface::FOnFlipVertical() {
    FHandle([](TyxImageProcessingManager& m) { m.FlipVertical(); });
}
void TyxImageProcessingInterface::FOnRotate180() {
    FHandle([](TyxImageProcessingManager& m) { m.Rotate180(); });
}
void TyxImageProcessingInterface::FOnRotateRight90() {
    FHandle([](TyxImageProcessingManager& m) { m.RotateRight90(); });
}
void TyxImageProcessingInterface::FOnRotateLeft90() {
    FHandle([](TyxImageProcessingManager& m) { m.RotateLeft90(); });
}
void TyxImageProcessingInterface::FOnResetRotation() {
    FHandle([](TyxImageProcessingManager& m) { m.ResetRotation(); });
}

void TyxImageProcessingInterface::FOnCanvasMove(int32_t dx, int32_t dy) {
    // The view origin moves against the mouse, so the image follows it.
    FHandle([&](TyxImageProcessingManager& m) { m.Move(-dx, -dy); });
}

// ---- measurement ----------------------------------------------------------

void TyxMeasurementInterface::SetManager(TyxMeasurementManager* manager) {
    FManager = manager;
    FToolsManager = manager;
}

void TyxMeasurementInterface::SetCanvas(SlotFrame* canvas) {
    FCanvas = canvas;
    // Binds the new frame only. FBindCanvas works on the current FCanvas, so the handlers of a
    // frame being replaced stay unless SetActive(false) ran before the switch.
    FBindCanvas(true);
}

// Clears the three mouse events before any binding, so calling it twice with the same value has
// the same result as once. Down, move and up are bound together because FDrawing and the saved
// cursor span all three.
void TyxMeasurementInterface::FBindCanvas(bool bind) {
    if (FCanvas == nullptr) return;
    FCanvas->OnMeasureDown.Clear();
    FCanvas->OnMeasureMove.Clear();
    FCanvas->OnMeasureUp.Clear();
    if (!bind) return;
    FCanvas->OnMeasureDown.Set<&TyxMeasurementInterface::FOnCanvasMouseDown>(this);
    FCanvas->OnMeasureMove.Set<&TyxMeasurementInterface::FOnCanvasMouseMove>(this);
    FCanvas->OnMeasureUp.Set<&TyxMeasurementInterface::FOnCanvasMouseUp>(this);
}

void TyxMeasurementInterface::SetActive(bool active) {
    TurIMeasurement* a = FAdapter();
    a->OnChangeMonochrome.Clear();
    a->OnApplyCalibration.Clear();
    a->OnChangeMeasurementType.Clear();
    a->OnDelete.Clear();
    a->OnClearActive.Clear();
    a->OnClearAll.Clear();
    // Unbinding comes before the early return, so an inactive interface, or one without a manager,
    // receives no measuring mouse events from its frame.
    FBindCanvas(false);
    if (!active || FManager == nullptr) return;
    FAdapter()->OnChangeMonochrome.Set<&TyxMeasurementInterface::FOnChangeMonochrome>(this);
    FAdapter()->OnApplyCalibration.Set<&TyxMeasurementInterface::FOnApplyCalibration>(this);
    FAdapter()->OnChangeMeasurementType.Set<&TyxMeasurementInterface::FOnChangeMeasurementType>(this);
    FAdapter()->OnDelete.Set<&TyxMeasurementInterface::FOnDelete>(this);
    FAdapter()->OnClearActive.Set<&TyxMeasurementInterface::FOnClearActive>(this);
    FAdapter()->OnClearAll.Set<&TyxMeasurementInterface::FOnClearAll>(this);
    FBindCanvas(true);
}

// Brings the buttons in line with the manager after the measurement list may have changed. Delete
// and clear-active follow HasMeasurements while clear-all follows HasAnyMeasurements, so the two
// groups can differ.
void TyxMeasurementInterface::FUpdateButtons() {
    if (FManager == nullptr) return;
    FAdapter()->SetDeleteEnabled(FManager->HasMeasurements());
    FAdapter()->SetClearActiveEnabled(FManager->HasMeasurements());
    FAdapter()->SetClearAllEnabled(FManager->HasAnyMeasurements());
    FAdapter()->SetPixelsValueEnabled(FManager->IsPixelsValueEnabled());
    FAdapter()->SetCalibrationEnabled(FManager->IsCalibrationEnabled());
    FAdapter()->SetMonochrome(FManager->GetMonochrome());
}

void TyxMeasurementInterface::UpdateInterface() {
    if (FManager == nullptr) return;
    // The calibration units are pushed only here, not in FUpdateButtons, so finishing or deleting
    // a measurement does not rewrite that field.
    FUpdateButtons();
    FAdapter()->SetCalibrationUnits(FManager->GetCalibrationUnits());
}

void TyxMeasurementInterface::FOnChangeMonochrome(bool on) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetMonochrome(on);
    FAdapter()->SetMonochrome(FManager->GetMonochrome());
}

void TyxMeasurementInterface::FOnApplyCalibration(float length, const std::string& units) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->ApplyCalibration(true, length, units);
}

void TyxMeasurementInterface::FOnChangeMeasurementType(int32_t type) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    // The panel numbers the measurement types two higher than the manager: choice 5 becomes type
    // 3, and choices 0 and 1 become -2 and -1. The same offset is added back when the type is
    // returned to the panel, so both places must change together.
    FManager->SetMeasurementType(type - 2);
    FAdapter()->SetMeasurementType(FManager->GetMeasurementType() + 2);
}

void TyxMeasurementInterface::FOnDelete() {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->Delete();
    // Removing a measurement may have emptied the list, which decides whether the buttons stay
    // enabled.
    FUpdateButtons();
}

void TyxMeasurementInterface::FOnClearActive() {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->ClearActive();
    FUpdateButtons();
}

void TyxMeasurementInterface::FOnClearAll() {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->ClearAll();
    FUpdateButtons();
}

void TyxMeasurementInterface::FOnCanvasMouseDown(int32_t x, int32_t y) {
    if (FManager == nullptr) return;
    // Marks the start of a drag; FOnCanvasMouseMove ignores movement until this is set, and
    // FOnCanvasMouseUp resets it.
    FDrawing = true;
    if (FCursor != nullptr) {
        // The current cursor must be saved before it is hidden, since FOnCanvasMouseUp puts this
        // saved one back. Without an FCursor, measuring works the same but the cursor stays as it
        // is.
        FSavedCursor = FCursor->GetCursor();
        FCursor->SetCursor(TyxScreenCursor::kNone);
    }
    OnStopCinemator();
    FManager->MouseDown(x, y);
}

void TyxMeasurementInterface::FOnCanvasMouseMove(int32_t dx, int32_t dy) {
    if (FManager == nullptr || !FDrawing) return;
    OnStopCinemator();
    FManager->MouseMove(dx, dy);
}

void TyxMeasurementInterface::FOnCanvasMouseUp() {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->MouseUp();
    // A finished measurement can be the first one, so the delete and clear buttons are refreshed
    // at mouse up rather than during the drag.
    FUpdateButtons();
    if (FCursor != nullptr) FCursor->SetCursor(FSavedCursor);
    FDrawing = false;
}

// ---- magnifier ------------------------------------------------------------

void TyxMagnifierInterface::SetManager(TyxMagnifierManagerBasis* manager) {
    FManager = manager;
    FToolsManager = manager;
}

void TyxMagnifierInterface::SetCanvas(SlotFrame* canvas) {
    FCanvas = canvas;
    if (FCanvas == nullptr) return;
    FCanvas->OnMagnifierDown.Set<&TyxMagnifierInterface::FOnCanvasMouseDown>(this);
    FCanvas->OnMagnifierMove.Set<&TyxMagnifierInterface::FOnCanvasMouseMove>(this);
    FCanvas->OnMagnifierUp.Set<&TyxMagnifierInterface::FOnCanvasMouseUp>(this);
}

void TyxMagnifierInterface::SetActive(bool active) {
    TurIMagnifier* a = FAdapter();
    a->OnChangeMagnification.Clear();
    a->OnChangeSize.Clear();
    a->OnChangeOptimization.Clear();
    a->OnCanvasMouseDown.Clear();
    a->OnCanvasMouseMove.Clear();
    a->OnCanvasMouseUp.Clear();
    if (!active || FManager == nullptr) return;
    FAdapter()->OnChangeMagnification.Set<&TyxMagnifierInterface::FOnChangeMagnification>(this);
    FAdapter()->OnChangeSize.Set<&TyxMagnifierInterface::FOnChangeSize>(this);
    FAdapter()->OnChangeOptimization.Set<&TyxMagnifierInterface::FOnChangeOptimization>(this);
    UpdateInterface();
}

void TyxMagnifierInterface::UpdateInterface() {
    if (FManager == nullptr) return;
    // The panel takes whole magnifications; the cast drops a fraction, so 2.5 would show as 2.
    FAdapter()->SetMagnification(int32_t(FManager->GetMagnification()));
    FAdapter()->SetOptimization(FManager->GetOptimization());
    // The window's real width + 10 lands on the size choice that was asked for.
    FAdapter()->SetSize(FManager->GetSize() + 10);
}

void TyxMagnifierInterface::FOnChangeMagnification(int32_t magnification) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetMagnification(float(magnification));
    // Each panel change refreshes all three magnifier settings from the manager. The magnifier
    // handlers raise no FToolChanged, since they change the magnifier and not the settings of the
    // images.
    UpdateInterface();
}

void TyxMagnifierInterface::FOnChangeSize(int32_t size) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetSize(size);
    UpdateInterface();
}

void TyxMagnifierInterface::FOnChangeOptimization(bool on) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->SetOptimization(on);
    UpdateInterface();
}

void TyxMagnifierInterface::FOnCanvasMouseDown(int32_t x, int32_t y) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->MouseDown(x, y);
}

void TyxMagnifierInterface::FOnCanvasMouseMove(int32_t x, int32_t y) {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->MouseMove(x, y);
}

void TyxMagnifierInterface::FOnCanvasMouseUp() {
    if (FManager == nullptr) return;
    OnStopCinemator();
    FManager->MouseUp();
}

// ---- matrix ---------------------------------------------------------------

void TyxMatrixInterface::SetManager(TyxNavigatorManagerBasis* navigator) {
    // The navigator is not a tool manager, so the base pointer stays null: SetSynchronize and
    // Reset do nothing for the matrix.
    FToolsManager = nullptr;
    FNavigator = navigator;
}

void TyxMatrixInterface::SetActive(bool active) {
    // FInterfaceManager must be set before this call, even for deactivation, because the panel is
    // fetched through it without a test.
    TurIMatrix* a = FInterfaceManager->GetMatrixManager();
    if (!active || FNavigator == nullptr) {
        a->OnChangeMatrix.Clear();
        return;
    }
    a->SetMatrix(FNavigator->GetCount(), FNavigator->GetMaxCells(), FNavigator->GetRows(), FNavigator->GetColumns());
    FInterfaceManager->GetMatrixManager()->OnChangeMatrix.Set<&TyxMatrixInterface::FOnChangeMatrix>(this);
}

void TyxMatrixInterface::FOnChangeMatrix(int32_t rows, int32_t columns) {
    if (FNavigator == nullptr) return;
    OnStopCinemator();
    FNavigator->SetMatrix(rows, columns);
    // The matrix has its own event in place of OnToolChanged, raised after the navigator holds the
    // new rows and columns, so a listener can read them from it.
    OnMatrixChanged();
}

// ---- information ----------------------------------------------------------

void TukInfoInterface::SetActive(bool active) {
    FInterfaceManager->GetInfoManager()->OnShowInfo.Clear();
    if (active) FInterfaceManager->GetInfoManager()->OnShowInfo.Set<&TukInfoInterface::FOnShowInfo>(this);
}

void TukInfoInterface::UpdateInterface() {
    if (FInterfaceManager == nullptr) return;
    // File information is requested only while its panel is visible and a loader is bound. The
    // interface passes itself along, so the receiver can answer through ShowDicomFileInfo.
    if (FInterfaceManager->GetInfoManager()->IsVisible() && OnLoadFileInfo.IsSet()) OnLoadFileInfo(this);
}

void TukInfoInterface::ShowDicomFileInfo(TurDicomFileObjectInfo* listing) {
    if (FInterfaceManager == nullptr) return;
    // Visibility is tested again here, because a listing can be handed over independently of
    // UpdateInterface; for a hidden panel it is dropped.
    if (FInterfaceManager->GetInfoManager()->IsVisible()) FInterfaceManager->GetInfoManager()->ShowDicomFileInfo(listing);
}

// ---- MPR ------------------------------------------------------------------

void TyxMPRInterface::SetCanvas(SlotFrame* canvas) {
    FCanvas = canvas;
    // FMPRCanvas is set only for a frame of the MPR kind; for any other frame, or null, it is null
    // and the plane code below does nothing.
    FMPRCanvas = canvas != nullptr && canvas->GetKind() == SlotFrame::kMPR
                     ? dynamic_cast<MPRSlotFrame*>(canvas)
                     : nullptr;
}

void TyxMPRInterface::SetManager(TyxMPRManager* manager) {
    FManager = manager;
    FToolsManager = manager;
    // The frame's events and scroll ranges are set up only when both sides are present, so
    // SetCanvas has to come before SetManager.
    if (FManager == nullptr || FMPRCanvas == nullptr) return;
    FMPRCanvas->OnScrollEnd.Set<&TyxMPRInterface::FOnChangeSlabStart>(this);
    FMPRCanvas->OnIndicatorChange.Set<&TyxMPRInterface::FOnChangePlanePosition>(this);
    FMPRCanvas->OnCanvasPressed.Set<&TyxMPRInterface::FOnPlanesChanged>(this);
    // Both ends of the slab are included, hence the + 1: a slab from slice 10 to 14 counts 5
    // slices.
    FMPRCanvas->SetScroll(FManager->GetSourceCount(), FManager->GetSlabEnd() - FManager->GetSlabStart() + 1,
                          FManager->GetSlabLength(), FManager->GetSagittalRange(), FManager->GetCoronalRange());
}

void TyxMPRInterface::SetActive(bool active) {
    // Only the three algorithm choices depend on activation; the frame's scroll and indicator
    // events were bound in SetManager and stay bound.
    TojIMPRProcessing* a = FAdapter();
    a->OnApplyTopAlgorithm.Clear();
    a->OnApplyFrontAlgorithm.Clear();
    a->OnApplySideAlgorithm.Clear();
    if (!active || FManager == nullptr) return;
    FAdapter()->OnApplyTopAlgorithm.Set<&TyxMPRInterface::FOnApplyTopAlgorithm>(this);
    FAdapter()->OnApplyFrontAlgorithm.Set<&TyxMPRInterface::FOnApplyFrontAlgorithm>(this);
    FAdapter()->OnApplySideAlgorithm.Set<&TyxMPRInterface::FOnApplySideAlgorithm>(this);
    FAdapter()->SetTopAlgorithm(FManager->GetTopAlgorithm());
    FAdapter()->SetFrontAlgorithm(FManager->GetFrontAlgorithm());
    FAdapter()->SetSideAlgorithm(FManager->GetSideAlgorithm());
}

void TyxMPRInterface::UpdateInterface() {
    if (FManager == nullptr || FMPRCanvas == nullptr || FNavigator == nullptr) return;
    FMPRCanvas->SetScrollPosition(FManager->GetSlabStart());
    const int32_t first = FNavigator->GetFirstVisible();
    // At most three planes are handled, starting with the first visible one. With planes 1 and 2
    // visible, n runs over 0 and 1, so cell 0 gets plane 1 and cell 1 gets plane 2.
    const int32_t last = std::min(FNavigator->GetLastVisible(), first + 2);
    // A negative first index means there is nothing to update, and so does a last index below the
    // first; in both cases the loop body never runs.
    for (int32_t n = 0; first >= 0 && n <= last - first; ++n) {
        MPRPlaneCell* cell = FMPRCanvas->GetCanvas(n);
        if (cell == nullptr) continue;
        // The plane is chosen by its navigator index, not by its cell: 0 axial, 1 sagittal, 2
        // coronal, the same order as in FOnChangePlanePosition. Each cell gets its own slice
        // position and the two lines that mark where the other planes cross it.
        switch (first + n) {
            case 0:
                cell->SetIndicatorPosition(FManager->GetAxialPosition());
                cell->SetVerticalLine(FManager->GetSagittalColumnOnAxial());
                cell->SetHorizontalLine(FManager->GetCoronalRowOnAxial());
                break;
            case 1:
                cell->SetIndicatorPosition(FManager->GetSagittalPosition());
                cell->SetVerticalLine(FManager->GetCoronalColumnOnSagittal());
                cell->SetHorizontalLine(FManager->GetAxialRowOnSagittal());
                break;
            case 2:
                cell->SetIndicatorPosition(FManager->GetCoronalPosition());
                cell->SetVerticalLine(FManager->GetSagittalColumnOnCoronal());
                cell->SetHorizontalLine(FManager->GetAxialRowOnCoronal());
                break;
            default:
                break;
        }
    }
}

void TyxMPRInterface::RefreshPlanes() {
    if (FMPRCanvas != nullptr) FMPRCanvas->RedrawLines();
}

void TyxMPRInterface::FApply() {
    if (FManager == nullptr) return;
    OnStopCinemator();
    // Passes true whatever the synchronize setting is, unlike FToolChanged; the plane handlers
    // below pass false.
    OnToolChanged(true);
}

void TyxMPRInterface::FOnChangeSlabStart(int32_t first) {
    if (FManager == nullptr) return;
    // Only hands the new first slice to the manager; this handler raises no OnToolChanged itself.
    FManager->SetSlabStart(first);
}

void TyxMPRInterface::FOnChangePlanePosition(int32_t slice) {
    if (FManager == nullptr || FNavigator == nullptr) return;
    // The event carries a slice number but no plane, so the navigator's current index tells which
    // plane it belongs to. The cell being moved must therefore already be the current one; for an
    // index outside 0 to 2 no position changes, yet the event below is still raised.
    switch (FNavigator->GetCurrentIndex()) {
        case 0:
            FManager->SetAxialPosition(slice);
            break;
        case 1:
            FManager->SetSagittalPosition(slice);
            break;
        case 2:
            FManager->SetCoronalPosition(slice);
            break;
        default:
            break;
    }
    OnToolChanged(false);
}

void TyxMPRInterface::FOnPlanesChanged() {
    if (FManager == nullptr) return;
    OnToolChanged(false);
}

}  // namespace viewer
