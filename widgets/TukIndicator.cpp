/*
 * Converts between a position in a floating-point range and the pixel offset of a child thumb. The
 * thumb passes press, move and release to the indicator; a move during a drag becomes a value,
 * SetPosition clamps it and places the thumb, and OnChange then reports the result. Setting the
 * position from code moves the thumb without firing OnChange.
 */
#include "widgets/TukIndicator.h"

#include <QMouseEvent>
#include <climits>
#include <cmath>

#include "widgets/Colors.h"

namespace widgets {

namespace {

// Truncated toward zero; a value beyond the int range stops at its end, and
// one that is not a number counts as 0.
int Truncate(float value) {
    if (std::isnan(value)) return 0;
    // Tested before the cast, since converting a float outside the int range is undefined in C++.
    // INT_MAX rounds up to 2147483648 as a float, so equality must count as too large.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

IndicatorThumb::IndicatorThumb(TukIndicator* indicator) : QLabel("|", indicator), indicator_(indicator) {
    widgets::SetBackgroundColor(this, widgets::clWhite);
    widgets::SetFontColor(this, widgets::clBlack);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
}

void IndicatorThumb::mousePressEvent(QMouseEvent*) { indicator_->FThumbMouseDown(); }

void IndicatorThumb::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    indicator_->FThumbMouseMove(p.x(), p.y());
}

void IndicatorThumb::mouseReleaseEvent(QMouseEvent*) { indicator_->FThumbMouseUp(); }

TukIndicator::TukIndicator(QWidget* owner) : QFrame(owner) {
    widgets::SetBackgroundColor(this, widgets::clBlack);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    FThumb = new widgets::IndicatorThumb(this);
    // SetHorizontal below swaps x and y, so the thumb ends up at x 1, y 0.
    FThumb->move(0, 1);
    SetHorizontal(true);
    // Comes after the turn, which would swap the sizes set here: the track becomes 4 high and the
    // thumb 11 x 4.
    SetThickness(2);
    // Shown like any control made on a form, also one already on the screen.
    if (owner) show();
}

void TukIndicator::SetMax(float value) { FMax = std::isnan(value) || value < FMin ? FMin : value; }

void TukIndicator::SetPosition(float value) {
    if (std::isnan(value)) value = FMin;
    FPosition = value < FMin ? FMin : value > FMax ? FMax : value;
    FUpdateThumb();
}

void TukIndicator::SetThickness(int value) {
    FThickness = value < 1 ? 1 : value;
    resize(width(), FThickness + 2);
    FThumb->resize(11, height());
}

void TukIndicator::SetHorizontal(bool value) {
    if (value == FHorizontal) return;
    resize(height(), width());
    FThumb->setGeometry(FThumb->y(), FThumb->x(), FThumb->height(), FThumb->width());
    FHorizontal = value;
    FThumb->setCursor(value ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void TukIndicator::FUpdateThumb() {
    const float range = FMax - FMin;
    const int length = FHorizontal ? width() : height();
    // An empty range would divide by zero. The position then equals the minimum, so any scale
    // gives offset 0.
    const float scale = range == 0.0f ? 1.0f : static_cast<float>(length) / range;
    int offset = Truncate((FPosition - FMin) * scale);
    const int thumb = FHorizontal ? FThumb->width() : FThumb->height();
    // On a track 200 long with range 0..100 and a thumb of 11, position 50 gives offset 100, while
    // position 100 gives 200 and is pulled back to 188. The lower limit comes second, so on a
    // track too short for the thumb offset 1 wins.
    if (offset + thumb > length - 1) offset = length - 1 - thumb;
    if (offset < 1) offset = 1;
    if (FHorizontal && FThumb->x() != offset) FThumb->move(offset, FThumb->y());
    if (!FHorizontal && FThumb->y() != offset) FThumb->move(FThumb->x(), offset);
}

void TukIndicator::FThumbMouseDown() {
    FDragging = true;
    OnThumbDown();
}

void TukIndicator::FThumbMouseMove(int x, int y) {
    if (!FDragging) return;
    const int length = FHorizontal ? width() : height();
    // An indicator of no length has no scale: the drag means nothing.
    if (length == 0) return;
    const float range = FMax - FMin;
    // The mouse is relative to the thumb, so the thumb's place is added to get a point on the
    // track. Thumb at 100, mouse at 5, length 200 and range 100 give 52.5, reported as 52.
    const float value = FHorizontal ? (FThumb->x() + x) * range / length : (FThumb->y() + y) * range / length;
    SetPosition(value);
    OnChange(Truncate(FPosition));
}

void TukIndicator::FThumbMouseUp() { FDragging = false; }

}  // namespace widgets
