/*
 * Reports the cursor from the newest fake, else from Qt; nested fakes must go in reverse order.
 */
#include "platform/qt/CursorPos.h"

#include <QCursor>

namespace platform {

namespace {
FakeCursorPos* fake = nullptr;
}

QPoint CursorPos() { return fake ? fake->Pos() : QCursor::pos(); }

FakeCursorPos::FakeCursorPos(QPoint at) : at_(at), previous_(fake) { fake = this; }

FakeCursorPos::~FakeCursorPos() { fake = previous_; }

}  // namespace platform
