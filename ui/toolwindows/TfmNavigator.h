#pragma once
// The stack navigator tool window: six buttons step through the images of
// the active series (Previous and Next repeat every 300 ms while held), a
// thin slider shows and sets the current image, two labels show its number
// and the count. Its second panel is the cine panel: play, stop, direction,
// loop, default speed and the speed track bar.
#include <cstdint>

#include "platform/Timer.h"
#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"

class QLabel;
class QSlider;
class QToolButton;

namespace widgets {
class TukIndicator;
}

namespace ui {

class TfmNavigator : public TfmToolsBasis, public NavigatorView {
    Q_OBJECT

public:
    static constexpr int kHoldInterval = 300;

    explicit TfmNavigator(QWidget* owner = nullptr);
    ~TfmNavigator() override;

    QWidget* Window() override { return this; }
    void SetFirstEnabled(bool enabled) override;
    void SetPreviousPageEnabled(bool enabled) override;
    void SetPreviousEnabled(bool enabled) override;
    void SetNextEnabled(bool enabled) override;
    void SetNextPageEnabled(bool enabled) override;
    void SetLastEnabled(bool enabled) override;
    void SetPosition(int32_t index) override;
    int32_t GetPosition() override;
    void SetCount(int32_t count) override;
    void OpenCinePanel() override;
    void SetForward(bool forward) override;
    void SetLoop(bool loop) override;
    void SetSpeed(int32_t intervalMs) override;
    void SetCineEnabled(bool enabled) override;
    void SetStopped(bool stopped) override;

    // The tool bar's cine button: it and sbCinemator open and close the cine panel.
    void SetCineButton(QAbstractButton* button);
    // The pop-up menu's cine item.
    void SetCineMenuItem(QAction* item);
    // A button opens the panel when it is down after the click, the item
    // when it was not checked before it; anything else closes it.
    void CineToggleHandler(QObject* sender);

    // Components, in their order.
    QWidget* Panel1;
    QToolButton* tbFirst;
    QToolButton* tbPreviousPage;
    QToolButton* tbPrevious;
    QToolButton* tbNext;
    QToolButton* tbNextPage;
    QToolButton* tbLast;
    QToolButton* sbCinemator;
    QLabel* Label1;
    QLabel* Label3;
    QWidget* Panel2;
    QToolButton* sbResumeForward;
    QToolButton* sbResumeBack;
    QToolButton* sbStop;
    QToolButton* sbForward;
    QToolButton* sbBack;
    QToolButton* sbLoop;
    QSlider* TrackBarSpeed;
    QLabel* Label2;
    QToolButton* sbDefraultSpeed;
    widgets::TukIndicator* FIndicator;
    platform::Timer FHoldingTimer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Opens or closes the cine panel with the buttons and item following.
    void FSetCineOpen(bool open);
    void FHoldStart(int32_t code);
    void FHoldStop();
    void FOnHoldingTimer();
    void FOnIndicatorChange(int position) { OnGoToImage(position); }

    QAbstractButton* FCineButton = nullptr;
    QAction* FCineItem = nullptr;
    int32_t FHoldingCode = 0;
};

}  // namespace ui
