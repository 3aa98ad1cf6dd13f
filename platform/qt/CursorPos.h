#pragma once
// Where the mouse cursor is on the screen, in global coordinates. Code that
// watches the cursor asks here, so that a test can put in a cursor of its own.
#include <QPoint>
#include <functional>

namespace platform {

QPoint CursorPos();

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
