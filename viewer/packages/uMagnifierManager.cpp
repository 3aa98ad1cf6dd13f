/*
 * Gates mouse events with FHeld and passes them to a renderer; the base class leaves FRenderer
 * null, so each derived constructor fills it before any event arrives.
 */
#include "viewer/packages/uMagnifierManager.h"

#include "viewer/packages/uAvailableDicomObject.h"

namespace viewer {

void TyxMagnifierManagerBasis::MouseDown(int32_t x, int32_t y) {
    TyxAvailableDicomObjectBasis* image = FCurrentImage();
    TukShowPortBasis* port = image != nullptr ? image->GetShowPort() : nullptr;
    // Returns before FHeld is set, so a press with no image does not itself let later moves
    // through.
    if (port == nullptr) return;
    FHeld = true;
    FRenderer->Start(port->GetPixelsBuffer(), port->GetCanvas(), x, y);
}

void TyxMagnifierManagerBasis::MouseMove(int32_t x, int32_t y) {
    if (FHeld) FRenderer->Move(x, y);
}

void TyxMagnifierManagerBasis::MouseUp() {
    FHeld = false;
    // Not conditional on FHeld: Hide is called even when no press came before.
    FRenderer->Hide();
}

TyxMagnifierManagerUsual::TyxMagnifierManagerUsual(TyxDicomPackageBasis* package, TyxMagnifierView* magnifierImage)
    : TyxMagnifierManagerBasis(package) {
    FRenderer = std::make_unique<TyxMagnifier>(magnifierImage);
}

TyxMagnifierManagerMPR::TyxMagnifierManagerMPR(TyxDicomPackageBasis* package, TyxMagnifierView* magnifierImage)
    : TyxMagnifierManagerBasis(package) {
    FRenderer = std::make_unique<TyxMagnifierMPR>(magnifierImage);
}

}  // namespace viewer
