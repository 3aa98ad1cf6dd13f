#pragma once
// The magnifier state of a package: its renderer (the magnifier of ordinary
// images or that of MPR planes, which stretches rows by the plane's aspect)
// and the mouse events that start, move and hide it over the current image.
// Never synchronised.
#include <cstdint>
#include <memory>

#include "viewer/pixels/uMagnifier.h"
#include "viewer/packages/uToolsManager.h"

namespace viewer {

class TyxMagnifierManagerBasis : public TyxToolsManagerBasis {
public:
    using TyxToolsManagerBasis::TyxToolsManagerBasis;

    void ApplyToAll() override {}
    void Reset() override {}

    bool GetOptimization() const { return FRenderer->GetOptimization(); }
    void SetOptimization(bool on) { FRenderer->SetOptimization(on); }
    int32_t GetSize() const { return FRenderer->GetSize(); }
    void SetSize(int32_t size) { FRenderer->SetSize(size); }
    float GetMagnification() const { return FRenderer->GetMagnification(); }
    void SetMagnification(float magnification) { FRenderer->SetMagnification(magnification); }

    // Starts the renderer over the current image's pixels and the canvas
    // that shows it; nothing without a current image.
    void MouseDown(int32_t x, int32_t y);
    // Follows the pointer while the button is held.
    virtual void MouseMove(int32_t x, int32_t y);
    // Hides the renderer; later moves go nowhere until the next MouseDown.
    // The package calls it before it deletes the images the renderer reads.
    void MouseUp();

    TyxMagnifier* GetRenderer() { return FRenderer.get(); }

protected:
    std::unique_ptr<TyxMagnifier> FRenderer;
    bool FHeld = false;
};

class TyxMagnifierManagerUsual : public TyxMagnifierManagerBasis {
public:
    // magnifierImage: the view the renderer draws into (may be null).
    TyxMagnifierManagerUsual(TyxDicomPackageBasis* package, TyxMagnifierView* magnifierImage);
};

class TyxMagnifierManagerMPR : public TyxMagnifierManagerBasis {
public:
    TyxMagnifierManagerMPR(TyxDicomPackageBasis* package, TyxMagnifierView* magnifierImage);
};

}  // namespace viewer
