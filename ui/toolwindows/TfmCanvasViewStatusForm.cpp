/*
 * Lays out four stacked buttons from a table and binds each to its layout index. Showing the form
 * starts the pointer watch of AutoCloseFrameFrame1, and either a click or the pointer leaving
 * closes the form.
 */
#include "ui/toolwindows/TfmCanvasViewStatusForm.h"

#include <QFrame>
#include <QToolButton>

#include "ui/toolwindows/TAutoCloseFrameFrame.h"
#include "widgets/Glyphs.h"

namespace ui {

TfmCanvasViewStatusForm::TfmCanvasViewStatusForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(" ");
    // Without this, closing the chooser as the last visible window could end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    AutoCloseFrameFrame1 = new TAutoCloseFrameFrame(this);
    pnlLocationPackages = new QFrame(this);
    pnlLocationPackages->setGeometry(0, 0, 35, 129);
    pnlLocationPackages->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    struct Button {
        QToolButton** field;
        int32_t layout;
        const char* hint;
        const char* glyph;
    };
    // The indexes are the values reported to the listener and don't run on: the fourth button
    // reports 7, not 3. The buttons take 2 + 4 * 31 = 126 of the 129 pixels of height.
    const Button buttons[] = {
        {&tbViewSingle, 0, "Single Screen", "GLYPH_VIEW_SINGLE"},
        {&tbViewHorizontal, 1, "Dual Screen Horizontal", "GLYPH_VIEW_HORIZONTAL"},
        {&tbViewVertical, 2, "Dual Screen Vertical", "GLYPH_VIEW_VERTICAL"},
        {&tbViewFour, 7, "Fourplex", "GLYPH_VIEW_FOUR"},
    };
    int top = 2;
    for (const Button& b : buttons) {
        auto* button = new QToolButton(pnlLocationPackages);
        button->setGeometry(2, top, 31, 31);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(b.hint);
        button->setIcon(QIcon(widgets::Glyph(b.glyph)));
        button->setIconSize(QSize(27, 27));
        // The click handler outlives the local table, so it captures a copy of the index.
        const int32_t layout = b.layout;
        connect(button, &QToolButton::clicked, this, [this, layout] { tbViewButtonClick(layout); });
        *b.field = button;
        top += 31;
    }
    setFixedSize(35, 129);
}

void TfmCanvasViewStatusForm::showEvent(QShowEvent* event) {
    AutoCloseFrameFrame1->Start();
    QWidget::showEvent(event);
}

void TfmCanvasViewStatusForm::tbViewButtonClick(int32_t layout) {
    // Closing first hides the form, which also stops the pointer watch, before the listener starts
    // changing the layout.
    close();
    OnChangeLocation(layout);
}

}  // namespace ui
