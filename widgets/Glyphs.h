#pragma once
// The program's bitmaps, compiled in from resources/glyphs and found by their
// resource name, as "GLYPH_PRESS_PRESS_20X50".
#include <QPixmap>
#include <string>

namespace widgets {

// The glyph of that name; an empty pixmap for a name the program has none of.
QPixmap Glyph(const std::string& name);

}  // namespace widgets
