/*
 * Carries calls between the viewer engine and the windows of the image tools, in both directions.
 * Engine calls arrive in the Set methods, which convert the value where needed and pass it to the
 * window, tool bar or pop-up. User actions come back through the closures that each Connect binds,
 * and the forwarding methods then fire the adapter's own closures. The windows, the canvas host
 * and the magnifier image are borrowed, and Connect has to run before an action can reach the
 * engine.
 */
#include "ui/adapters/uImageToolAdapters.h"

#include <cstdint>

#include "platform/Text.h"
#include "ui/canvashost/TMagnifierImage.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"
#include "ui/canvashost/TppmFrame.h"

namespace ui {

// Image processing ------------------------------------------------------------

void TurImageProcessingManager::Connect() {
    using Self = TurImageProcessingManager;
    // The bound closures call back into this object, so it has to be alive whenever one of them
    // fires. The rotation window and the pop-up share FRotate, just as the tool bar and the pop-up
    // share the invert and Okmera handlers, so the engine cannot tell which one was used.
    FHost.OnMove.Set<&Self::FOnCanvasMove>(this);
    FZoom.OnChangeZoom.Set<&Self::FOnChangeZoom>(this);
    FZoom.OnChangeZoomFixed.Set<&Self::FOnChangeZoomFixed>(this);
    FHost.OnZoom.Set<&Self::FOnCanvasZoom>(this);
    FRotation.OnRotate.Set<&Self::FRotate>(this);
    FPopup.OnRotate.Set<&Self::FRotate>(this);
    FToolBar.OnInvert.Set<&Self::FOnInvert>(this);
    FPopup.OnInvert.Set<&Self::FOnInvert>(this);
    FToolBar.OnOkmera.Set<&Self::FOnOkmera>(this);
    FPopup.OnOkmera.Set<&Self::FOnOkmera>(this);
}

void TurImageProcessingManager::FRotate(int32_t code) {
    switch (code) {
        case 1: OnRotate180(); break;
        case 2: OnRotateLeft90(); break;
        case 3: OnRotateRight90(); break;
        case 4: OnFlipVertical(); break;
        case 5: OnFlipHorizontal(); break;
        case 6: OnResetRotation(); break;
        default: break;
    }
}

namespace {

// Truncated toward zero; beyond 32 bits (or not a number) the nearest end.
int32_t ToInt32(double value) {
    // The tests are negated so that NaN, for which every comparison is false, ends here and gives
    // 0. Casting an out-of-range double to int32_t is undefined, hence the limits: -3e9 gives
    // INT32_MIN.
    if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
    if (!(value < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

// The fraction is dropped: 1.9 passes on 1, and 0.5 passes on 0.
void TurImageProcessingManager::FOnCanvasZoom(float factor) { OnCanvasZoom(ToInt32(factor)); }

void TurImageProcessingManager::SetZoom(float factor) {
    // Multiplies as double and drops the fraction: 1.25 shows 125, and 1.256 also shows 125.
    FZoom.SetZoomPercent(ToInt32(static_cast<double>(factor) * 100.0));
    // With only the fixed zoom-in down, 0.5 goes on to the window, while 1.0 stops here.
    if (factor >= 1.0f || !FZoom.GetZoomInFixedDown() || FZoom.GetZoomOutFixedDown()) return;
    TfmToolsBasis* window = FZoom.Window();
    if (window && !window->isVisible()) window->ShowWithoutToolMode();
}

void TurImageProcessingManager::SetZoomFixed(int32_t state) {
    // A state out of range leaves both buttons as they are, which differs from 0, which releases
    // both. Bit 0 is zoom-in and bit 1 zoom-out, so 2 releases the first and presses the second.
    if (state < 0 || state > 3) return;
    FZoom.SetZoomFixedDown((state & 1) != 0, (state & 2) != 0);
}

void TurImageProcessingManager::SetInvert(bool on) {
    // The button and the menu item show the same state and have to be set together. Setting them
    // fires no event, so the engine's own change does not come back to it as OnInvert.
    FToolBar.SetInvertDown(on);
    FPopup.SetInvertChecked(on);
}

void TurImageProcessingManager::SetRotate90Enabled(bool enabled) {
    FRotation.SetRotate90Enabled(enabled);
    FPopup.SetRotate90Enabled(enabled);
}

void TurImageProcessingManager::SetOkmera(bool on) {
    FToolBar.SetOkmeraDown(on);
    FPopup.SetOkmeraChecked(on);
}

void TurImageProcessingManager::SetOkmeraEnabled(bool enabled) {
    FToolBar.SetOkmeraEnabled(enabled);
    FPopup.SetOkmeraEnabled(enabled);
}

// Window/level ----------------------------------------------------------------

void TurWindowLevelManager::Connect() {
    using Self = TurWindowLevelManager;
    FWindow.OnChangeWindow.Set<&Self::FOnChangeWindow>(this);
    FWindow.OnChangeLevel.Set<&Self::FOnChangeLevel>(this);
    FWindow.OnSelectPreset.Set<&Self::FOnSelectPreset>(this);
    FWindow.OnResetWindowLevel.Set<&Self::FOnResetWindowLevel>(this);
    // The host's relay of mouse movement joins the window's own events here, so both ways of
    // changing window and level end in this adapter.
    FHost.OnWindowLevel.Set<&Self::FOnCanvasWindowLevel>(this);
}

void TurWindowLevelManager::SetWindow(int32_t width) { FWindow.SetWindow(width); }
void TurWindowLevelManager::SetLevel(int32_t centre) { FWindow.SetLevel(centre); }
void TurWindowLevelManager::SetEnabled(bool enabled) { FWindow.SetEnabled(enabled); }
void TurWindowLevelManager::SetPresets(const std::string& modality, int32_t presetCount) {
    FWindow.SetPresets(modality, presetCount);
}

// Measurement -----------------------------------------------------------------

void TurMeasurementManager::Connect() {
    using Self = TurMeasurementManager;
    FWindow.OnChangeMonochrome.Set<&Self::FOnChangeMonochrome>(this);
    FWindow.OnApplyCalibration.Set<&Self::FOnApplyCalibration>(this);
    FWindow.OnChangeMeasurementType.Set<&Self::FOnChangeMeasurementType>(this);
    FWindow.OnDelete.Set<&Self::FOnDelete>(this);
    FWindow.OnClearActive.Set<&Self::FOnClearActive>(this);
    FWindow.OnClearAll.Set<&Self::FOnClearAll>(this);
    FHost.OnMeasureDown.Set<&Self::FOnCanvasMouseDown>(this);
    FHost.OnMeasureMove.Set<&Self::FOnCanvasMouseMove>(this);
    FHost.OnMeasureUp.Set<&Self::FOnCanvasMouseUp>(this);
}

void TurMeasurementManager::SetMeasurementType(int32_t type) {
    // The window gets the type unchanged while the buttons get it filtered: type 7 sets tool mode
    // 7 but passes 0 to SetTypeDown.
    if (TfmToolsBasis* window = FWindow.Window()) window->SetToolMode(type);
    FWindow.SetTypeDown(type >= 3 && type <= 6 ? type : 0);
}

void TurMeasurementManager::SetPixelsValueEnabled(bool enabled) { FWindow.SetPixelsValueEnabled(enabled); }
void TurMeasurementManager::SetCalibrationEnabled(bool enabled) { FWindow.SetCalibrationEnabled(enabled); }
void TurMeasurementManager::SetMonochrome(bool monochrome) { FWindow.SetMonochrome(monochrome); }
void TurMeasurementManager::SetCalibrationLength(float length) { FWindow.SetCalibrationLength(length); }

void TurMeasurementManager::SetCalibrationUnits(const std::string& units) {
    FWindow.SetCalibrationUnits(platform::trim(units));
}

void TurMeasurementManager::SetDeleteEnabled(bool enabled) { FWindow.SetDeleteEnabled(enabled); }
void TurMeasurementManager::SetClearActiveEnabled(bool enabled) { FWindow.SetClearActiveEnabled(enabled); }
void TurMeasurementManager::SetClearAllEnabled(bool enabled) { FWindow.SetClearAllEnabled(enabled); }

// Magnifier -------------------------------------------------------------------

void TurMagnifierManager::Connect() {
    using Self = TurMagnifierManager;
    FWindow.OnChangeMagnification.Set<&Self::FOnChangeMagnification>(this);
    FWindow.OnChangeSizeIndex.Set<&Self::FOnChangeSizeIndex>(this);
    FWindow.OnChangeOptimization.Set<&Self::FOnChangeOptimization>(this);
    FHost.OnMagnifierDown.Set<&Self::FOnCanvasMouseDown>(this);
    FHost.OnMagnifierMove.Set<&Self::FOnCanvasMouseMove>(this);
    FHost.OnMagnifierUp.Set<&Self::FOnCanvasMouseUp>(this);
}

void TurMagnifierManager::SetMagnification(int32_t factor) { FWindow.SetMagnification(factor); }

// 149 gives item 0, 150 and 199 give item 1, and 200 gives item 2. These limits match kSizes in
// FOnChangeSizeIndex, so a size picked there and sent back selects the same item.
void TurMagnifierManager::SetSize(int32_t pixels) { FWindow.SetSizeIndex(pixels < 150 ? 0 : pixels >= 200 ? 2 : 1); }

void TurMagnifierManager::SetOptimization(bool on) { FWindow.SetOptimization(on); }

// The conversion to the engine's interface needs the full TMagnifierImage type, so its header is
// included here. The image stays owned elsewhere.
viewer::TyxMagnifierView* TurMagnifierManager::GetMagnifierImage() { return FImage; }

void TurMagnifierManager::FOnChangeSizeIndex(int32_t index) {
    static constexpr int32_t kSizes[] = {100, 150, 200};
    // The range test also guards the array read, as an index of -1 would read outside kSizes.
    if (index >= 0 && index <= 2) OnChangeSize(kSizes[index]);
}

}  // namespace ui
