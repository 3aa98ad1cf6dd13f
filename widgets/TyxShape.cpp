/*
 * Keeps up to ten points and draws them as a polyline or ellipse, with optional handles, straight
 * into the caller's image through a WinPainter. Show runs SaveBackground, which sizes the saver's
 * margin and copies the pixels, and then Draw, which calls the subclass's FDrawFigure and
 * FDrawExtras. Before a visible shape is changed and shown again, RestoreBackground has to run, or
 * the shape's own pixels would be saved as background. In monochrome the figure is drawn twice,
 * with the points shifted for the second pass.
 */
#include "widgets/TyxShape.h"

#include <algorithm>
#include <cmath>

#include "widgets/Colors.h"
#include "widgets/WinPainter.h"

namespace widgets {

TyxShape::TyxShape() {
    for (int i = 0; i < kMostPoints; ++i) {
        FPoints[i] = QPoint(-1, -1);
        FShiftValues[i] = -2;
    }
}

void TyxShape::SetCountPoints(int count) {
    if (count < 0 || count > kMostPoints) return;
    FCountPoints = count;
}

void TyxShape::SetPoint(int x, int y, int index) {
    if (index < 0 || index >= FCountPoints) return;
    FPoints[index] = QPoint(x, y);
}

void TyxShape::MovePoint(int dx, int dy, int index) {
    if (index < 0 || index >= FCountPoints) return;
    FPoints[index] += QPoint(dx, dy);
}

// Each move checks its own index: with three points, index 2 moves the last point and ignores the
// missing point 3.
void TyxShape::MoveSegment(int dx, int dy, int index) {
    MovePoint(dx, dy, index);
    MovePoint(dx, dy, index + 1);
}

// Moves the points up by 2 and sideways by 2, and keeps in FShiftValues the sideways step that
// RestorePoints has to undo. The values must be -2 on entry, so each call needs a RestorePoints
// before the next.
void TyxShape::ShiftPoints() {
    if (FCountPoints < 1) return;
    FPoints[0] += QPoint(FShiftValues[0], FShiftValues[0]);
    for (int i = 1; i < FCountPoints; ++i) {
        FPoints[i].ry() += FShiftValues[i];
        const QPoint& p = FPoints[i];
        const QPoint& q = FPoints[i - 1];
        // Where a segment falls to the right, a shift of (-2, -2) could run along it, so the point
        // goes right instead: (10, 10), (20, 20) become (8, 8), (22, 18). The rising pair (10,
        // 20), (20, 10) becomes (8, 18), (18, 8).
        if ((p.x() > q.x() && p.y() > q.y()) || (p.x() < q.x() && p.y() < q.y())) FShiftValues[i] = -FShiftValues[i];
        FPoints[i].rx() += FShiftValues[i];
    }
}

void TyxShape::RestorePoints() {
    for (int i = 0; i < FCountPoints; ++i) {
        FPoints[i].rx() -= FShiftValues[i];
        FShiftValues[i] = -2;
        // The y step was taken before the sign could flip, so it is a fixed 2.
        FPoints[i].ry() += 2;
    }
}

void TyxShape::SetLineWidth(int width) {
    FLineWidth = width;
    // A wide pen reaches beyond the points: the saver keeps room for it.
    if (FSaver.GetPenWidth() < width) FSaver.SetPenWidth(width);
}

void TyxShape::SetImage(QImage* image) {
    FImage = image;
    FSaver.SetImage(image);
}

void TyxShape::SetHandleSize(int size) {
    FHandleSize = size;
    if (FSaver.GetPenWidth() < size) FSaver.SetPenWidth(size);
}

int TyxShape::GetMinX() const {
    int v = 65535;
    for (int i = 0; i < FCountPoints; ++i) v = std::min(v, FPoints[i].x());
    return v;
}

int TyxShape::GetMaxX() const {
    int v = -65535;
    for (int i = 0; i < FCountPoints; ++i) v = std::max(v, FPoints[i].x());
    return v;
}

int TyxShape::GetMinY() const {
    int v = 65535;
    for (int i = 0; i < FCountPoints; ++i) v = std::min(v, FPoints[i].y());
    return v;
}

int TyxShape::GetMaxY() const {
    int v = -65535;
    for (int i = 0; i < FCountPoints; ++i) v = std::max(v, FPoints[i].y());
    return v;
}

QPoint TyxShape::GetPoint(int index) const {
    if (index < 0 || index >= kMostPoints) return QPoint(-1, -1);
    return FPoints[index];
}

int TyxShape::FindPoint(int x, int y) const {
    // Size 7 gives h = 3 and a hit area of 7 x 7 pixels; size 0 hits the exact point alone.
    const int h = FHandleSize / 2;
    for (int i = 0; i < FCountPoints; ++i) {
        const QPoint& p = FPoints[i];
        if (p.x() - h <= x && x <= p.x() + h && p.y() - h <= y && y <= p.y() + h) return i;
    }
    return -1;
}

void TyxShape::Show() {
    SaveBackground();
    Draw();
}

void TyxShape::SaveBackground() {
    // Everything the drawing reaches beyond the points goes into the saved
    // box: handles, arcs, half the pen, and the monochrome copy's offset.
    const int reach = std::max(FShowHandles ? FHandleSize / 2 : 0, FFigureReach()) + FLineWidth / 2 + (FMonochrome ? 2 : 0);
    // The saver halves its margin, hence twice the reach: shown handles of 8, a pen of 3 and
    // monochrome give 4 + 1 + 2 = 7, so 14.
    if (FSaver.GetPenWidth() < 2 * reach) FSaver.SetPenWidth(2 * reach);
    FSaver.SaveBackground(FPoints, FCountPoints);
}

void TyxShape::FDrawHandles(widgets::WinPainter& canvas, int handleSize, int raise) {
    if (!FShowHandles) return;
    const int h = handleSize / 2;
    if (FCountPoints == 1) {
        const int x = FPoints[0].x(), y = FPoints[0].y() - raise;
        canvas.MoveTo(x - h, y - h);
        canvas.LineTo(x, y);
        canvas.LineTo(x + h, y - h);
        return;
    }
    for (int i = 0; i < FCountPoints; ++i) {
        const int x = FPoints[i].x(), y = FPoints[i].y();
        canvas.MoveTo(x - h, y - h);
        canvas.LineTo(x + h, y - h);
        canvas.LineTo(x + h, y + h);
        canvas.LineTo(x - h, y + h);
        canvas.LineTo(x - h, y - h);
    }
}

void TyxShape::Draw() {
    if (!FImage || FImage->isNull()) return;
    widgets::WinPainter canvas(FImage);
    canvas.SetPenColor(FColor);
    canvas.SetPenWidth(FLineWidth);
    canvas.SetBrushStyle(widgets::BrushStyle::Clear);
    if (!FMonochrome) {
        FDrawHandles(canvas, FHandleSize, 0);
        FDrawFigure(canvas);
        FDrawExtras(canvas);
        return;
    }
    canvas.SetPenColor(widgets::clBlack);
    // The black handles are 2 smaller, and 1 higher for a single point, so that the white ones
    // drawn next do not hide them.
    FDrawHandles(canvas, FHandleSize - 2, 1);
    FDrawFigure(canvas);
    FDrawExtras(canvas);
    canvas.SetPenColor(widgets::clWhite);
    FDrawHandles(canvas, FHandleSize, 0);
    ShiftPoints();
    FDrawFigure(canvas);
    FDrawExtras(canvas);
    RestorePoints();
}

void TyxShapeLine::SetArcRadius(int radius) {
    FArcRadius = radius;
    if (FSaver.GetPenWidth() < 2 * radius) FSaver.SetPenWidth(2 * radius);
}

int TyxShapeLine::FFigureReach() const { return FShowAngles ? FArcRadius : 0; }

void TyxShapeLine::FDrawFigure(widgets::WinPainter& canvas) {
    if (FCountPoints < 1) return;
    canvas.MoveTo(FPoints[0].x(), FPoints[0].y());
    for (int i = 1; i < FCountPoints; ++i) canvas.LineTo(FPoints[i].x(), FPoints[i].y());
}

namespace {

int LegLength(QPoint a, QPoint b) {
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return static_cast<int>(std::floor(std::sqrt(dx * dx + dy * dy)));
}

}  // namespace

void TyxShapeLine::FDrawExtras(widgets::WinPainter& canvas) {
    if (!FShowAngles) return;
    for (int i = 1; i + 1 < FCountPoints; ++i) {
        const QPoint before = FPoints[i - 1], p = FPoints[i], after = FPoints[i + 1];
        // A short leg limits the radius, and coinciding points give 0, for which Arc draws
        // nothing.
        const int r = std::min({FArcRadius, LegLength(before, p), LegLength(after, p)});
        // The sign of the cross product tells to which side the legs turn. Arc runs
        // counterclockwise on the screen, so this choice of order keeps it inside the angle: legs
        // to (10, 0) and (0, -10) give q = -100 and a quarter arc from before to after.
        const long long q = static_cast<long long>(before.x() - p.x()) * (after.y() - p.y()) -
                            static_cast<long long>(after.x() - p.x()) * (before.y() - p.y());
        const QPoint from = q < 0 ? before : after, to = q < 0 ? after : before;
        canvas.Arc(p.x() - r, p.y() - r, p.x() + r, p.y() + r, from.x(), from.y(), to.x(), to.y());
    }
}

void TyxShapeEllipse::FDrawFigure(widgets::WinPainter& canvas) {
    if (FCountPoints < 1) return;
    canvas.Ellipse(GetMinX(), GetMinY(), GetMaxX(), GetMaxY());
}

}  // namespace widgets
