/*
 * Shows a scout image on a Qt panel and draws on it the lines where the slices of a package cut
 * the scout's plane. LoadPackage comes first: it ties the current scout's show port to this canvas
 * and asks it to draw. The port may answer at once or later through FOnDrawn, and the lines wait
 * for that answer in FLinesPending. Lines are painted into FBitmap itself, so the pixels under the
 * current line are kept in FBackup and put back before it moves. Dragging the mouse moves that
 * line, and the release reports the chosen slice.
 */
#include "canvases/uCanvasLocalizerOld.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "catalogue/uDICOMFileInfo.h"
#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uDisplayTools.h"
#include "viewer/packages/uNavigatorManager.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "widgets/Colors.h"
#include "widgets/WinPainter.h"

namespace viewer {

namespace {

// The image control: paints the canvas bitmap and hands its mouse to the canvas.
class ImageControl : public QWidget {
public:
    // With WA_OpaquePaintEvent Qt does not erase the background, so paintEvent has to cover the
    // whole widget itself. Mouse tracking delivers moves without a pressed button too; MouseMove
    // drops those by testing FDragging. The raw canvas pointer holds because the canvas deletes
    // the panel, and this control with it, in its destructor.
    ImageControl(QWidget* parent, TyxCanvasLocalizerOld* canvas) : QWidget(parent), FCanvas(canvas) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(0, 0, FCanvas->GetBitmap());
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        FCanvas->MouseDown(at.x(), at.y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        FCanvas->MouseMove(at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { FCanvas->MouseUp(); }

private:
    TyxCanvasLocalizerOld* FCanvas;
};

bool Finite(const std::array<float, 3>& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A direction of three zeros is finite but points nowhere, so it is refused along with infinities
// and NaN.
bool Usable(const std::array<float, 3>& direction) {
    return Finite(direction) && (direction[0] != 0.0f || direction[1] != 0.0f || direction[2] != 0.0f);
}

// trunc(v) when it is a finite number within the int range.
std::optional<int32_t> TruncToInt(float v) {
    // float(INT32_MAX) rounds up to 2147483648, which no int32_t holds, hence >= and not >.
    // Converting a float outside the range would be undefined behaviour. Within it 12.9 gives 12
    // and -0.5 gives 0.
    if (!std::isfinite(v) || v <= float(INT32_MIN) || v >= float(INT32_MAX)) return std::nullopt;
    return int32_t(v);
}

// A depth of 24 bits gives three bytes a pixel; other depths fall back to one byte a pixel, read
// through GreyTable.
QImage::Format BitmapFormat() {
    TyxDisplayTools tools;
    tools.Initialization();
    return tools.GetBitsPerPixel() == 24 ? QImage::Format_RGB888 : QImage::Format_Indexed8;
}

// Entry i is the grey of level i, so a byte written to an indexed bitmap is directly its
// brightness.
QList<QRgb> GreyTable() {
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
    return table;
}

}  // namespace

// The format is settled once here; FResizeBitmap and DrawScreenBuffer rely on it staying the same
// for the life of the canvas.
TyxCanvasLocalizerOld::TyxCanvasLocalizerOld(QWidget* owner) {
    FPanel = new QWidget(owner);
    widgets::SetBackgroundColor(FPanel, widgets::clBlack);
    FImage = new ImageControl(FPanel, this);
    FImage->setGeometry(0, 0, 0, 0);
    FFormat = BitmapFormat();
}

TyxCanvasLocalizerOld::~TyxCanvasLocalizerOld() {
    // The panel went with its owner when the owner went first.
    delete FPanel.data();
}

void TyxCanvasLocalizerOld::SetCaption(const std::string& caption) { FCaption = caption; }

void TyxCanvasLocalizerOld::SetWidth(int32_t width) { FPanel->resize(std::max(0, width), FPanel->height()); }
void TyxCanvasLocalizerOld::SetHeight(int32_t height) { FPanel->resize(FPanel->width(), std::max(0, height)); }
int32_t TyxCanvasLocalizerOld::GetWidth() const { return FPanel->width(); }
int32_t TyxCanvasLocalizerOld::GetHeight() const { return FPanel->height(); }
void TyxCanvasLocalizerOld::SetLeft(int32_t left) { FPanel->move(left, FPanel->y()); }
void TyxCanvasLocalizerOld::SetTop(int32_t top) { FPanel->move(FPanel->x(), top); }

// Centres the image in the panel as wide as it is now: a 200 wide image in a 300 wide panel starts
// at 50. SetWidth does not centre again, so the panel must get its size first. std::clamp needs an
// available width of at least 0.
void TyxCanvasLocalizerOld::SetImageWidth(int32_t width) {
    FImageWidth = std::clamp(width, 0, GetAvailableWidth());
    FImage->setGeometry((GetWidth() - FImageWidth) / 2, FImage->y(), FImageWidth, FImageHeight);
    FResizeBitmap();
}

// Works as SetImageWidth does, for the vertical direction. When both sizes change, the bitmap may
// pass through a size made of the new width and the old height.
void TyxCanvasLocalizerOld::SetImageHeight(int32_t height) {
    FImageHeight = std::clamp(height, 0, GetAvailableHeight());
    FImage->setGeometry(FImage->x(), (GetHeight() - FImageHeight) / 2, FImageWidth, FImageHeight);
    FResizeBitmap();
}

void TyxCanvasLocalizerOld::FResizeBitmap() {
    // A bitmap of no pixels is a null image; it keeps the format all the same.
    const int32_t width = FImageWidth > 0 && FImageHeight > 0 ? FImageWidth : 0;
    const int32_t height = width > 0 ? FImageHeight : 0;
    // At an unchanged size the bitmap keeps its pixels and the saved background stays valid. A new
    // bitmap starts black, and the saved rectangle is dropped because it describes the old one.
    if (width == FBitmap.width() && height == FBitmap.height()) return;
    QImage bitmap(width, height, FFormat);
    if (FFormat == QImage::Format_Indexed8) bitmap.setColorTable(GreyTable());
    bitmap.fill(0);
    FBitmap = bitmap;
    FEmptySaved();
}

void TyxCanvasLocalizerOld::Repaint() { FImage->repaint(); }

// Forgetting the saved background matters here: otherwise the next current line would first paste
// a piece of the old scout onto the black bitmap.
void TyxCanvasLocalizerOld::Clear() {
    FImage->setVisible(true);
    FBitmap.fill(0);
    FEmptySaved();
    Repaint();
}

void TyxCanvasLocalizerOld::DrawScreen(const TyxScreenBuffer& screen) {
    DrawScreenBuffer(screen.GetBytes(), screen.GetRenderedWidth(), screen.GetRenderedHeight(),
                     screen.GetRenderedBytesPerPixel());
}

// Resizes the image to the buffer and copies the rows in, overwriting lines drawn earlier. Where
// the panel allows less than the buffer's size, the right and lower parts are cut off, while the
// row stride still follows the full width. A byte count other than 1 or 3 ends the work after the
// resize.
void TyxCanvasLocalizerOld::DrawScreenBuffer(const uint8_t* pixels, int32_t width, int32_t height, int32_t bytes) {
    if (pixels == nullptr || width < 0 || height < 0) return;
    SetImageWidth(width);
    SetImageHeight(height);
    if (bytes != 1 && bytes != 3) return;
    const int32_t w = std::min(width, FBitmap.width()), h = std::min(height, FBitmap.height());
    const bool grey = FFormat == QImage::Format_Indexed8;
    for (int32_t y = 0; y < h; ++y) {
        // The screen buffer holds the bottom row first.
        const uint8_t* from = pixels + size_t(height - 1 - y) * size_t(width) * size_t(bytes);
        uchar* to = FBitmap.scanLine(y);
        if (bytes == 1 && grey) {
            std::memcpy(to, from, size_t(w));
        } else if (bytes == 3 && !grey) {
            for (int32_t x = 0; x < w; ++x) {  // blue, green, red into red, green, blue
                to[3 * x] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x];
            }
        } else {
            // Pixel sizes differ between buffer and bitmap. A grey bitmap takes the first byte of
            // a colour pixel as its level; a colour bitmap repeats the grey byte three times.
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t level = from[size_t(x) * size_t(bytes)];
                if (grey)
                    to[x] = level;
                else
                    to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = level;
            }
        }
    }
    FImage->update();
}

// FPort, FGeometry and FZoom build on this lookup and pass a null on, so a geometry that is not
// null also proves that FPackage is set. Nothing is cached: a change of the current localizer
// takes effect at the next call.
TyxAvailableDicomObjectBasis* TyxCanvasLocalizerOld::FLocalizer() const {
    return FPackage != nullptr ? FPackage->GetCurrentLocalizerObject() : nullptr;
}

TukShowPortBasis* TyxCanvasLocalizerOld::FPort() const {
    TyxAvailableDicomObjectBasis* localizer = FLocalizer();
    return localizer != nullptr ? localizer->GetShowPort() : nullptr;
}

TyxDicomProcessingBasis* TyxCanvasLocalizerOld::FGeometry() const {
    TukShowPortBasis* port = FPort();
    return port != nullptr ? port->GetDicomProcessing() : nullptr;
}

float TyxCanvasLocalizerOld::FZoom() const {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    return geometry != nullptr ? geometry->GetZoom() : 1.0f;
}

// Runs before the scout is redrawn, because DrawScreenBuffer centres the image by the panel's
// size. Without a geometry the panel keeps its size.
void TyxCanvasLocalizerOld::FFitToScout() {
    if (const TyxDicomProcessingBasis* geometry = FGeometry()) {
        SetWidth(geometry->GetZoomedWidth());
        SetHeight(geometry->GetZoomedHeight());
    }
}

// A null package, or a scout without a record or port, leaves no lines pending and no saved
// background. Otherwise the calculator gets the scout's plane and the port gets its canvas and
// callback before the redraw, which may already use them.
void TyxCanvasLocalizerOld::LoadPackage(TyxDicomPackageUsual* package) {
    FPackage = package;
    TyxAvailableDicomObjectBasis* localizer = FLocalizer();
    const TeqDICOMFileInfo* record = localizer != nullptr ? localizer->GetFileInfo() : nullptr;
    TukShowPortBasis* port = FPort();
    if (record == nullptr || port == nullptr) {
        FLinesPending = false;
        FEmptySaved();
        return;
    }
    FCalculator.SetLocalizer(record->ImagePosition, record->RowCosines, record->ColumnCosines);
    port->SetCanvas(this);
    port->OnDrawn.Set<&TyxCanvasLocalizerOld::FOnDrawn>(this);
    FLinesPending = true;
    FFitToScout();
    // Emptied before the scout is drawn: a line drawn at once, when the
    // scout's pixels are here, keeps what lies under it.
    FEmptySaved();
    if (FRedrawImage()) {
        FLinesPending = false;
        FDrawLines();
    }
}

// Tells whether the port drew during the call. While FRedrawing is set, FOnDrawn just notes the
// event in FDrawnNow and leaves the lines to the caller, so they are not drawn twice.
bool TyxCanvasLocalizerOld::FRedrawImage() {
    TukShowPortBasis* port = FPort();
    if (port == nullptr) return false;
    FRedrawing = true;
    FDrawnNow = false;
    port->Redraw();
    FRedrawing = false;
    return FDrawnNow;
}

void TyxCanvasLocalizerOld::FOnDrawn(TukShowPortBasis* port) {
    // An answer from a port that no longer belongs to the current localizer is ignored; it must
    // not set off lines meant for another scout.
    if (port == nullptr || port != FPort()) return;
    if (FRedrawing) {
        FDrawnNow = true;
        return;
    }
    // The scout's pixels arrived after it was asked to draw.
    FEmptySaved();
    if (!FLinesPending) return;
    FLinesPending = false;
    FDrawLines();
}

// Lines are part of the bitmap, so a change of style begins with a redrawn scout. If its pixels
// are not here yet, the lines stay pending and FOnDrawn draws them in the style stored now.
void TyxCanvasLocalizerOld::FDrawStyle(int32_t style) {
    FStyle = style;
    if (FRedrawImage()) {
        FLinesPending = false;
        FDrawLines();
    } else if (FPackage != nullptr) {
        FLinesPending = true;
    }
}

void TyxCanvasLocalizerOld::DrawStyle1() { FDrawStyle(1); }
void TyxCanvasLocalizerOld::DrawStyle2() { FDrawStyle(2); }
void TyxCanvasLocalizerOld::DrawStyle3() { FDrawStyle(3); }

// Style 2 dots the first and last slice, style 3 the whole series, and other styles leave just the
// current line. With 20 images style 2 draws 0 and 19.
void TyxCanvasLocalizerOld::FDrawLines() {
    const int32_t count = FPackage != nullptr ? FPackage->GetImageCount() : 0;
    if (count > 0 && (FStyle == 2 || FStyle == 3)) {
        FDotted = true;
        if (FStyle == 2) {
            DrawLine(0, false);
            DrawLine(count - 1, false);
        } else {
            for (int32_t i = 0; i < count; ++i) DrawLine(i, false);
        }
        FDotted = false;
    }
    // The current line goes last and solid, so its backup includes the dotted lines beneath it.
    // Emptying first keeps a stale backup from being pasted over them.
    FEmptySaved();
    DrawCurrentLine();
}

void TyxCanvasLocalizerOld::DrawCurrentLine() {
    if (FPackage == nullptr) return;
    TyxNavigatorManagerBasis* navigator = FPackage->GetNavigator();
    // A missing navigator or a negative index counts as slice 0. The index is kept as the starting
    // point for dragging.
    FCurrentIndex = navigator != nullptr ? std::max(0, navigator->GetCurrentIndex()) : 0;
    DrawLine(FCurrentIndex, true);
}

// Gives the ends in scout pixels at zoom 1; FDrawSegment multiplies them by the zoom. No value
// means that nothing can be drawn: a record is missing, the geometry is unusable or the line
// misses the image.
std::optional<TyxCanvasLocalizerOld::Segment> TyxCanvasLocalizerOld::ComputeSegment(int32_t index) {
    TyxAvailableDicomObjectBasis* slice = FPackage != nullptr ? FPackage->GetImage(index) : nullptr;
    TyxAvailableDicomObjectBasis* localizer = FLocalizer();
    const TeqDICOMFileInfo* sliceRecord = slice != nullptr ? slice->GetFileInfo() : nullptr;
    const TeqDICOMFileInfo* scout = localizer != nullptr ? localizer->GetFileInfo() : nullptr;
    if (sliceRecord == nullptr || scout == nullptr) return std::nullopt;
    // The spacings are divisors below. Written as a negated condition, the test also turns away
    // NaN, for which a plain comparison with <= 0 would be false.
    if (!(scout->RowSpacing > 0.0f && std::isfinite(scout->RowSpacing) && scout->ColumnSpacing > 0.0f &&
          std::isfinite(scout->ColumnSpacing)))
        return std::nullopt;
    if (!Usable(scout->RowCosines) || !Usable(scout->ColumnCosines) || !Finite(scout->ImagePosition) ||
        !Usable(sliceRecord->RowCosines) || !Usable(sliceRecord->ColumnCosines) || !Finite(sliceRecord->ImagePosition))
        return std::nullopt;
    const float z = FZoom();
    if (!(std::isfinite(z) && z > 0.0f)) return std::nullopt;

    uint8_t rowHit = 0, columnHit = 0;
    float rowDistance = 0.0f, columnDistance = 0.0f;
    FCalculator.Compute(sliceRecord->ImagePosition, sliceRecord->RowCosines, sliceRecord->ColumnCosines, rowHit,
                        columnHit, rowDistance, columnDistance);
    // Distances become pixel counts. Neighbouring pixels of a row are one column spacing apart, so
    // the distance along the row is divided by ColumnSpacing: 50 at a spacing of 0.5 gives column
    // 100.
    const float a = rowDistance / scout->ColumnSpacing;
    const float b = columnDistance / scout->RowSpacing;
    // The image size is taken back to zoom 1 to match a and b: 256 pixels shown at zoom 0.5 stand
    // for 512.
    const float W = float(int32_t(float(GetImageWidth()) / z));
    const float H = float(int32_t(float(GetImageHeight()) / z));

    Segment s;
    // No hit on the row direction means a line parallel to the rows, drawn across the full width
    // at height b. The next case is its vertical counterpart at column a.
    if (rowHit == 0) {
        s = {0.0f, b, W, b};
    } else if (columnHit == 0) {
        s = {a, 0.0f, a, H};
    } else {
        // A line that meets both axes at negative values slopes away from the image and cannot
        // enter it.
        if (a < 0.0f && b < 0.0f) return std::nullopt;
        // The line is y = k * x + b and is tested against the top, left, bottom and right edges in
        // turn. With a = 100, b = 50 and W = H = 200, k is -0.5: the top is met at (100, 0) and
        // the left at (0, 50), while the bottom (-300) and the right (-50) fall outside. Those two
        // points are the segment.
        const float k = -b / a;
        const float top = -b / k;
        if (top > 0.0f && top < W) {
            s.x1 = top;
            s.y1 = 0.0f;
        }
        if (b > 0.0f && b < H) {
            if (s.x1 >= 0.0f) {
                s.x2 = 0.0f;
                s.y2 = b;
            } else {
                s.x1 = 0.0f;
                s.y1 = b;
            }
        }
        const float bottom = (H - b) / k;
        if (bottom > 0.0f && bottom < W) {
            if (s.x1 >= 0.0f) {
                s.x2 = bottom;
                s.y2 = H;
            } else {
                s.x1 = bottom;
                s.y1 = H;
            }
        }
        // The right edge comes last, so its crossing goes straight into the second end.
        const float right = W * k + b;
        if (right > 0.0f && right < H) {
            s.x2 = W;
            s.y2 = right;
        }
        // One crossing or none with the edges: no segment.
        if (s.x1 < 0.0f || s.x2 < 0.0f) return std::nullopt;
    }
    for (const float v : {s.x1, s.y1, s.x2, s.y2})
        if (!std::isfinite(v)) return std::nullopt;
    return s;
}

// Pass save as true for the current line, which must be removable, and false for lines that stay
// until the scout is redrawn.
void TyxCanvasLocalizerOld::DrawLine(int32_t index, bool save) {
    if (FBitmap.isNull()) return;
    widgets::WinPainter painter(&FBitmap);
    FDrawSegment(painter, index, save);
    FImage->update();
}

void TyxCanvasLocalizerOld::FDrawSegment(widgets::WinPainter& painter, int32_t index, bool save) {
    // The old line is removed before the new one is computed, so it disappears even when the new
    // slice has no segment.
    if (save) FRestoreBackground();
    const std::optional<Segment> segment = ComputeSegment(index);
    if (!segment) {
        if (save) FEmptySaved();
        return;
    }
    const float z = FZoom();
    const std::optional<int32_t> x1 = TruncToInt(segment->x1 * z), y1 = TruncToInt(segment->y1 * z);
    const std::optional<int32_t> x2 = TruncToInt(segment->x2 * z), y2 = TruncToInt(segment->y2 * z);
    if (!x1 || !y1 || !x2 || !y2) {
        if (save) FEmptySaved();
        return;
    }
    // Has to happen before the pen touches the bitmap, or the backup would contain the line
    // itself.
    if (save) FSaveBackground(*x1, *y1, *x2, *y2);
    painter.SetPenColor(widgets::clWhite);
    painter.SetPenStyle(FDotted ? widgets::PenStyle::Dot : widgets::PenStyle::Solid);
    painter.MoveTo(*x1, *y1);
    painter.LineTo(*x2, *y2);
}

void TyxCanvasLocalizerOld::FRestoreBackground() {
    if (FSavedSource.isEmpty()) return;
    widgets::WinPainter painter(&FBitmap);
    painter.CopyRect(FSavedDestination, FBackup, FSavedSource);
    // One backup is put back once; a second restore without a new save does nothing.
    FEmptySaved();
}

void TyxCanvasLocalizerOld::FSaveBackground(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // In 64 bits: the ends may lie anywhere in the int range.
    int64_t left = std::min(x1, x2), right = int64_t(std::max(x1, x2)) + 1;
    int64_t top = std::min(y1, y2), bottom = int64_t(std::max(y1, y2)) + 1;
    // The right and bottom bounds are exclusive. A narrow box gets a margin of 5 pixels on both
    // sides: a vertical line at x = 100 spans 100 to 101 and is widened to 95 to 106.
    if (right - left < 10) {
        left -= 5;
        right = int64_t(std::max(x1, x2)) + 6;
    }
    if (bottom - top < 10) {
        top -= 5;
        bottom = int64_t(std::max(y1, y2)) + 6;
    }
    // Cut to the bitmap, which holds the scout at its zoom.
    const int64_t width = GetImageWidth(), height = GetImageHeight();
    left = std::clamp<int64_t>(left, 0, width);
    right = std::clamp<int64_t>(right, 0, width);
    top = std::clamp<int64_t>(top, 0, height);
    bottom = std::clamp<int64_t>(bottom, 0, height);
    FEmptySaved();
    // A line wholly outside the bitmap leaves nothing saved, which FRestoreBackground takes as
    // nothing to put back.
    if (right <= left || bottom <= top) return;
    const QRect source(0, 0, int(right - left), int(bottom - top));
    FBackup = FBitmap.copy(int(left), int(top), source.width(), source.height());
    FSavedSource = source;
    FSavedDestination = QRect(int(left), int(top), source.width(), source.height());
}

void TyxCanvasLocalizerOld::FEmptySaved() {
    FSavedSource = QRect();
    FSavedDestination = QRect();
}

// MouseMove compares this value for the first and last slice to learn which way the series runs
// across the scout. The larger coordinate of the two ends is used, so their order in the segment
// does not matter.
std::optional<int32_t> TyxCanvasLocalizerOld::FFarEnd(int32_t index, bool vertical) {
    const std::optional<Segment> s = ComputeSegment(index);
    if (!s) return std::nullopt;
    return TruncToInt(vertical ? std::max(s->y1, s->y2) : std::max(s->x1, s->x2));
}

void TyxCanvasLocalizerOld::MouseDown(int32_t x, int32_t y) {
    FDragging = true;
    FLastX = x;
    FLastY = y;
}

void TyxCanvasLocalizerOld::MouseMove(int32_t x, int32_t y) {
    if (!FDragging || FPackage == nullptr) return;
    // The last point moves on just when the threshold is reached, so slow movements add up. The
    // threshold grows with the zoom.
    const int64_t dx = int64_t(x) - FLastX, dy = int64_t(y) - FLastY;
    const float threshold = float(kDragThreshold) * FZoom();
    int64_t step = 0;
    bool vertical = false;
    if (float(std::llabs(dy)) >= threshold) {
        step = dy;
        vertical = true;
    }
    // Tested second, so sideways movement wins when both pass: with a threshold of 4, dx = 6 and
    // dy = 9 count as horizontal.
    if (float(std::llabs(dx)) >= threshold) {
        step = dx;
        vertical = false;
    }
    if (step == 0) return;
    const int32_t count = FPackage->GetImageCount();
    const std::optional<int32_t> first = FFarEnd(0, vertical), last = FFarEnd(count - 1, vertical);
    // Dragging towards the last slice raises the index by one per step, however far the mouse
    // jumped. If the first line ends at y = 20 and the last at 180, dragging down gives +1 and up
    // gives -1; with the ends swapped the signs swap. A missing segment counts as not further.
    const bool lastFurther = first && last && *last > *first;
    int64_t index = FCurrentIndex;
    index += (step > 0) == lastFurther ? 1 : -1;
    index = std::clamp<int64_t>(index, 0, std::max(0, count - 1));
    // Done before the test for an unchanged index, so that at either end of the series turning
    // back needs one threshold from here, not the whole way dragged beyond.
    FLastX = x;
    FLastY = y;
    if (index == FCurrentIndex) return;
    FCurrentIndex = int32_t(index);
    DrawLine(FCurrentIndex, true);
}

// The slice is reported on release and not during the drag. A click without movement reports the
// current index again.
void TyxCanvasLocalizerOld::MouseUp() {
    const bool dragging = FDragging;
    FDragging = false;
    if (dragging && FPackage != nullptr && FCurrentIndex >= 0) OnSliceSelected(FCurrentIndex);
}

void TyxCanvasLocalizerOld::SelectLocalizer(int32_t index) {
    const int32_t count = GetLocalizerCount();
    // The count is 0 without a package, so this test also protects the use of FPackage below.
    if (count <= 0) return;
    FPackage->SetCurrentLocalizer(std::clamp(index, 0, count - 1));
    OnRefreshMemory();
    // Loading the same package again hands the new scout's plane to the calculator and connects
    // its port.
    LoadPackage(FPackage);
}

int32_t TyxCanvasLocalizerOld::GetLocalizerCount() const {
    return FPackage != nullptr ? FPackage->GetLocalizerCount() : 0;
}

void TyxCanvasLocalizerOld::FCopyDisplayStateToAll() {
    TyxDicomProcessingBasis* geometry = FGeometry();
    if (geometry == nullptr) return;
    // FPackage is set here because the geometry was reached through it. The current scout is
    // skipped as its own source.
    for (int32_t i = 0; i < FPackage->GetLocalizerCount(); ++i) {
        TyxAvailableDicomObjectBasis* other = FPackage->GetLocalizerObject(i);
        TukShowPortBasis* port = other != nullptr ? other->GetShowPort() : nullptr;
        TyxDicomProcessingBasis* target = port != nullptr ? port->GetDicomProcessing() : nullptr;
        if (target != nullptr && target != geometry) target->CopyDisplayState(geometry);
    }
}

void TyxCanvasLocalizerOld::Invert() {
    TyxDicomProcessingBasis* geometry = FGeometry();
    if (geometry == nullptr) return;
    OnInvert(geometry);
    // Copied after OnInvert, so the other scouts receive the state it leaves and not the one
    // before.
    FCopyDisplayStateToAll();
    FDrawStyle(FStyle);
}

void TyxCanvasLocalizerOld::Zoom100() { FSetZoom(1.0f); }

void TyxCanvasLocalizerOld::Zoom50() { FSetZoom(0.5f); }

void TyxCanvasLocalizerOld::FSetZoom(float zoom) {
    TyxDicomProcessingBasis* geometry = FGeometry();
    if (geometry == nullptr) return;
    // The zoom must be set first: the panel's new size is read from the geometry, and the redrawn
    // lines are scaled by it.
    geometry->SetZoom(zoom);
    FCopyDisplayStateToAll();
    FFitToScout();
    FDrawStyle(FStyle);
}

}  // namespace viewer
