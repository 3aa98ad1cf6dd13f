/*
 * Builds a button from two objects: a face widget that paints the glyph and receives the events,
 * and a button object that holds the behaviour. The face passes mouse, key and focus events to
 * TukProxyButtonBasis, which turns them into enter, exit, key and click events; a left mouse press
 * is reported as the space key. TezProxyButtonPress handles these events itself, keeps the focused
 * and pressed flags, picks the glyph from them and passes the click on to OnClick. A click handler
 * may delete the button, so the click is the last step wherever it is fired.
 */
#include "widgets/TukProxyButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform_qt/AnsiText.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/Glyphs.h"

namespace widgets {

ProxyButtonFace::ProxyButtonFace(QWidget* parent, TukProxyButtonBasis* button) : QWidget(parent), button_(button) {
    // Tab alone gives focus by itself; for the mouse, FMouseDown sets the focus explicitly.
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(true);
}

void ProxyButtonFace::SetGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    update();
}

void ProxyButtonFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!glyph_.isNull()) painter.drawPixmap(0, 0, glyph_);
}

void ProxyButtonFace::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The handler may delete this face: nothing after it.
    if (button_) button_->FMouseDown(event->button(), event->modifiers());
}

void ProxyButtonFace::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (button_) button_->FMouseUp(event->button(), event->modifiers());
}

namespace {

// The Windows key code of the keys a button answers: space 32, Enter 13.
uint16_t ButtonKey(const QKeyEvent* event) {
    // A held key counts as one press: its repeats give 0 and go to QWidget's own handling.
    if (event->isAutoRepeat()) return 0;
    if (event->key() == Qt::Key_Space) return 32;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return 13;
    return 0;
}

}  // namespace

void ProxyButtonFace::keyPressEvent(QKeyEvent* event) {
    const uint16_t key = ButtonKey(event);
    if (!key || !button_) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The key handler may delete the face or the button. The guarded pointer is tested first,
    // because button_ may not be read from a deleted face; the comparison then makes sure that the
    // face still belongs to the same button.
    QPointer<ProxyButtonFace> self(this);
    TukProxyButtonBasis* button = button_;
    // For Enter the order is key down, click, key up; for the space bar it is key down, key up,
    // click.
    button->FButtonKeyDown(key, event->modifiers());
    // Enter clicks the focused button as it goes down.
    if (key == 13 && self && button_ == button) button->FButtonClick();
}

void ProxyButtonFace::keyReleaseEvent(QKeyEvent* event) {
    const uint16_t key = ButtonKey(event);
    if (!key || !button_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    QPointer<ProxyButtonFace> self(this);
    TukProxyButtonBasis* button = button_;
    button->FButtonKeyUp(key, event->modifiers());
    // The space bar clicks as it comes up.
    if (key == 32 && self && button_ == button) button->FButtonClick();
}

void ProxyButtonFace::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (button_) button_->FButtonEnter();
}

void ProxyButtonFace::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (button_) button_->FButtonExit();
}

TukProxyButtonBasis::TukProxyButtonBasis(QWidget* parent) {
    // The parent widget owns the face as well and may delete it first. FPanel then turns null,
    // which is why the methods below test it; the getters answer 0 in that case.
    FPanel = new widgets::ProxyButtonFace(parent, this);
    FPanel->setGeometry(0, 0, 25, 25);
    FCaption = new QLabel(FPanel);
    FCaption->setFont(widgets::Font("Arial", 8, true));
    widgets::SetFontColor(FCaption, widgets::clWhite);
    FCaption->setAttribute(Qt::WA_TranslucentBackground);
    // Presses on the caption are presses on the button.
    FCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCaption->hide();
    // Shown like any control made on a form, also one already on the screen.
    if (parent) FPanel->show();
}

TukProxyButtonBasis::~TukProxyButtonBasis() {
    if (FPanel) {
        // The face must lose its link before it is deleted, so that no late event reaches a button
        // that is being destroyed.
        FPanel->Forget();
        delete FPanel.data();
    }
}

int TukProxyButtonBasis::GetTop() const { return FPanel ? FPanel->y() : 0; }
void TukProxyButtonBasis::SetTop(int top) {
    if (FPanel) FPanel->move(FPanel->x(), top);
}
int TukProxyButtonBasis::GetLeft() const { return FPanel ? FPanel->x() : 0; }
void TukProxyButtonBasis::SetLeft(int left) {
    if (FPanel) FPanel->move(left, FPanel->y());
}
int TukProxyButtonBasis::GetWidth() const { return FPanel ? FPanel->width() : 0; }
void TukProxyButtonBasis::SetWidth(int width) {
    if (FPanel) FPanel->resize(width, FPanel->height());
}
int TukProxyButtonBasis::GetHeight() const { return FPanel ? FPanel->height() : 0; }
void TukProxyButtonBasis::SetHeight(int height) {
    if (FPanel) FPanel->resize(FPanel->width(), height);
}

void TukProxyButtonBasis::SetColor(int color) {
    if (FPanel) widgets::SetBackgroundColor(FPanel, color);
}

void TukProxyButtonBasis::SetEnabled(bool enabled) {
    if (FPanel) FPanel->setEnabled(enabled);
}

// Tells whether the button itself is shown: it stays true while just the parent is hidden.
bool TukProxyButtonBasis::GetVisible() const { return FPanel && FPanel->isVisibleTo(FPanel->parentWidget()); }

void TukProxyButtonBasis::SetVisible(bool visible) {
    if (FPanel) FPanel->setVisible(visible);
}

void TukProxyButtonBasis::SetCaption(const std::string& caption) {
    if (FCaption) {
        FCaption->setText(platform::FromAnsi(caption));
        // The label must have its new size before Repaint, which centres the caption by that size.
        FCaption->adjustSize();
        FCaption->setVisible(!caption.empty());
    }
    Repaint();
}

