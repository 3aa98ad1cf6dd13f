/*
 * Keeps three algorithm editors, one per plane, stacked in the top panel with only the top one on
 * show. A caller hands each editor its plane's record through the three setters. When the top
 * editor applies, its record is copied over the front and side records and only then is the owner
 * told, so a handler finds all three planes already equal.
 */
#include "ui/toolwindows/TfmMPRAlgorithmForm.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "ui/toolwindows/TfrmMPRAlgorithmInitializationFrame.h"
#include "viewer/mpr/uMPRProcessing.h"

namespace ui {

TfmMPRAlgorithmForm::TfmMPRAlgorithmForm(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" MPR View");
    SetMaximizeEnabled(false);
    auto* layout = new QVBoxLayout(PanelTop);
    layout->setContentsMargins(0, 0, 0, 0);
    TopMPRAlgorithmInitializationFrame = new TfrmMPRAlgorithmInitializationFrame(PanelTop);
    SideMPRAlgorithmInitializationFrame = new TfrmMPRAlgorithmInitializationFrame(PanelTop);
    FrontMPRAlgorithmInitializationFrame = new TfrmMPRAlgorithmInitializationFrame(PanelTop);
    layout->addWidget(TopMPRAlgorithmInitializationFrame);
    layout->addWidget(SideMPRAlgorithmInitializationFrame);
    layout->addWidget(FrontMPRAlgorithmInitializationFrame);
    TopMPRAlgorithmInitializationFrame->MPRAlgorithmEnabled->hide();
    // The hidden editors still hold the front and side records, and FOnApplyTop reaches those
    // records through them, so they are needed although they are not seen.
    SideMPRAlgorithmInitializationFrame->hide();
    FrontMPRAlgorithmInitializationFrame->hide();

    TopMPRAlgorithmInitializationFrame->SetTitle(" ");
    FrontMPRAlgorithmInitializationFrame->SetTitle("Front ");
    SideMPRAlgorithmInitializationFrame->SetTitle("Side ");
    using Self = TfmMPRAlgorithmForm;
    TopMPRAlgorithmInitializationFrame->OnApply.Set<&Self::FOnApplyTop>(this);
    FrontMPRAlgorithmInitializationFrame->OnApply.Set<&Self::FOnApplyFront>(this);
    SideMPRAlgorithmInitializationFrame->OnApply.Set<&Self::FOnApplySide>(this);

    PanelTop->setFixedWidth(kWidth);
    MoveToDesignLeft(kDesignLeft);
}

void TfmMPRAlgorithmForm::SetTopAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) {
    TopMPRAlgorithmInitializationFrame->SetAlgorithm(record);
}

void TfmMPRAlgorithmForm::SetFrontAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) {
    FrontMPRAlgorithmInitializationFrame->SetAlgorithm(record);
}

void TfmMPRAlgorithmForm::SetSideAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) {
    SideMPRAlgorithmInitializationFrame->SetAlgorithm(record);
}

// Without a top record nothing is copied, yet the event still fires. An editor that has no record
// is passed over, so one plane may be left unset without stopping the copy to the other. The
// assignment overwrites the whole record, not just the settings that were edited.
void TfmMPRAlgorithmForm::FOnApplyTop() {
    const viewer::TojMPRSingleAlgorithmContainer* top = TopMPRAlgorithmInitializationFrame->GetAlgorithm();
    if (top) {
        for (TfrmMPRAlgorithmInitializationFrame* frame :
             {FrontMPRAlgorithmInitializationFrame, SideMPRAlgorithmInitializationFrame})
            if (viewer::TojMPRSingleAlgorithmContainer* record = frame->GetAlgorithm()) *record = *top;
    }
    OnApplyTopAlgorithm();
}

void TfmMPRAlgorithmForm::showEvent(QShowEvent* event) {
    TfmToolsBasis::showEvent(event);
    // Set again after the base class has handled the show, so that this width is the one that
    // holds.
    PanelTop->setFixedWidth(kWidth);
}

}  // namespace ui
