#pragma once
// The canvas host's magnifier image (imMagnfierImage): the small square that
// floats over a canvas while the magnifier is held on it and shows the bits
// the engine's magnifier renders.
#include <QImage>
#include <QWidget>

#include "viewer/pixels/uMagnifier.h"

namespace ui {

class TMagnifierImage : public QWidget, public viewer::TyxMagnifierView {
    Q_OBJECT

public:
    explicit TMagnifierImage(QWidget* host);

    // Moves into the canvas's parent, in front of the canvas; a canvas that
    // is not on screen leaves the image where it is.
    void ShowOver(viewer::TyxMagnifierCanvas* canvas) override;
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void SetVisible(bool visible) override { setVisible(visible); }
    // Bottom-up rows: 3 bytes blue, green, red, or 1 byte grey.
    void Draw(const uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel) override;

    const QImage& Image() const { return FImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FImage;
};

}  // namespace ui
