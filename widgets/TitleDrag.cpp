/*
 * An event filter on the panel turns its mouse events into MouseDown, MouseMove and MouseUp, which
 * keep the drag state and move the window that holds the panel.
 */
#include "widgets/TitleDrag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "widgets/Colors.h"

namespace widgets {

TitleDrag::TitleDrag(QWidget* panel, int draggingColor)
    : QObject(panel), FPanel(panel), FDraggingColor(draggingColor) {
    SetBackgroundColor(panel, clNavy);
    panel->installEventFilter(this);
}

void TitleDrag::MouseDown(Qt::MouseButton button, QPoint cursor) {
    if (button != Qt::LeftButton) return;
    FDragging = true;
    SetBackgroundColor(FPanel, FDraggingColor);
    FOrigin = cursor;
}

void TitleDrag::MouseMove(QPoint cursor) {
    if (!FDragging) return;
    QWidget* form = FPanel->window();
    // The origin follows the cursor, so a step covers just the distance since the last one: a
    // press at x 100 and moves to 110 and 115 shift the form by 10, then 5. Screen coordinates
    // keep the form's own movement out of the difference.
    form->move(form->pos() + (cursor - FOrigin));
    FOrigin = cursor;
}

void TitleDrag::MouseUp() {
    FDragging = false;
    SetBackgroundColor(FPanel, clNavy);
}

bool TitleDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FPanel) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                MouseDown(mouse->button(), mouse->globalPosition().toPoint());
                // The event ends here; the panel's own handlers do not see it.
                return true;
            }
            case QEvent::MouseMove:
                MouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            case QEvent::MouseButtonRelease:
                MouseUp();
                return true;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace widgets
