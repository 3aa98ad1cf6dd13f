#include "widgets/Glyphs.h"

#include <QFile>
#include <QPixmapCache>
#include <algorithm>

// Linked in from a static library, the resource must be named once.
static void InitGlyphs() { Q_INIT_RESOURCE(glyphs); }

namespace widgets {

QPixmap Glyph(const std::string& name) {
    static const bool initialised = (InitGlyphs(), true);
    (void)initialised;
    // Resource names are capitals, digits and underscores.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        }))
        return QPixmap();
    QString path = ":/glyphs/" + QString::fromStdString(name) + ".png";
    QPixmap glyph;
    if (QPixmapCache::find(path, &glyph)) return glyph;
    if (!QFile::exists(path) || !glyph.load(path, "PNG")) return QPixmap();
    QPixmapCache::insert(path, glyph);
    return glyph;
}

}  // namespace widgets
