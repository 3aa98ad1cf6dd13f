#pragma once
// Fonts named as the forms name them. "Arial" and "MS Sans Serif" are drawn
// with Liberation Sans (same widths as Arial); sizes are given in points and
// become pixel sizes at 96 dots per inch, as on the workstations the layout
// was made for, whatever the screen Qt reports.
#include <QFont>
#include <string>

namespace widgets {

// round(points x 96 / 72)
int PointsToPixels(int points);

QFont Font(const std::string& name, int points, bool bold = false);

}  // namespace widgets
