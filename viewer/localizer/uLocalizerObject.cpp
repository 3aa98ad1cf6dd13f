/*
 * Stands between the engine and a localizer window that it owns. Calls go down to the window, and
 * the window's events come up through the FOn relays into this object's own closures. Without a
 * window the calls do nothing and no localizer counts as loaded.
 */
#include "viewer/localizer/uLocalizerObject.h"

#include <utility>

namespace viewer {

TurOldLocolizerObject::TurOldLocolizerObject(std::unique_ptr<LocalizerWindow> window) : FWindow(std::move(window)) {
    if (FWindow != nullptr) {
        FWindow->OnSliceSelected.Set<&TurOldLocolizerObject::FOnSelectImage>(this);
        FWindow->OnInvert.Set<&TurOldLocolizerObject::FOnInvertImage>(this);
        FWindow->OnRefreshMemory.Set<&TurOldLocolizerObject::FOnRefreshMemory>(this);
    }
    // Starts with no listeners; the owner binds these after construction.
    OnSelectImage.Clear();
    OnInvertImage.Clear();
    OnRefreshMemory.Clear();
}

// Unbinds the relays while this object is still whole. FWindow is destroyed only after this body,
// so an event fired during its teardown would otherwise reach a half-destroyed component.
TurOldLocolizerObject::~TurOldLocolizerObject() {
    if (FWindow == nullptr) return;
    FWindow->OnSliceSelected.Clear();
    FWindow->OnInvert.Clear();
    FWindow->OnRefreshMemory.Clear();
}

void TurOldLocolizerObject::SetLocalizerPackage(TyxDicomPackageBasis* package, bool force) {
    if (FWindow != nullptr) FWindow->SetLocalizerPackage(package, force);
}

void TurOldLocolizerObject::SetMemoryManager(TyxMemoryManager* manager) {
    if (FWindow != nullptr) FWindow->SetMemoryManager(manager);
}

void TurOldLocolizerObject::Show() {
    if (FWindow != nullptr) FWindow->Show();
}

void TurOldLocolizerObject::Close() {
    if (FWindow != nullptr) FWindow->Close();
}

void TurOldLocolizerObject::ClearCanvas() {
    if (FWindow != nullptr) FWindow->ClearCanvas();
}

void TurOldLocolizerObject::ForgetDicomPackage(const TyxDicomPackageBasis* package) {
    if (FWindow != nullptr) FWindow->ForgetDicomPackage(package);
}

}  // namespace viewer
