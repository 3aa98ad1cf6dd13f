/*
 * Sets the window's fixed size, colour and flags and places it on the given display area.
 */
#include "widgets/TSourceDicomFileUIForm.h"

#include <QColor>
#include <QPalette>

namespace widgets {

TSourceDicomFileUIForm::TSourceDicomFileUIForm(QRect displayArea)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(palette);
    setAutoFillBackground(true);
    // An area 1920 wide starting at x 0 gives (1920 - 532) / 2 = 694.
    move(displayArea.left() + (displayArea.width() - kWidth) / 2, displayArea.top() + kDesignTop);
}

}  // namespace widgets
