/*
 * Fills the screen's cursor table with the canvases' tool cursors, pairing each number with a
 * glyph name and a stock Qt shape that steps in when the glyph is missing.
 */
#include "canvases/CanvasCursors.h"

#include <QCursor>
#include <QPixmap>

#include "platform_qt/Cursors.h"
#include "widgets/Glyphs.h"

namespace viewer::qt {

void RegisterCanvasCursors() {
    // Each canvas constructor calls this, so the flag lets the first call do the work and the
    // others return at once.
    static bool registered = false;
    if (registered) return;
    registered = true;
    struct Entry {
        int32_t number;
        const char* name;
        Qt::CursorShape fallback;
    };
    const Entry entries[] = {
        {kCursorPoint, "H_POINT", Qt::OpenHandCursor},
        {kCursorMove, "H_MOVE", Qt::ClosedHandCursor},
        {kCursorMagnify, "H_MAGNIFY", Qt::CrossCursor},
        {kCursorMeasurement, "H_MEASUREMENT", Qt::CrossCursor},
        {kCursorWindowLevel, "H_WINDOWLEVEL", Qt::SizeAllCursor},
        {kCursorWindowLevelNo, "H_WINDOWLEVELNO", Qt::ForbiddenCursor},
        {kCursorZoom, "H_ZOOM", Qt::SizeVerCursor},
        {kCursorClipboard, "H_CLIPBOARD", Qt::ArrowCursor},
        {kCursorStackNavigator, "H_STACKNAVIGATOR", Qt::SplitVCursor},
    };
    for (const Entry& e : entries) {
        const QPixmap image = widgets::Glyph(e.name);
        // Every cursor's hot spot is its centre.
        platform::SetCursorEntry(e.number, image.isNull() ? QCursor(e.fallback)
                                                          : QCursor(image, image.width() / 2, image.height() / 2));
    }
    // Needs no glyph, so it stays out of the table above.
    platform::SetCursorEntry(kCursorBlank, QCursor(Qt::BlankCursor));
}

}  // namespace viewer::qt
