/*
 * Carries the image pop-up menu's rotation, inversion and lung CAD mark events to the adapter's
 * own closures, and passes the engine's states back to the menu's items. Menu events get through
 * once Connect has bound them.
 */
#include "ui/uToolAdapterStandIns.h"

#include "ui/TMagnifierImage.h"
#include "ui/TppmFrame.h"

namespace ui {

// The menu's closures are bound to this object, so it must stay alive while the menu can fire.
void TurImageProcessingManager::Connect() {
    using Self = TurImageProcessingManager;
    FPopup.OnRotate.Set<&Self::FRotate>(this);
    FPopup.OnInvert.Set<&Self::FOnInvert>(this);
    FPopup.OnOkmera.Set<&Self::FOnOkmera>(this);
}

void TurImageProcessingManager::FRotate(int32_t code) {
    switch (code) {
        case 1: OnRotate180(); break;
        case 2: OnRotateLeft90(); break;
        case 3: OnRotateRight90(); break;
        case 4: OnFlipVertical(); break;
        case 5: OnFlipHorizontal(); break;
        case 6: OnResetRotation(); break;
        default: break;
    }
}

void TurImageProcessingManager::SetInvert(bool on) { FPopup.SetInvertChecked(on); }
void TurImageProcessingManager::SetRotate90Enabled(bool enabled) { FPopup.SetRotate90Enabled(enabled); }
void TurImageProcessingManager::SetOkmera(bool on) { FPopup.SetOkmeraChecked(on); }
void TurImageProcessingManager::SetOkmeraEnabled(bool enabled) { FPopup.SetOkmeraEnabled(enabled); }

// The conversion to the base pointer needs the complete TMagnifierImage type; a null image comes
// out as null.
viewer::TyxMagnifierView* TurMagnifierManager::GetMagnifierImage() { return FImage; }

}  // namespace ui
