/*
 * Polls the pointer with a timer that is switched off for each check and on again only while the
 * pointer is still near the form. The owner must call Start on each showing, since both closing
 * and hiding leave the timer off.
 */
#include "ui/toolwindows/TAutoCloseFrameFrame.h"

#include <QEvent>

#include "platform_qt/CursorPos.h"

namespace ui {

TAutoCloseFrameFrame::TAutoCloseFrameFrame(QWidget* owner) : QWidget(owner), FOwner(owner) {
    setGeometry(0, 0, 0, 0);
    CloseTimer.SetInterval(kIntervalMs);
    CloseTimer.SetEnabled(false);
    CloseTimer.OnTimer.Set<&TAutoCloseFrameFrame::CloseTimerTimer>(this);
    owner->installEventFilter(this);
}

bool TAutoCloseFrameFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOwner && event->type() == QEvent::Hide) CloseTimer.SetEnabled(false);
    return QWidget::eventFilter(watched, event);
}

void TAutoCloseFrameFrame::CloseTimerTimer() {
    CloseTimer.SetEnabled(false);
    const QPoint at = platform::CursorPos();
    // The geometry of a top-level form is in screen coordinates, as the pointer position is, so
    // the two compare directly. A form at left 100 and 35 wide counts x from 97 to 138 as inside.
    const QRect form = FOwner->geometry();
    const bool outside = at.x() < form.left() - kMargin || at.x() > form.left() + form.width() + kMargin ||
                         at.y() < form.top() - kMargin || at.y() > form.top() + form.height() + kMargin;
    if (outside) FOwner->close();
    else CloseTimer.SetEnabled(true);
}

}  // namespace ui
