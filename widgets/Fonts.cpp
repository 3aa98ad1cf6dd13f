/*
 * Turns the forms' font names and point sizes into Qt fonts with a pixel size of at least 1.
 */
#include "widgets/Fonts.h"

#include <algorithm>
#include <cmath>

namespace widgets {

// 12 points give exactly 16 pixels; 8 points give 10.67, rounded to 11.
int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QFont Font(const std::string& name, int points, bool bold) {
    QString family = QString::fromStdString(name);
    if (name == "Arial" || name == "MS Sans Serif") family = "Liberation Sans";
    QFont font(family);
    font.setPixelSize(std::max(1, PointsToPixels(points)));
    font.setBold(bold);
    return font;
}

}  // namespace widgets
