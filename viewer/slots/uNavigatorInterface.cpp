/*
 * Turns user input and timer ticks into moves of a package's navigator, and shows the resulting
 * state in the tool windows. Window buttons, canvas presses and localizer picks reach the handlers
 * of TyxNavigatorInterface, which pass the move to the link manager when the slot is linked and to
 * the slot's own navigator otherwise. TyxCinematorInterface calls the same handlers from its
 * timer, so a cine in a linked slot carries the others along. The window adapters are shared
 * between slots, so a slot must be deactivated before the next one is activated, or its clearing
 * would remove the new slot's handlers.
 */
#include "viewer/slots/uNavigatorInterface.h"

#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uLinkManager.h"
#include "viewer/localizer/uLocalizerObject.h"
#include "viewer/packages/uNavigatorManager.h"

namespace viewer {

// ---- navigator ------------------------------------------------------------

void TyxNavigatorInterface::SetManager(TyxNavigatorManagerBasis* navigator) {
    FToolsManager = nullptr;
    FNavigator = navigator;
    // With null there is nothing to bind, and the move handlers return early until a navigator is
    // set.
    if (FNavigator == nullptr) return;
    FNavigator->OnCurrentChanged.Set<&TyxNavigatorInterface::FOnCurrentChanged>(this);
    FNavigator->OnVisibleRangeChanged.Set<&TyxNavigatorInterface::FOnVisibleRangeChanged>(this);
}

void TyxNavigatorInterface::SetCanvas(SlotFrame* canvas) {
    FCanvas = canvas;
    // The canvas is bound at once, without waiting for SetActive.
    FBindCanvas(true);
}

void TyxNavigatorInterface::FBindCanvas(bool bind) {
    if (FCanvas == nullptr) return;
    // Clearing comes first, so the same code serves both for unbinding and for binding afresh.
    FCanvas->OnCanvasPress.Clear();
    FCanvas->OnStep.Clear();
    if (!bind) return;
    FCanvas->OnCanvasPress.Set<&TyxNavigatorInterface::FOnCanvasCellClick>(this);
    FCanvas->OnStep.Set<&TyxNavigatorInterface::FOnCanvasStep>(this);
}

void TyxNavigatorInterface::SetActive(bool active) {
    TurINavigator* a = FAdapter();
    // Cleared whatever the argument, so a slot that is inactive or has no navigator leaves no
    // handler of its own behind.
    a->OnFirst.Clear();
    a->OnLast.Clear();
    a->OnStep.Clear();
    a->OnNextPage.Clear();
    a->OnPreviousPage.Clear();
    a->OnGoToImage.Clear();
    if (FLocalizer != nullptr) FLocalizer->OnSelectImage.Clear();
    FBindCanvas(false);
    if (!active || FNavigator == nullptr) return;
    FAdapter()->OnFirst.Set<&TyxNavigatorInterface::FOnFirst>(this);
    FAdapter()->OnLast.Set<&TyxNavigatorInterface::FOnLast>(this);
    FAdapter()->OnStep.Set<&TyxNavigatorInterface::FOnStep>(this);
    FAdapter()->OnNextPage.Set<&TyxNavigatorInterface::FOnNextPage>(this);
    FAdapter()->OnPreviousPage.Set<&TyxNavigatorInterface::FOnPreviousPage>(this);
    FAdapter()->OnGoToImage.Set<&TyxNavigatorInterface::GoToImage>(this);
    if (FLocalizer != nullptr) FLocalizer->OnSelectImage.Set<&TyxNavigatorInterface::GoToImage>(this);
    FBindCanvas(true);
    // The count is sent here and not in UpdateInterface, so a changed image count reaches the
    // window at the next activation.
    FAdapter()->SetCount(FNavigator->GetCount());
}

void TyxNavigatorInterface::UpdateInterface(bool positionOnly) {
    if (FNavigator == nullptr) return;
    const int32_t current = FNavigator->GetCurrentIndex();
    FAdapter()->SetPosition(current);
    // The canvas counts cells from the first visible image: image 7 with image 4 first is cell 3.
    if (FCanvas != nullptr) FCanvas->SetCurrentCanvas(current - FNavigator->GetFirstVisible());
    if (positionOnly) return;
    TurINavigator* a = FAdapter();
    a->SetFirstEnabled(FNavigator->CanGoFirst());
    a->SetLastEnabled(FNavigator->CanGoLast());
    a->SetNextEnabled(FNavigator->CanGoNext());
    a->SetPreviousEnabled(FNavigator->CanGoPrevious());
    a->SetNextPageEnabled(FNavigator->CanGoNextPage());
    a->SetPreviousPageEnabled(FNavigator->CanGoPreviousPage());
}

// This handler, FOnLast and FOnStep do not raise OnStopCinemator, because OnTimer moves the cine
// through them. The paging handlers and GoToImage do raise it.
void TyxNavigatorInterface::FOnFirst() {
    if (FNavigator == nullptr) return;
    if (FMoveLinked())
        FLinkManager->GoFirst(FShowPackage);
    else
        FNavigator->GoFirst();
}

void TyxNavigatorInterface::FOnLast() {
    if (FNavigator == nullptr) return;
    if (FMoveLinked())
        FLinkManager->GoLast(FShowPackage);
    else
        FNavigator->GoLast();
}

void TyxNavigatorInterface::FOnStep(int32_t delta) {
    if (FNavigator == nullptr) return;
    if (FMoveLinked())
        FLinkManager->Step(FShowPackage, delta);
    else
        FNavigator->Step(delta);
}

void TyxNavigatorInterface::FOnNextPage() {
    if (FNavigator == nullptr) return;
    // Raised before the move, so listeners hear of it while the old page is still current.
    OnStopCinemator();
    if (FMoveLinked())
        FLinkManager->NextPage(FShowPackage);
    else
        FNavigator->NextPage();
}

void TyxNavigatorInterface::FOnPreviousPage() {
    if (FNavigator == nullptr) return;
    OnStopCinemator();
    if (FMoveLinked())
        FLinkManager->PreviousPage(FShowPackage);
    else
        FNavigator->PreviousPage();
}

void TyxNavigatorInterface::GoToImage(int32_t index) {
    if (FNavigator == nullptr) return;
    // A running or suspended cine keeps its position.
    if (FCinemator != nullptr && FCinemator->IsRunning()) return;
    OnStopCinemator();
    if (FMoveLinked())
        FLinkManager->GoToImage(FShowPackage, index);
    else
        FNavigator->GoToImage(index);
}

void TyxNavigatorInterface::FOnCanvasCellClick(int32_t cell) {
    if (FNavigator == nullptr) return;
    // The reverse of the cell calculation in UpdateInterface: cell 3 with image 4 first is image
    // 7. Going through GoToImage means a press is ignored while the cine runs.
    GoToImage(FNavigator->GetFirstVisible() + cell);
}

// ---- cine -----------------------------------------------------------------

TyxCinematorInterface::TyxCinematorInterface() {
    // The timer is set up but idle; ticks begin with FOnResume.
    FTimer.SetInterval(kDefaultInterval);
    FTimer.SetEnabled(false);
    FAttach(true);
}

void TyxCinematorInterface::FAttach(bool attach) {
    if (attach)
        FTimer.OnTimer.Set<&TyxCinematorInterface::OnTimer>(this);
    else
        FTimer.OnTimer.Clear();
}

void TyxCinematorInterface::SetDicomPackage(TyxDicomPackageBasis* package) {
    FPackage = package;
    // Taking over the package's interval also updates the speed shown, if there is an interface
    // manager. Null leaves the last interval in place.
    if (FPackage != nullptr) FOnDefaultSpeed();
}

void TyxCinematorInterface::SetActive(bool) {
    TurICinemator* a = FAdapter();
    a->OnResume.Clear();
    a->OnStop.Clear();
    a->OnDefaultSpeed.Clear();
    a->OnChangeDirection.Clear();
    a->OnChangeLoop.Clear();
    a->OnChangeSpeed.Clear();
    // Ticks are cut off while the controls are rebound, and stay cut off if there is no package.
    // FRunning and the timer's enabled state are left alone, so a running cine carries on after
    // the attach at the end.
    FAttach(false);
    if (FPackage == nullptr) {
        FAdapter()->SetEnabled(false);
        return;
    }
    // Bound whenever the slot holds a package: the slot activated last holds the controls.
    FAdapter()->SetEnabled(true);
    FAdapter()->OnResume.Set<&TyxCinematorInterface::FOnResume>(this);
    FAdapter()->OnStop.Set<&TyxCinematorInterface::FOnStop>(this);
    FAdapter()->OnDefaultSpeed.Set<&TyxCinematorInterface::FOnDefaultSpeed>(this);
    FAdapter()->OnChangeDirection.Set<&TyxCinematorInterface::FOnChangeDirection>(this);
    FAdapter()->OnChangeLoop.Set<&TyxCinematorInterface::FOnChangeLoop>(this);
    FAdapter()->OnChangeSpeed.Set<&TyxCinematorInterface::FOnChangeSpeed>(this);
    FAttach(true);
}

void TyxCinematorInterface::UpdateInterface() {
    // Unlike SetActive, this may be called before an interface manager is there.
    if (FInterfaceManager == nullptr) return;
    FAdapter()->SetForward(FForward);
    FAdapter()->SetLoop(FLoop);
    FAdapter()->SetSpeed(FInterval);
}

void TyxCinematorInterface::FOnResume() {
    FRunning = true;
    // An explicit start overrides outstanding suspensions, so the cine runs even if Suspend was
    // called before.
    FSuspendCount = 0;
    if (FInterfaceManager != nullptr) FAdapter()->SetStopped(false);
    OnCineStarted();
    FAttach(true);
    FTimer.SetEnabled(true);
}

void TyxCinematorInterface::FOnStop() {
    // Repeated stops end here, so OnCineStopped fires once per run. The flag is cleared before the
    // event goes out, so a listener that calls Stop again returns at once.
    if (!FRunning) return;
    FRunning = false;
    FSuspendCount = 0;
    FAttach(false);
    FTimer.SetEnabled(false);
    if (FInterfaceManager != nullptr) FAdapter()->SetStopped(true);
    OnCineStopped();
}

void TyxCinematorInterface::FOnDefaultSpeed() {
    FOnChangeSpeed(FPackage != nullptr ? FPackage->GetCineInterval() : kDefaultInterval);
}

void TyxCinematorInterface::FOnChangeDirection(bool shownForward) {
    // The window reports the direction its button shows; a click reverses it.
    FForward = !shownForward;
    if (FInterfaceManager != nullptr) FAdapter()->SetForward(FForward);
}

void TyxCinematorInterface::FOnChangeLoop(bool on) {
    FLoop = on;
    if (FInterfaceManager != nullptr) FAdapter()->SetLoop(FLoop);
}

void TyxCinematorInterface::FOnChangeSpeed(int32_t ms) {
    // Too small an interval gives the default, not the minimum: 5 becomes 40, while 10 stays 10.
    FInterval = ms < kMinInterval ? kDefaultInterval : ms;
    FTimer.SetInterval(FInterval);
    if (FInterfaceManager != nullptr) FAdapter()->SetSpeed(FInterval);
}

void TyxCinematorInterface::OnTimer() {
    if (FPackage == nullptr || FNavigator == nullptr || FPackage->GetNavigator() == nullptr) return;
    // The position is read from the package's navigator, but the move goes through the navigator
    // interface so that linking applies.
    const int32_t current = FPackage->GetNavigator()->GetCurrentIndex();
    const int32_t count = FPackage->GetNavigator()->GetCount();
    if (FForward) {
        // With 10 images, index 9 is the end: looping goes to the first image, otherwise the cine
        // stops. An empty or one-image package counts as being at the end too.
        if (current >= count - 1) {
            if (FLoop)
                FNavigator->FOnFirst();
            else
                FOnStop();
        } else {
            FNavigator->FOnStep(+1);
        }
    } else {
        if (current <= 0) {
            if (FLoop)
                FNavigator->FOnLast();
            else
                FOnStop();
        } else {
            FNavigator->FOnStep(-1);
        }
    }
}

void TyxCinematorInterface::Suspend() {
    // Suspensions nest, and FRunning stays set so that Resume knows there is a cine to continue.
    ++FSuspendCount;
    FAttach(false);
    FTimer.SetEnabled(false);
}

void TyxCinematorInterface::Resume() {
    --FSuspendCount;
    // After two Suspend calls the first Resume leaves the count at 1 and the timer off; the second
    // restarts it. A cine stopped in the meantime is not restarted.
    if (!FRunning || FSuspendCount > 0) return;
    // A Resume without a matching Suspend brings the count to -1; resetting it lets the next pair
    // balance again.
    FSuspendCount = 0;
    OnCineStarted();
    FAttach(true);
    FTimer.SetEnabled(true);
}

}  // namespace viewer
