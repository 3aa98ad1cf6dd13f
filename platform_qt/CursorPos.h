#pragma once
// Where the mouse cursor is on the screen, in global coordinates. Code that
// watches the cursor asks here, so that a test can put in a cursor of its own.
#include <QPoint>
#include <functional>

class QWidget;

namespace platform {

QPoint CursorPos();

// Moves the mouse cursor to a point of the screen (the fake one while a
// FakeCursorPos lives).
void SetCursorPos(QPoint at);

// Whether the cursor lies on the control's rectangle on the screen, edges
// included (a control of width w spans w + 1 columns here).
bool CursorOver(const QWidget* control);

// Replaces where CursorPos looks while the object lives.
class FakeCursorPos {
public:
    explicit FakeCursorPos(QPoint at = QPoint());
    ~FakeCursorPos();
    FakeCursorPos(const FakeCursorPos&) = delete;
    FakeCursorPos& operator=(const FakeCursorPos&) = delete;

    void MoveTo(QPoint at) { at_ = at; }
    QPoint Pos() const { return at_; }

private:
    QPoint at_;
    FakeCursorPos* previous_;
};

}  // namespace platform
