#pragma once
// A click as the forms know it: the left button pressed on a control and
// released over the same control.
#include <QMouseEvent>
#include <QWidget>

namespace widgets {

class ClickTracker {
public:
    void Press(const QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }
    // True when this release ends a click on the control.
    bool Release(const QWidget* control, const QMouseEvent* event) {
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && control->rect().contains(event->position().toPoint());
        pressed_ = false;
        return click;
    }

private:
    bool pressed_ = false;
};

}  // namespace widgets