void TukProxyButtonBasis::SetFocus() {
    if (FPanel) FPanel->setFocus(Qt::OtherFocusReason);
}

void TukProxyButtonBasis::FButtonEnter() { OnButtonEnter(this); }
void TukProxyButtonBasis::FButtonExit() { OnButtonExit(this); }
void TukProxyButtonBasis::FButtonClick() { OnButtonClick(this); }

void TukProxyButtonBasis::FButtonKeyDown(uint16_t key, Qt::KeyboardModifiers shift) {
    if (key == 32 || key == 13) OnButtonKeyDown(this, key, shift);
}

void TukProxyButtonBasis::FButtonKeyUp(uint16_t key, Qt::KeyboardModifiers shift) {
    if (key == 32 || key == 13) OnButtonKeyUp(this, key, shift);
}

void TukProxyButtonBasis::FMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
    if (button != Qt::LeftButton || !FPanel) return;
    // Focus comes before the key event, so the enter handler runs ahead of the key-down handler.
    FPanel->setFocus(Qt::MouseFocusReason);
    // A window that is not active gives no focus event; the button still
    // counts as entered.
    if (!FPanel->hasFocus()) FButtonEnter();
    // A variable, because the handlers take the key by reference; a value they write into it is
    // not used here.
    uint16_t key = 32;
    OnButtonKeyDown(this, key, shift);
    // The click comes last: its handler may delete this button.
    FButtonClick();
}

void TukProxyButtonBasis::FMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
    // Only the left button pressed the button; only its release lets it go.
    if (button != Qt::LeftButton) return;
    // Reported as the space key coming up. No click follows, as the press has already made it.
    uint16_t key = 32;
    OnButtonKeyUp(this, key, shift);
}

// Ties the basis events to this object's own handlers; users of the button listen to OnClick
// instead.
TezProxyButtonPress::TezProxyButtonPress(QWidget* parent) : TukProxyButtonBasis(parent) {
    OnButtonEnter.Set<&TezProxyButtonPress::FOnEnter>(this);
    OnButtonExit.Set<&TezProxyButtonPress::FOnExit>(this);
    OnButtonClick.Set<&TezProxyButtonPress::FOnClick>(this);
    OnButtonKeyDown.Set<&TezProxyButtonPress::FOnKeyDown>(this);
    OnButtonKeyUp.Set<&TezProxyButtonPress::FOnKeyUp>(this);
    Repaint();
}

// Stores the names without drawing; the new glyphs appear at the next Repaint.
void TezProxyButtonPress::SetGlyphs(const std::string& focusOn, const std::string& focusOff,
                                    const std::string& pressed) {
    FGlyphFocusOn = focusOn;
    FGlyphFocusOff = focusOff;
    FGlyphPressed = pressed;
}

void TezProxyButtonPress::Repaint() {
    if (!FPanel) return;
    if (FCaption) {
        const int top = (FPanel->height() - FCaption->height()) / 2;
        const int left = (FPanel->width() - FCaption->width()) / 2;
        // A caption 14 high on a button 20 high sits at top 3, and at 4 while the button is
        // pressed, so it moves down with the pressed picture.
        FCaption->move(left, top + (FFocused && FPressed ? 1 : 0));
    }
    // Focus decides first: without it the focus-off glyph shows, even if the pressed flag is still
    // set.
    FShownGlyph = !FFocused ? FGlyphFocusOff : !FPressed ? FGlyphFocusOn : FGlyphPressed;
    FPanel->SetGlyph(widgets::Glyph(FShownGlyph));
}

void TezProxyButtonPress::FOnEnter(TukProxyButtonBasis*) {
    FFocused = true;
    Repaint();
}

void TezProxyButtonPress::FOnExit(TukProxyButtonBasis*) {
    FFocused = false;
    Repaint();
}

void TezProxyButtonPress::FOnKeyDown(TukProxyButtonBasis*, uint16_t&, Qt::KeyboardModifiers) {
    FFocused = true;
    FPressed = true;
    Repaint();
}

void TezProxyButtonPress::FOnKeyUp(TukProxyButtonBasis*, uint16_t&, Qt::KeyboardModifiers) {
    FFocused = true;
    FPressed = false;
    Repaint();
}

// The handler may delete this button, so nothing may follow the call.
void TezProxyButtonPress::FOnClick(TukProxyButtonBasis*) { OnClick(this); }

TukProxyButtonPressAdministrator::TukProxyButtonPressAdministrator(QWidget* parent) : TezProxyButtonPress(parent) {
    SetGlyphs("ACTIVEBUTTON", "NONACTIVEBUTTON", "PRESSBUTTON");
    SetWidth(50);
    SetHeight(20);
    SetColor(widgets::clGray);
    // Needed at the end: the glyph names and the size set above do not redraw the button by
    // themselves.
    Repaint();
}

// The description must not be null and is read just during this call. The caller owns the returned
// button, while its face is a child of the description's Owner.
std::unique_ptr<TezProxyButtonPress> CreateProxyButtonPress(const TeqProxyButtonContainer* description) {
    auto button = std::make_unique<TezProxyButtonPress>(description->Owner);
    button->SetGlyphs(description->GlyphFocusOn, description->GlyphFocusOff, description->GlyphPressed);
    button->SetTag(description->Tag);
    button->SetTop(description->Top);
    button->SetLeft(description->Left);
    button->SetHeight(description->Height);
    button->SetWidth(description->Width);
    // Set after the glyphs and the size, because SetCaption repaints: it loads the glyph and
    // centres the caption on the final width and height.
    button->SetCaption(description->Caption);
    button->OnClick = description->OnClick;
    return button;
}

}  // namespace widgets
