/*
 * Gives a tool window its frame, caption bar and two panels, and ties its visibility to a tool bar
 * button and a menu item. A click goes through ToggleHandler to show or close; showEvent and
 * hideEvent then set the button, so it follows the window however that was shown or hidden.
 * Activation goes through event, which reports the tool mode unless it is muted or the window was
 * shown quietly.
 */
#include "ui/toolwindows/TfmToolsBasis.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/shell/TUserInterface.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"
#include "widgets/TitleDrag.h"

namespace ui {

namespace {

// The button is only made a child of the bar; the caller adds it to the layout. Its side is the
// caption height less 4, 15 pixels.
QToolButton* CaptionButton(QWidget* bar, const char* hint, const char* glyph) {
    auto* button = new QToolButton(bar);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(widgets::Glyph(glyph)));
    button->setFixedSize(TfmToolsBasis::kCaptionHeight - 4, TfmToolsBasis::kCaptionHeight - 4);
    return button;
}

}  // namespace

TfmToolsBasis::TfmToolsBasis(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle("ToolsBasis");
    // Only the main form ends the program when it closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes its size from its visible panels, so showing or hiding PanelBottom resizes
    // it without further code.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    pnlClose = new QFrame(this);
    pnlClose->setObjectName("pnlClose");
    pnlClose->setFixedHeight(kCaptionHeight);
    auto* bar = new QHBoxLayout(pnlClose);
    bar->setContentsMargins(3, 0, 2, 0);
    bar->setSpacing(1);
    lbCaption = new QLabel(pnlClose);
    QFont bold = lbCaption->font();
    bold.setBold(true);
    lbCaption->setFont(bold);
    widgets::SetFontColor(lbCaption, widgets::clWhite);
    bar->addWidget(lbCaption, 1);
    sbMinimize = CaptionButton(pnlClose, "Minimize", "GLYPH_TOOL_MINIMIZE");
    sbMaximize = CaptionButton(pnlClose, "Maximize", "GLYPH_TOOL_MAXIMIZE");
    sbClose = CaptionButton(pnlClose, "Close", "GLYPH_TOOL_CLOSE");
    bar->addWidget(sbMinimize);
    bar->addWidget(sbMaximize);
    bar->addWidget(sbClose);
    // Starts in the closed state that SetMaximized keeps up: Maximize shown, Minimize and
    // PanelBottom hidden.
    sbMinimize->hide();
    FDrag = new widgets::TitleDrag(pnlClose, widgets::clNavy);
    layout->addWidget(pnlClose);

    PanelTop = new QWidget(this);
    PanelTop->setObjectName("PanelTop");
    layout->addWidget(PanelTop);
    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName("PanelBottom");
    PanelBottom->hide();
    layout->addWidget(PanelBottom);

    // close() ends in hideEvent, which also releases the tool bar button.
    connect(sbClose, &QToolButton::clicked, this, [this] { close(); });
    connect(sbMaximize, &QToolButton::clicked, this, [this] { SetMaximized(true); });
    connect(sbMinimize, &QToolButton::clicked, this, [this] { SetMaximized(false); });

    move(x(), kTop);
}

void TfmToolsBasis::SetCaption(const QString& text) {
    lbCaption->setText(text);
    // The window system's name for the window: the caption without its margin.
    setWindowTitle(text.trimmed());
}

QToolButton* TfmToolsBasis::NewToolButton(QWidget* parent, const QString& caption, const QString& hint, bool toggle) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setCheckable(toggle);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(28, 26);
    // The layout must be set on the parent before this call; without one the button stays at the
    // parent's origin until the caller places it.
    if (parent->layout()) parent->layout()->addWidget(button);
    return button;
}

// Changes the left edge only; the top set in the constructor stays. With the monitor area at 1920,
// a design left of 838 gives 2758; without a FullScreenForm it counts from 0.
void TfmToolsBasis::MoveToDesignLeft(int designLeft) {
    move((FullScreenForm ? FullScreenForm->GetLeft() : 0) + designLeft, y());
}

