#pragma once
// Saves the pixels of an image that an overlay is about to cover and puts
// them back when the overlay goes. The box saved is the one around the given
// points, grown by half the margin plus one pixel on every side and cut to
// the image. The copy keeps the image's own format, so that a restore gives
// back the very bytes that were there.
#include <QImage>
#include <QPoint>
#include <QRect>

namespace widgets {

class TukSaveBitmap {
public:
    TukSaveBitmap() = default;

    // The image whose pixels are saved and restored; not owned.
    void SetImage(QImage* image) { FImage = image; }
    // The room saved around the points (the widest pen or handle).
    void SetPenWidth(int width) { FMargin = static_cast<uint8_t>(width < 0 ? 0 : width > 255 ? 255 : width); }
    int GetPenWidth() const { return FMargin; }

    void SaveBackground(const QPoint* points, int count);
    // Puts the saved pixels back; nothing when none are saved.
    void RestoreBackground();
    // Forgets the saved pixels, so that the next restore does nothing.
    void Clear() { FSaved = false; }

    // The saved box: left and top included, right and bottom excluded.
    QRect GetBox() const { return QRect(QPoint(FLeft, FTop), QPoint(FRight - 1, FBottom - 1)); }
    // The saved pixels; a null image when none are saved.
    const QImage& GetBitmap() const;

private:
    int FLeft = 0;
    int FTop = 0;
    int FRight = 0;
    int FBottom = 0;
    QImage FBitmap;
    bool FSaved = false;
    uint8_t FMargin = 0;
    QImage* FImage = nullptr;
};

}  // namespace widgets
