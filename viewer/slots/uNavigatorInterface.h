#pragma once
// The navigator and cine interfaces of a shown package. The navigator
// interface moves the package's navigator state from the navigator window,
// the canvas's cell presses and navigator drags and the localizer window's
// pick; a linked slot moves through the link manager instead, so that the
// linked slots move together. The cine interface steps the navigator
// interface on its own timer, forward or backward, wrapping or stopping at
// the ends.
#include <cstdint>

#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "viewer/slots/uToolsInterface.h"

namespace viewer {

class TurOldLocolizerObject;
class TyxCinematorInterface;
class TyxDicomPackageBasis;
class TyxLinkManager;
class TyxShowDicomPackage;

class TyxNavigatorInterface : public TukToolsInterface {
public:
    explicit TyxNavigatorInterface(TyxShowDicomPackage* owner) : FShowPackage(owner) {}

    // Binds the state's change reports; null clears what is held.
    void SetManager(TyxNavigatorManagerBasis* navigator);
    TyxNavigatorManagerBasis* GetManager() { return FNavigator; }
    void SetLinkManager(TyxLinkManager* link) { FLinkManager = link; }
    void SetLinked(bool linked) { FLinked = linked; }
    bool IsLinked() const { return FLinked; }
    void SetCinemator(TyxCinematorInterface* cine) { FCinemator = cine; }
    // The localizer component whose pick moves the active slot (not owned; may be null).
    void SetLocalizer(TurOldLocolizerObject* localizer) { FLocalizer = localizer; }
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame* canvas) override;
    // The position and the current cell; unless positionOnly the buttons too.
    void UpdateInterface(bool positionOnly);
    // Ignored while the cine runs or is suspended.
    void GoToImage(int32_t index);

    void FOnFirst();
    void FOnLast();
    void FOnStep(int32_t delta);
    void FOnNextPage();
    void FOnPreviousPage();
    void FOnCanvasCellClick(int32_t cell);
    void FOnCanvasStep(int32_t steps) { FOnStep(steps); }
    void FOnCurrentChanged(int32_t index) { OnImageChanged(index); }
    void FOnVisibleRangeChanged() { OnVisibleRangeChanged(); }

    platform::EventClosure<> OnVisibleRangeChanged;
    platform::EventClosure<int32_t> OnImageChanged;

private:
    TurINavigator* FAdapter() { return FInterfaceManager->GetStackNavigatorManager(); }
    void FBindCanvas(bool bind);
    bool FMoveLinked() const { return FLinked && FLinkManager != nullptr; }

    TyxShowDicomPackage* FShowPackage;
    TyxNavigatorManagerBasis* FNavigator = nullptr;
    TyxLinkManager* FLinkManager = nullptr;
    bool FLinked = false;
    TyxCinematorInterface* FCinemator = nullptr;
    TurOldLocolizerObject* FLocalizer = nullptr;
};

class TyxCinematorInterface : public TukToolsInterface {
public:
    static constexpr int32_t kDefaultInterval = 40;
    static constexpr int32_t kMinInterval = 10;

    TyxCinematorInterface();

    // Stores the package and takes its own frame interval; null forgets it.
    void SetDicomPackage(TyxDicomPackageBasis* package);
    void SetNavigator(TyxNavigatorInterface* navigator) { FNavigator = navigator; }
    void SetActive(bool active) override;
    void SetCanvas(SlotFrame*) override {}
    void Stop() { FOnStop(); }
    void Suspend();
    void Resume();
    // Started and not stopped (true also while suspended).
    bool IsRunning() const { return FRunning; }
    bool IsForward() const { return FForward; }
    bool IsLoop() const { return FLoop; }
    int32_t GetInterval() const { return FInterval; }
    void UpdateInterface();

    void FOnResume();
    void FOnStop();
    void FOnDefaultSpeed();
    void FOnChangeDirection(bool shownForward);
    void FOnChangeLoop(bool on);
    void FOnChangeSpeed(int32_t ms);
    void OnTimer();

    platform::EventClosure<> OnCineStarted;
    platform::EventClosure<> OnCineStopped;

private:
    TurICinemator* FAdapter() { return FInterfaceManager->GetCinematorManager(); }
    void FAttach(bool attach);

    platform::Timer FTimer;
    TyxNavigatorInterface* FNavigator = nullptr;
    TyxDicomPackageBasis* FPackage = nullptr;
    bool FLoop = true;
    bool FForward = true;
    int32_t FInterval = kDefaultInterval;
    bool FRunning = false;
    int32_t FSuspendCount = 0;
};

}  // namespace viewer
