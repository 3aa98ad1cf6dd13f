/*
 * Builds a frameless window of fixed size that is dragged by its own caption, and reports when it
 * is activated, closed or put away. Mouse events on the caption are taken by eventFilter and
 * passed to the three pnlClose methods, which share the drag flag and the last cursor position.
 * Activation changes arrive in changeEvent, which colours the caption and reports the tool number.
 */
#include "ui/toolwindows/TfmToolsBasisLocalizer.h"

#include <QEvent>
#include <QMouseEvent>

#include "platform_qt/CursorPos.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/Glyphs.h"

namespace ui {

namespace {

QToolButton* TitleButton(QWidget* parent, const char* hint, const char* glyph) {
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIcon(widgets::Glyph(glyph));
    // Only the top and the size are final here; the constructor moves each button to its place
    // from the right.
    button->setGeometry(0, 2, 15, 15);
    return button;
}

}  // namespace

TfmToolsBasisLocalizer::TfmToolsBasisLocalizer(int left, int top)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The height is the 22 pixels of the caption plus the 34 of Panel1 below it.
    setGeometry(left, top, 280, 56);
    pnlClose = new QLabel(this);
    pnlClose->setGeometry(0, 0, 280, 22);
    widgets::SetBackgroundColor(pnlClose, widgets::clBlack);
    widgets::SetFontColor(pnlClose, widgets::clWhite);
    pnlClose->setFont(widgets::Font("Arial", 8, true));
    pnlClose->installEventFilter(this);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 22, 280, 34);
    sbClose = TitleButton(pnlClose, "Close", "GLYPH_CLOSE_LIT");
    sbUp = TitleButton(pnlClose, "Minimize", "LOCALIZER_SHUT");
    sbMinimize = TitleButton(pnlClose, "Minimize", "LOCALIZER_SHUT");
    sbMaximize = TitleButton(pnlClose, "Maximize", "LOCALIZER_OPEN");
    sbUp->hide();
    sbMinimize->hide();
    // Placed from the right edge with gaps of 2: Close at 280 - 15 - 2 = 263, Maximize at 246 and
    // sbUp at 229. sbMinimize shares the place of sbMaximize, so only one of the two should be
    // shown at a time.
    sbClose->move(280 - sbClose->width() - 2, sbClose->y());
    sbMaximize->move(sbClose->x() - sbMaximize->width() - 2, sbMaximize->y());
    sbMinimize->move(sbMaximize->pos());
    sbUp->move(sbMaximize->x() - sbUp->width() - 2, sbUp->y());
    connect(sbClose, &QToolButton::clicked, this, [this] { sbCloseClick(); });
    connect(sbUp, &QToolButton::clicked, this, [this] { sbUpClick(); });
}

void TfmToolsBasisLocalizer::pnlCloseMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    FDragging = 1;
    FLastCursor = platform::CursorPos();
}

void TfmToolsBasisLocalizer::pnlCloseMouseMove() {
    if (FDragging == 0) return;
    const QPoint cursor = platform::CursorPos();
    // Moves by the cursor's step since the last event: from (500, 300) to (510, 295) shifts the
    // window by 10 and -5. The cursor is read from the platform rather than the event, whose local
    // position would shift as the caption moves with the window.
    move(pos() + (cursor - FLastCursor));
    FLastCursor = cursor;
}

// A release of whichever mouse button ends the drag.
void TfmToolsBasisLocalizer::pnlCloseMouseUp() { FDragging = 0; }

void TfmToolsBasisLocalizer::FormActivate() {
    widgets::SetBackgroundColor(pnlClose, widgets::clNavy);
    widgets::SetFontColor(pnlClose, widgets::clWhite);
    OnActivate(FToolNumber);
}

void TfmToolsBasisLocalizer::FormDeactivate() { widgets::SetBackgroundColor(pnlClose, widgets::clGray); }

void TfmToolsBasisLocalizer::sbCloseClick() {
    // The listener is told first, while the window is still open.
    OnClose();
    close();
}

void TfmToolsBasisLocalizer::sbUpClick() {
    OnUp();
    // Hidden rather than closed, so no close event is sent.
    hide();
}

bool TfmToolsBasisLocalizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlClose) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                pnlCloseMouseDown(static_cast<QMouseEvent*>(event)->button());
                // The caption's mouse events stop here, even a press that starts no drag. The
                // title buttons are widgets of their own without this filter, so their clicks get
                // through.
                return true;
            case QEvent::MouseMove:
                pnlCloseMouseMove();
                return true;
            case QEvent::MouseButtonRelease:
                pnlCloseMouseUp();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfmToolsBasisLocalizer::changeEvent(QEvent* event) {
    // The event tells only that activation changed, not which way, so isActiveWindow decides.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QWidget::changeEvent(event);
}

}  // namespace ui
