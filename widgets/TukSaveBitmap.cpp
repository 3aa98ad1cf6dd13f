/*
 * Copies the image pixels around a set of points into a private bitmap and writes them back on
 * demand. The image and the margin have to be set before SaveBackground. RestoreBackground keeps
 * the copy, so it can be repeated until Clear or a new save.
 */
#include "widgets/TukSaveBitmap.h"

#include <algorithm>

#include "widgets/WinPainter.h"

namespace widgets {

void TukSaveBitmap::SaveBackground(const QPoint* points, int count) {
    FLeft = FTop = 100000;
    FRight = FBottom = 0;
    for (int i = 0; i < count; ++i) {
        FLeft = std::min(FLeft, points[i].x());
        FTop = std::min(FTop, points[i].y());
        FRight = std::max(FRight, points[i].x());
        FBottom = std::max(FBottom, points[i].y());
    }
    // One point at x = 10 with margin 4 gives m = 3 and the box 7..13, right edge excluded.
    const int m = FMargin / 2 + 1;
    FLeft = std::max(0, FLeft - m);
    FTop = std::max(0, FTop - m);
    FRight += m;
    FBottom += m;
    if (FImage) {
        FRight = std::min(FRight, FImage->width());
        FBottom = std::min(FBottom, FImage->height());
    }
    // With no points, or points wholly right of or below the image, left passes right; pulling it
    // back makes an empty box, which is not saved.
    if (FRight < FLeft) FLeft = FRight;
    if (FBottom < FTop) FTop = FBottom;
    FSaved = false;
    if (!FImage || FImage->isNull() || FRight == FLeft || FBottom == FTop) return;
    // Figures are saved again at every redraw: a box of the same size reuses its pixels.
    const QSize size(FRight - FLeft, FBottom - FTop);
    if (FBitmap.size() != size || FBitmap.format() != FImage->format()) FBitmap = QImage(size, FImage->format());
    // Pixels are copied as bare indices, so the copy needs the image's table to mean the same
    // colours.
    if (FImage->format() == QImage::Format_Indexed8) FBitmap.setColorTable(FImage->colorTable());
    widgets::WinPainter(&FBitmap).CopyRect(QRect(0, 0, FBitmap.width(), FBitmap.height()), *FImage,
                                           QRect(FLeft, FTop, FBitmap.width(), FBitmap.height()));
    FSaved = true;
}

const QImage& TukSaveBitmap::GetBitmap() const {
    static const QImage none;
    return FSaved ? FBitmap : none;
}

void TukSaveBitmap::RestoreBackground() {
    if (!FSaved || !FImage || FBitmap.isNull() || FBitmap.width() == 0 || FBitmap.height() == 0) return;
    widgets::WinPainter(FImage).CopyRect(QRect(FLeft, FTop, FBitmap.width(), FBitmap.height()), FBitmap,
                                         QRect(0, 0, FBitmap.width(), FBitmap.height()));
}

}  // namespace widgets
