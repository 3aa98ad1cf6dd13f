/*
 * Shows the magnifier's rendered bits as a child widget that ignores the mouse, so events pass to
 * what lies beneath. ShowOver picks the parent and stacking order, SetBounds the place, and Draw
 * keeps a converted copy that paintEvent stretches over the widget.
 */
#include "ui/canvashost/TMagnifierImage.h"

#include <QPainter>
#include <algorithm>

#include "canvases/TeqCanvasBasis.h"

namespace ui {

TMagnifierImage::TMagnifierImage(QWidget* host) : QWidget(host) {
    setObjectName("imMagnfierImage");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TMagnifierImage::ShowOver(viewer::TyxMagnifierCanvas* canvas) {
    auto* cell = dynamic_cast<viewer::qt::TeqCanvasBasis*>(canvas);
    QWidget* panel = cell ? cell->GetPanel() : nullptr;
    if (!panel || !panel->parentWidget()) return;
    // Qt hides a widget when its parent changes, so SetVisible(true) has to follow.
    if (parentWidget() != panel->parentWidget()) setParent(panel->parentWidget());
    raise();
}

void TMagnifierImage::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

void TMagnifierImage::Draw(const uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel) {
    if (!bits || width <= 0 || height <= 0 || (bytesPerPixel != 1 && bytesPerPixel != 3)) return;
    FImage = QImage(width, height, QImage::Format_RGB32);
    const int64_t stride = int64_t(width) * bytesPerPixel;
    for (int32_t y = 0; y < height; ++y) {
        // Rows are packed without padding and flipped here: with height 4, output row 0 reads
        // source row 3.
        const uint8_t* row = bits + (int64_t(height) - 1 - y) * stride;
        auto* out = reinterpret_cast<QRgb*>(FImage.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            out[x] = bytesPerPixel == 3 ? qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]) : qRgb(row[x], row[x], row[x]);
        }
    }
    update();
}

void TMagnifierImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FImage.isNull()) painter.drawImage(rect(), FImage);
}

}  // namespace ui
