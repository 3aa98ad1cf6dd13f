/*
 * Builds child widgets for the borderless forms; labels, panel and button belong to their Qt
 * parent, so callers delete none of them.
 */
#include "widgets/FormParts.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "widgets/Glyphs.h"
#include "widgets/TitleDrag.h"

namespace widgets {

QLabel* AddBackground(QWidget* parent, const std::string& glyph, QRect rect) {
    auto* image = new QLabel(parent);
    image->setGeometry(rect);
    image->setPixmap(Glyph(glyph));
    image->setScaledContents(true);
    image->lower();
    return image;
}

TitlePanel AddTitlePanel(QWidget* form, QRect rect) {
    TitlePanel title;
    title.panel = new QFrame(form);
    title.panel->setGeometry(rect);
    title.panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    title.panel->setLineWidth(1);
    title.drag = new TitleDrag(title.panel);
    title.close = new QToolButton(title.panel);
    title.close->setToolTip("Close");
    title.close->setAutoRaise(true);
    title.close->setIcon(Glyph("GLYPH_CLOSE_LIT"));
    // The button is a square inside the one-pixel bevel: a 100 x 20 panel gives side 18 at x 81,
    // one pixel short of the right edge.
    const int side = rect.height() - 2;
    title.close->setGeometry(rect.width() - side - 1, 1, side, side);
    return title;
}

}  // namespace widgets
