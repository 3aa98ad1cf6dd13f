/*
 * Builds an empty slot panel whose Close button hands the slot number to the closure given to
 * SetOnClose and whose right click opens a borrowed menu.
 */
#include "ui/TCanvasManagerStandIn.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace ui {

TCanvasManagerStandIn::TCanvasManagerStandIn(QWidget* host, int32_t kind, int32_t slot)
    : QFrame(host), FKind(kind), FSlot(slot) {
    widgets::SetBackgroundColor(this, widgets::clBlack);
    auto* caption = new QFrame(this);
    // Far wider than the panel, which clips its children, so the caption needs no resizing.
    caption->setGeometry(0, 0, 4000, 21);
    widgets::SetBackgroundColor(caption, widgets::clGray);
    FClose = new QToolButton(this);
    FClose->setAutoRaise(true);
    FClose->setToolTip(" Close ");
    FClose->setIcon(QIcon(widgets::Glyph("GLYPH_CLOSE_LIT")));
    FClose->setFixedSize(17, 17);
    // FOnClose is read at the click, so SetOnClose may follow construction.
    connect(FClose, &QToolButton::clicked, this, [this] { FOnClose(FSlot); });
    hide();
}

void TCanvasManagerStandIn::SetBounds(const QRect& bounds) { setGeometry(bounds); }

void TCanvasManagerStandIn::resizeEvent(QResizeEvent* event) {
    // A panel 500 wide puts the 17-pixel button at 480.
    FClose->move(width() - FClose->width() - 3, 2);
    QFrame::resizeEvent(event);
}

void TCanvasManagerStandIn::contextMenuEvent(QContextMenuEvent* event) {
    if (FPopupMenu) FPopupMenu->popup(event->globalPos());
}

}  // namespace ui
