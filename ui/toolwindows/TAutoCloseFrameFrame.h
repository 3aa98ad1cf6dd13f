#pragma once
// An invisible part of a small pop-up form that closes the form once the
// mouse pointer has left it: started when the form is shown, it looks every
// 200 ms whether the pointer still lies within the form's rectangle widened
// by 3 pixels on every side.
#include <QWidget>

#include "platform/Timer.h"

namespace ui {

class TAutoCloseFrameFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 200;
    static constexpr int kMargin = 3;

    // A 0 x 0 child of the form it closes.
    explicit TAutoCloseFrameFrame(QWidget* owner);

    void Start() { CloseTimer.SetEnabled(true); }

    platform::Timer CloseTimer;

protected:
    // Stops looking once the form is hidden.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseTimerTimer();

    QWidget* FOwner;
};

}  // namespace ui
