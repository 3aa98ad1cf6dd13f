/*
 * Copies Qt's current screen list into plain rectangles, afresh on each call and in Qt's order.
 */
#include "platform_qt/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

std::vector<ScreenRect> Monitors() {
    std::vector<ScreenRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        QRect r = screen->geometry();
        monitors.push_back({r.left(), r.top(), r.width(), r.height()});
    }
    return monitors;
}

}  // namespace platform
