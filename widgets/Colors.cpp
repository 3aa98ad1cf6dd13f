#include "widgets/Colors.h"

#include <QWidget>

namespace widgets {

void SetBackgroundColor(QWidget* widget, int color) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, WinColor(color));
    // The tool windows set their colours again on every image shown; the same
    // colour would cost a whole palette resolution and change nothing.
    if (widget->autoFillBackground() && colours == widget->palette() &&
        colours.resolveMask() == widget->palette().resolveMask())
        return;
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

void SetFontColor(QWidget* widget, int color) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, WinColor(color));
    widget->setPalette(colours);
}

}  // namespace widgets
