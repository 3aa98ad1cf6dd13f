#pragma once
// The tool adapters of the general actions, the canvas host, the matrix
// chooser, the stack navigator and the cine: each implements the adapter
// interface the engine calls by forwarding to the one window of its tool,
// and its connect step binds that window's events, once, to forwarding
// methods that fire the adapter's own closures (when the engine has set
// them). An adapter keeps no state besides its closures.
#include <QWidget>
#include <cstdint>
#include <string>

#include "viewer/slots/uPylaxonUserInterface.h"

namespace ui {

class NavigatorView;
class TfmCanvasViewStatusForm;
class TfmContainerCanvasManager;
class TfmMatrixForm;
class ToolBarView;
class TppmFrame;

// The tool bar, the pop-up menu, the layout chooser and the About window;
// the MPR mode also swaps the navigator and MPR algorithm windows.
class TurGeneralManager : public viewer::TurIGeneral {
public:
    TurGeneralManager(ToolBarView& toolBar, TppmFrame& popup, TfmCanvasViewStatusForm& viewStatus, QWidget* about,
                      NavigatorView& navigator, QWidget* mprWindow);
    virtual ~TurGeneralManager() = default;
    void Connect();

    void SetLink(bool linked) override;
    void SetLinkEnabled(bool enabled) override;
    void SetMPRMode(bool mpr) override;
    void SetSynchronize(bool on) override;
    void SetSynchronizeEnabled(bool enabled) override;
    void SetLocalizerEnabled(bool enabled) override;
    void SetAboutVisible(bool visible) override;

    void FOnSelectPatient() { OnSelectPatient(); }
    void FOnChangeLocation(int32_t layout) { OnChangeLocation(layout); }
    void FOnLink(bool linked) { OnLink(linked); }
    void FOnSynchronize(bool on) { OnSynchronize(on); }
    void FOnReset() { OnReset(); }
    void FOnSaveToClipboard() { OnSaveToClipboard(); }
    void FOnSaveToFile(const std::string& name) { OnSaveToFile(name); }
    void FOnCloseApplication() { OnCloseApplication(); }
    void FOnMinimize() { OnMinimize(); }
    void FOnShowLocalizer() { OnShowLocalizer(); }

private:
    ToolBarView& FToolBar;
    TppmFrame& FPopup;
    TfmCanvasViewStatusForm& FViewStatus;
    QWidget* FAbout;
    NavigatorView& FNavigator;
    QWidget* FMPRWindow;
};

// The canvas host with the canvas managers of the four slots.
class TurCanvasManager : public viewer::TurICanvas {
public:
    explicit TurCanvasManager(TfmContainerCanvasManager& host) : FHost(host) {}
    virtual ~TurCanvasManager() = default;
    void Connect();

    viewer::SlotFrame* GetCanvasManager1() override { return FManager(1); }
    viewer::SlotFrame* GetCanvasManager2() override { return FManager(2); }
    viewer::SlotFrame* GetCanvasManager3() override { return FManager(3); }
    viewer::SlotFrame* GetCanvasManager4() override { return FManager(4); }
    void SetLocation(int32_t layout) override;
    int32_t GetLocation() override;
    void SetCanvasMask(const std::string& mask) override;
    void SetUsualCanvas1() override { FSetUsual(1); }
    void SetUsualCanvas2() override { FSetUsual(2); }
    void SetUsualCanvas3() override { FSetUsual(3); }
    void SetUsualCanvas4() override { FSetUsual(4); }
    void SetMPRCanvas1() override { FSetMPR(1); }
    void SetMPRCanvas2() override { FSetMPR(2); }
    void SetMPRCanvas3() override { FSetMPR(3); }
    void SetMPRCanvas4() override { FSetMPR(4); }

    void FOnCloseCanvas(int32_t slot) { OnActivateCanvas(slot); }

private:
    viewer::SlotFrame* FManager(int32_t slot);
    void FSetUsual(int32_t slot);
    void FSetMPR(int32_t slot);

    TfmContainerCanvasManager& FHost;
};

class TurMatrixManager : public viewer::TurIMatrix {
public:
    explicit TurMatrixManager(TfmMatrixForm& form) : FForm(form) {}
    virtual ~TurMatrixManager() = default;
    void Connect();

    void SetMatrix(int32_t total, int32_t limit, int32_t rows, int32_t columns) override;

    void FOnChangeMatrix(int32_t rows, int32_t columns) { OnChangeMatrix(rows, columns); }

private:
    TfmMatrixForm& FForm;
};

// The navigator window, and the canvas host's step and wheel relays.
class TurStackNavigatorManager : public viewer::TurINavigator {
public:
    TurStackNavigatorManager(NavigatorView& navigator, TfmContainerCanvasManager& host)
        : FNavigator(navigator), FHost(host) {}
    virtual ~TurStackNavigatorManager() = default;
    void Connect();

    void SetFirstEnabled(bool enabled) override;
    void SetPreviousPageEnabled(bool enabled) override;
    void SetPreviousEnabled(bool enabled) override;
    void SetNextEnabled(bool enabled) override;
    void SetNextPageEnabled(bool enabled) override;
    void SetLastEnabled(bool enabled) override;
    void SetPosition(int32_t index) override;
    int32_t GetPosition() override;
    void SetCount(int32_t count) override;

    // Codes 1 first, 2 previous page, 3 step -1, 4 step +1, 5 next page, 6 last; others nothing.
    void FNavigate(int32_t code);
    void FOnGoToImage(int32_t position) { OnGoToImage(position); }
    void FOnStep(int32_t delta) { OnStep(delta); }
    // The host's wheel: 1 (toward the user) steps +1, anything else -1.
    void FOnWheel(int32_t direction) { OnStep(direction != 0 ? 1 : -1); }

private:
    NavigatorView& FNavigator;
    TfmContainerCanvasManager& FHost;
};

// The cine panel of the navigator window, the tool bar's cine button and the pop-up's cine item.
class TurCinematorManager : public viewer::TurICinemator {
public:
    TurCinematorManager(NavigatorView& navigator, ToolBarView& toolBar, TppmFrame& popup)
        : FNavigator(navigator), FToolBar(toolBar), FPopup(popup) {}
    virtual ~TurCinematorManager() = default;
    void Connect();

    void SetForward(bool forward) override;
    void SetLoop(bool loop) override;
    void SetSpeed(int32_t intervalMs) override;
    void SetEnabled(bool enabled) override;
    void SetStopped(bool stopped) override;

    void FOnResume() { OnResume(); }
    void FOnStop() { OnStop(); }
    void FOnDefaultSpeed() { OnDefaultSpeed(); }
    void FOnChangeDirection(bool forward) { OnChangeDirection(forward); }
    void FOnChangeLoop(bool loop) { OnChangeLoop(loop); }
    void FOnChangeSpeed(int32_t intervalMs) { OnChangeSpeed(intervalMs); }

private:
    NavigatorView& FNavigator;
    ToolBarView& FToolBar;
    TppmFrame& FPopup;
};

}  // namespace ui
