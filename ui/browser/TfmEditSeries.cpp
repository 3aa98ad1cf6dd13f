/*
 * Builds the fixed-size edit form and ends it with a result code: Apply collects the edit frame's
 * values and gives 1, Cancel gives 2 and collects nothing.
 */
#include "ui/browser/TfmEditSeries.h"

#include <QFrame>

#include "ui/browser/TFiltersForm.h"
#include "ui/browser/TeqEditFrame.h"

namespace ui {

TfmEditSeries::TfmEditSeries(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setFixedSize(358, 277);
    widgets::AddBackground(this, "BACKGROUND_EDIT_FORM", QRect(0, 0, 358, 277));
    FTitle = widgets::AddTitlePanel(this, QRect(20, 20, 320, 20));
    FEditFrame = new TeqEditFrame(this);
    FEditFrame->move(12, FTitle.panel->y() + FTitle.panel->height() + 1);
    FApply = MakePressButton(this, 252, 15, "Apply");
    FApply->OnClick.Set<&TfmEditSeries::FbtApplyClick>(this);
    FCancel = MakePressButton(this, 252, 75, "Cancel");
    FCancel->OnClick.Set<&TfmEditSeries::FbtCancelClick>(this);
}

TfmEditSeries::~TfmEditSeries() {
    FCancel.reset();
    FApply.reset();
}

void TfmEditSeries::FbtApplyClick(widgets::TukProxyButtonBasis*) {
    // Both steps come before done(), since the caller may read the container as soon as the form
    // has closed with result 1.
    FEditFrame->UpdateComboBox();
    FEditFrame->FillEditContainer();
    done(1);
}

void TfmEditSeries::FbtCancelClick(widgets::TukProxyButtonBasis*) { done(2); }

}  // namespace ui
