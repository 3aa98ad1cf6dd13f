/*
 * Reads and moves the cursor through the innermost living fake, or through QCursor when there is
 * none. Fakes form a chain by their previous pointers and must end in reverse order of creation.
 */
#include "platform_qt/CursorPos.h"

#include <QCursor>
#include <QWidget>

namespace platform {

namespace {
FakeCursorPos* fake = nullptr;
}

QPoint CursorPos() { return fake ? fake->Pos() : QCursor::pos(); }

void SetCursorPos(QPoint at) {
    if (fake) fake->MoveTo(at);
    else QCursor::setPos(at);
}

bool CursorOver(const QWidget* control) {
    if (!control) return false;
    const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    const QPoint cursor = CursorPos();
    // A control at x = 100 with width 10 accepts columns 100 to 110.
    return topLeft.x() <= cursor.x() && cursor.x() <= topLeft.x() + control->width() && topLeft.y() <= cursor.y() &&
           cursor.y() <= topLeft.y() + control->height();
}

FakeCursorPos::FakeCursorPos(QPoint at) : at_(at), previous_(fake) { fake = this; }

FakeCursorPos::~FakeCursorPos() { fake = previous_; }

}  // namespace platform