// Repeating a call with the same value is harmless. The two caption buttons share one role, so
// just one of them is shown at a time.
void TfmToolsBasis::SetMaximized(bool open) {
    if (!FMaximizeEnabled) return;
    sbMaximize->setVisible(!open);
    sbMinimize->setVisible(open);
    PanelBottom->setVisible(open);
}

void TfmToolsBasis::SetMaximizeEnabled(bool enabled) {
    // Must come before the flag is changed: SetMaximized returns at once when the flag is false,
    // and the second panel would stay open.
    if (!enabled) SetMaximized(false);
    sbMinimize->hide();
    sbMaximize->setVisible(enabled);
    FMaximizeEnabled = enabled;
}

// The window keeps a plain pointer and does not own the button, so pass null before the button is
// destroyed. The button's check mark is not set here; it follows at the next show or hide.
void TfmToolsBasis::SetToolButton(QAbstractButton* button) {
    if (FToolButton) disconnect(FToolButton, &QAbstractButton::clicked, this, nullptr);
    FToolButton = button;
    if (!button) return;
    // One click handler at a time: the window's toggle replaces any other.
    disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    connect(button, &QAbstractButton::clicked, this, [this, button] { ToggleHandler(button); });
}

void TfmToolsBasis::SetMenuItem(QAction* item) {
    if (FMenuItem) disconnect(FMenuItem, &QAction::triggered, this, nullptr);
    FMenuItem = item;
    if (!item) return;
    disconnect(item, &QAction::triggered, nullptr, nullptr);
    connect(item, &QAction::triggered, this, [this, item] { ToggleHandler(item); });
}

void TfmToolsBasis::ToggleHandler(QObject* sender) {
    if (qobject_cast<QAction*>(sender)) {
        show();
    } else if (auto* button = qobject_cast<QAbstractButton*>(sender)) {
        // clicked comes after the button has turned, so down means open. The button has to be
        // checkable: one that is not never reads as checked and would only close the window.
        if (button->isChecked()) show();
        else close();
    } else {
        close();
    }
}

void TfmToolsBasis::ShowWithoutToolMode() {
    if (isVisible()) return;
    // The window system may still activate the window after show returns:
    // that first activation is not reported either (nor one after a second).
    FQuietShow = true;
    // Ends the quiet time when no activation comes, so a later click on the window reports its
    // mode as usual. With this as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(1000, this, [this] { FQuietShow = false; });
    // The attribute is put back after show(), so later ordinary shows activate the window as
    // before.
    const bool quiet = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

bool TfmToolsBasis::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Muting lasts until it is switched off, while the quiet mark covers one activation and is
        // cleared below even when muting had already held back the report. A window without a mode
        // reports -1.
        if (!FActivationMuted && !FQuietShow) OnToolMode(FToolMode);
        FQuietShow = false;
        FSetCaptionColor(widgets::clNavy);
    } else if (event->type() == QEvent::WindowDeactivate) {
        FSetCaptionColor(widgets::clGray);
    }
    return QWidget::event(event);
}

void TfmToolsBasis::FSetCaptionColor(int color) {
    widgets::SetBackgroundColor(pnlClose, color);
    widgets::SetFontColor(lbCaption, widgets::clWhite);
}

void TfmToolsBasis::showEvent(QShowEvent* event) {
    // setChecked does not emit clicked, so ToggleHandler is not entered again.
    if (FToolButton) FToolButton->setChecked(true);
    QWidget::showEvent(event);
}

void TfmToolsBasis::hideEvent(QHideEvent* event) {
    // A window the system minimises is not closed: its button stays down.
    if (FToolButton && !event->spontaneous()) FToolButton->setChecked(false);
    // A quiet show ends with the hide, so its mark cannot swallow the report of the next show.
    FQuietShow = false;
    QWidget::hideEvent(event);
}

}  // namespace ui
