/*
 * Calls from the engine go straight through to the window that shows the state, and user events
 * come back through the bindings made in the Connect methods. Those bindings hold the adapter's
 * own address, so an adapter has to stay where it is for as long as its windows can raise events.
 * State shown in several places is written to each of them in one call, which keeps the tool bar,
 * the pop-up menu and the navigator in step. The navigator window serves two adapters, one for
 * stepping and one for cine, and each binds a different set of its events.
 */
#include "ui/adapters/uToolAdapters.h"

#include "ui/canvashost/THostedCanvasManager.h"
#include "ui/toolwindows/TfmCanvasViewStatusForm.h"
#include "ui/canvashost/TfmContainerCanvasManager.h"
#include "ui/toolwindows/TfmMatrixForm.h"
#include "ui/toolwindows/ToolWindowViews.h"
#include "ui/canvashost/TppmFrame.h"

namespace ui {

// General ---------------------------------------------------------------------

TurGeneralManager::TurGeneralManager(ToolBarView& toolBar, TppmFrame& popup, TfmCanvasViewStatusForm& viewStatus,
                                     QWidget* about, NavigatorView& navigator, QWidget* mprWindow)
    : FToolBar(toolBar),
      FPopup(popup),
      FViewStatus(viewStatus),
      FAbout(about),
      FNavigator(navigator),
      FMPRWindow(mprWindow) {}

void TurGeneralManager::Connect() {
    using Self = TurGeneralManager;
    FToolBar.OnSelectPatient.Set<&Self::FOnSelectPatient>(this);
    FToolBar.OnLink.Set<&Self::FOnLink>(this);
    FToolBar.OnSynchronize.Set<&Self::FOnSynchronize>(this);
    FToolBar.OnReset.Set<&Self::FOnReset>(this);
    FToolBar.OnSaveToClipboard.Set<&Self::FOnSaveToClipboard>(this);
    FToolBar.OnSaveToFile.Set<&Self::FOnSaveToFile>(this);
    FToolBar.OnCloseApplication.Set<&Self::FOnCloseApplication>(this);
    FToolBar.OnMinimize.Set<&Self::FOnMinimize>(this);
    FToolBar.OnShowLocalizer.Set<&Self::FOnShowLocalizer>(this);
    // The pop-up shares its handlers with the tool bar, so a command reaches the same closure from
    // either place and the engine can't tell which one was used.
    FPopup.OnLink.Set<&Self::FOnLink>(this);
    FPopup.OnSynchronize.Set<&Self::FOnSynchronize>(this);
    FPopup.OnReset.Set<&Self::FOnReset>(this);
    FPopup.OnSaveToFile.Set<&Self::FOnSaveToFile>(this);
    FPopup.OnLocalizer.Set<&Self::FOnShowLocalizer>(this);
    // A layout picked by the user leaves through this adapter, while the engine applies a layout
    // through SetLocation of the canvas adapter.
    FViewStatus.OnChangeLocation.Set<&Self::FOnChangeLocation>(this);
}

// Both controls show the same link state; a change made to only one would leave the other showing
// the old value.
void TurGeneralManager::SetLink(bool linked) {
    FToolBar.SetLinkDown(linked);
    FPopup.SetLinkChecked(linked);
}

void TurGeneralManager::SetLinkEnabled(bool enabled) {
    FToolBar.SetLinkEnabled(enabled);
    FPopup.SetLinkEnabled(enabled);
}

void TurGeneralManager::SetMPRMode(bool mpr) {
    FToolBar.SetMPRMode(mpr);
    // The navigator window may be null. The MPR window is then still shown or hidden, but keeps
    // its own position.
    QWidget* navigator = FNavigator.Window();
    if (navigator) {
        navigator->setVisible(!mpr);
        // Runs on every call with false, even if MPR mode was already off.
        if (!mpr) FNavigator.OpenCinePanel();
    }
    // The navigator may already be hidden here, but a hidden widget keeps its geometry, so its
    // position and height still serve for the placement below. For example, a navigator at y 600
    // with height 200 and an MPR window of height 150 give y = 600 + 200 - 150 = 650, so both end
    // at 800.
    if (FMPRWindow) {
        // Shown before it is placed: a window shown for the first time takes
        // the height of its contents only then.
        FMPRWindow->setVisible(mpr);
        // The MPR algorithm window takes the navigator's place, bottom edges aligned.
        if (mpr && navigator)
            FMPRWindow->move(navigator->x(), navigator->y() + navigator->height() - FMPRWindow->height());
    }
    FPopup.SetMPRMode(mpr);
}

void TurGeneralManager::SetSynchronize(bool on) {
    FToolBar.SetSynchronizeDown(on);
    FPopup.SetSynchronizeChecked(on);
}

void TurGeneralManager::SetSynchronizeEnabled(bool enabled) {
    FToolBar.SetSynchronizeEnabled(enabled);
    FPopup.SetSynchronizeEnabled(enabled);
}

void TurGeneralManager::SetLocalizerEnabled(bool enabled) {
    FToolBar.SetLocalizerEnabled(enabled);
    FPopup.SetLocalizerEnabled(enabled);
}

void TurGeneralManager::SetAboutVisible(bool visible) {
    // Without an About window the request is dropped.
    if (FAbout) FAbout->setVisible(visible);
}

// Canvas ----------------------------------------------------------------------

void TurCanvasManager::Connect() { FHost.OnCloseCanvas.Set<&TurCanvasManager::FOnCloseCanvas>(this); }

// Gives null when the host has no canvas manager for the slot, so callers of the four getters must
// check the result. The frame belongs to the canvas manager, not to the caller.
viewer::SlotFrame* TurCanvasManager::FManager(int32_t slot) {
    THostedCanvasManager* manager = FHost.GetCanvasManager(slot);
    return manager ? manager->Engine() : nullptr;
}

void TurCanvasManager::SetLocation(int32_t layout) { FHost.SetLocation(layout); }

// Asks the host each time, so a layout changed by another route is seen too.
int32_t TurCanvasManager::GetLocation() { return FHost.GetLocation(); }

void TurCanvasManager::SetCanvasMask(const std::string& mask) { FHost.SetCanvasMask(mask); }

void TurCanvasManager::FSetUsual(int32_t slot) { FHost.SetUsualCanvas(slot); }

void TurCanvasManager::FSetMPR(int32_t slot) { FHost.SetMPRCanvas(slot); }

// Matrix ----------------------------------------------------------------------

void TurMatrixManager::Connect() { FForm.OnChangeMatrix.Set<&TurMatrixManager::FOnChangeMatrix>(this); }

// The four numbers are passed on as they come; no range or order is checked here.
void TurMatrixManager::SetMatrix(int32_t total, int32_t limit, int32_t rows, int32_t columns) {
    FForm.SetMatrix(total, limit, rows, columns);
}

// Navigator -------------------------------------------------------------------

void TurStackNavigatorManager::Connect() {
    using Self = TurStackNavigatorManager;
    FNavigator.OnNavigate.Set<&Self::FNavigate>(this);
    FNavigator.OnGoToImage.Set<&Self::FOnGoToImage>(this);
    // Steps from the canvases join those of the navigator buttons: both end in the adapter's
    // OnStep closure.
    FHost.OnStep.Set<&Self::FOnStep>(this);
    FHost.OnWheel.Set<&Self::FOnWheel>(this);
}

// Single steps share one closure and differ only in sign, so code 3 arrives as OnStep(-1) and code
// 4 as OnStep(1). Pages and ends have closures of their own, which leaves the page size to the
// receiver.
void TurStackNavigatorManager::FNavigate(int32_t code) {
    switch (code) {
        case 1: OnFirst(); break;
        case 2: OnPreviousPage(); break;
        case 3: OnStep(-1); break;
        case 4: OnStep(1); break;
        case 5: OnNextPage(); break;
        case 6: OnLast(); break;
        default: break;
    }
}

void TurStackNavigatorManager::SetFirstEnabled(bool enabled) { FNavigator.SetFirstEnabled(enabled); }
void TurStackNavigatorManager::SetPreviousPageEnabled(bool enabled) { FNavigator.SetPreviousPageEnabled(enabled); }
void TurStackNavigatorManager::SetPreviousEnabled(bool enabled) { FNavigator.SetPreviousEnabled(enabled); }
void TurStackNavigatorManager::SetNextEnabled(bool enabled) { FNavigator.SetNextEnabled(enabled); }
void TurStackNavigatorManager::SetNextPageEnabled(bool enabled) { FNavigator.SetNextPageEnabled(enabled); }
void TurStackNavigatorManager::SetLastEnabled(bool enabled) { FNavigator.SetLastEnabled(enabled); }
// Neither the index nor the count is checked against the other here.
void TurStackNavigatorManager::SetPosition(int32_t index) { FNavigator.SetPosition(index); }
int32_t TurStackNavigatorManager::GetPosition() { return FNavigator.GetPosition(); }
void TurStackNavigatorManager::SetCount(int32_t count) { FNavigator.SetCount(count); }

// Cine ------------------------------------------------------------------------

void TurCinematorManager::Connect() {
    using Self = TurCinematorManager;
    FNavigator.OnResume.Set<&Self::FOnResume>(this);
    FNavigator.OnStop.Set<&Self::FOnStop>(this);
    FNavigator.OnDefaultSpeed.Set<&Self::FOnDefaultSpeed>(this);
    FNavigator.OnChangeDirection.Set<&Self::FOnChangeDirection>(this);
    FNavigator.OnChangeLoop.Set<&Self::FOnChangeLoop>(this);
    FNavigator.OnChangeSpeed.Set<&Self::FOnChangeSpeed>(this);
}

void TurCinematorManager::SetForward(bool forward) { FNavigator.SetForward(forward); }
void TurCinematorManager::SetLoop(bool loop) { FNavigator.SetLoop(loop); }
void TurCinematorManager::SetSpeed(int32_t intervalMs) { FNavigator.SetSpeed(intervalMs); }
void TurCinematorManager::SetStopped(bool stopped) { FNavigator.SetStopped(stopped); }

// Cine can be reached from three places, so all three are switched together; the other setters of
// this adapter touch the navigator alone.
void TurCinematorManager::SetEnabled(bool enabled) {
    FToolBar.SetCinematorEnabled(enabled);
    FPopup.SetCinemaEnabled(enabled);
    FNavigator.SetCineEnabled(enabled);
}

}  // namespace ui
