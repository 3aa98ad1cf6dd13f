/*
 * Puts a filter frame into a frameless window that stays on top, with an Apply and a Clear button.
 * Apply and the frame's key event both end in FbtApplyClick, which passes the frame's container to
 * OnApply. Clear only empties the frame and raises no event, so the owner learns of it at the next
 * Apply.
 */
#include "ui/browser/TFiltersForm.h"

#include <QFrame>
#include <QToolButton>

#include "ui/browser/TeqFilterFrame.h"
#include "widgets/Colors.h"

namespace ui {

// The caller owns the button. The glyph names carry the size 20X50 and must agree with Height and
// Width.
std::unique_ptr<widgets::TezProxyButtonPress> MakePressButton(QWidget* owner, int top, int left, const char* caption) {
    widgets::TeqProxyButtonContainer description;
    description.Owner = owner;
    description.Top = top;
    description.Left = left;
    description.Height = 20;
    description.Width = 50;
    description.Caption = caption;
    description.GlyphFocusOn = "GLYPH_PRESS_FOCUS_ON_20X50";
    description.GlyphFocusOff = "GLYPH_PRESS_FOCUS_OFF_20X50";
    description.GlyphPressed = "GLYPH_PRESS_PRESS_20X50";
    return widgets::CreateProxyButtonPress(&description);
}

TFiltersForm::TFiltersForm(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(360, 372);
    widgets::SetBackgroundColor(this, widgets::clSilver);
    widgets::AddBackground(this, "BACKGROUND_FILTER_FORM", QRect(0, 0, 360, 372));
    FTitle = widgets::AddTitlePanel(this, QRect(20, 20, 320, 20));
    connect(FTitle.close, &QToolButton::clicked, this, &QWidget::close);
    FFilterFrame = new TeqFilterFrame(this);
    FFilterFrame->move(12, FTitle.panel->y() + FTitle.panel->height() + 1);
    FFilterFrame->OnKeyPress.Set<&TFiltersForm::FOnKeyPressFIlterFrame>(this);
    FApply = MakePressButton(this, 342, 10, "Apply");
    FApply->OnClick.Set<&TFiltersForm::FbtApplyClick>(this);
    FClear = MakePressButton(this, 342, 70, "Clear");
    FClear->OnClick.Set<&TFiltersForm::FbtClearClick>(this);
    FFilterFrame->Clear();
}

// The buttons are released while the window they were created on is still intact.
TFiltersForm::~TFiltersForm() {
    FClear.reset();
    FApply.reset();
}

void TFiltersForm::FbtApplyClick(widgets::TukProxyButtonBasis*) { OnApply(FFilterFrame->FGetContainer()); }

void TFiltersForm::FbtClearClick(widgets::TukProxyButtonBasis*) { FFilterFrame->Clear(); }

void TFiltersForm::FOnKeyPressFIlterFrame(char key) {
    // 13 is the carriage return character, so Enter applies the filter.
    if (key == 13) FbtApplyClick(nullptr);
}

// The title panel's close button is not included, so the window can still be closed while
// disabled.
void TFiltersForm::FSetInterfaceEnable(bool enable) {
    FFilterFrame->FSetInterfaceEnable(enable);
    FApply->SetEnabled(enable);
    FClear->SetEnabled(enable);
    FInterfaceEnable = enable;
}

}  // namespace ui
