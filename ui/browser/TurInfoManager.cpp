/*
 * Passes the viewer's calls on to the information and MPR algorithm windows and, once Connect has
 * run, the windows' events back to the viewer.
 */
#include "ui/browser/TurInfoManager.h"

#include "ui/browser/TfmInfo.h"
#include "ui/toolwindows/TfmMPRAlgorithmForm.h"

namespace ui {

void TurInfoManager::Connect() { FWindow.OnShowInfo.Set<&TurInfoManager::FOnShowInfo>(this); }

bool TurInfoManager::IsVisible() { return FWindow.isVisible(); }

void TurInfoManager::ShowDicomFileInfo(viewer::TurDicomFileObjectInfo* listing) { FWindow.ShowDicomFileInfo(listing); }

// The constructor only keeps the window reference, so Apply events do not reach this adapter
// before this call. The window then calls into this object, which must live as long as those
// events can come.
void TojMPRProcessingManager::Connect() {
    using Self = TojMPRProcessingManager;
    FWindow.OnApplyTopAlgorithm.Set<&Self::FOnApplyTopAlgorithm>(this);
    FWindow.OnApplyFrontAlgorithm.Set<&Self::FOnApplyFrontAlgorithm>(this);
    FWindow.OnApplySideAlgorithm.Set<&Self::FOnApplySideAlgorithm>(this);
}

void TojMPRProcessingManager::SetTopAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) {
    FWindow.SetTopAlgorithm(record);
}

void TojMPRProcessingManager::SetFrontAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) {
    FWindow.SetFrontAlgorithm(record);
}

void TojMPRProcessingManager::SetSideAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) {
    FWindow.SetSideAlgorithm(record);
}

}  // namespace ui
