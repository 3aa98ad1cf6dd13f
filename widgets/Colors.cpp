#include "widgets/Colors.h"

#include <QWidget>

namespace widgets {

void SetBackgroundColor(QWidget* widget, int color) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, WinColor(color));
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

void SetFontColor(QWidget* widget, int color) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, WinColor(color));
    widget->setPalette(colours);
}

}  // namespace widgets
