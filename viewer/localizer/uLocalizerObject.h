#pragma once
// The localizer component: the one way from the engine to the localizer
// window, which shows the scout image of the package in view with the
// current slice's line on it. The component owns the window, forwards six
// operations to it and turns the window's three events into closures of
// its own, each fired only when set.
#include <cstdint>
#include <memory>

#include "platform/EventClosure.h"

namespace viewer {

class TyxDicomPackageBasis;
class TyxDicomProcessingBasis;
class TyxMemoryManager;

class TurOldLocolizerInterface {
public:
    // A package is set and it has at least one scout.
    virtual bool IsLocalizerLoaded() = 0;
    virtual void SetLocalizerPackage(TyxDicomPackageBasis* package, bool force) = 0;
    virtual void SetMemoryManager(TyxMemoryManager* manager) = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual void ClearCanvas() = 0;
    // The package is about to be freed (its slot was closed or given another
    // package): a window that holds it lets go of it and hides, so that
    // nothing reaches it later, not even while the window is hidden. Only
    // the identity is compared.
    virtual void ForgetDicomPackage(const TyxDicomPackageBasis* package) = 0;

protected:
    ~TurOldLocolizerInterface() = default;
};

// The localizer window, as the window layer implements it: the same six
// operations, and three events.
class LocalizerWindow : public TurOldLocolizerInterface {
public:
    virtual ~LocalizerWindow() = default;

    platform::EventClosure<int32_t> OnSliceSelected;            // slice index
    platform::EventClosure<TyxDicomProcessingBasis*> OnInvert;  // the scout's view geometry
    platform::EventClosure<> OnRefreshMemory;
};

class TurOldLocolizerObject : public TurOldLocolizerInterface {
public:
    // Takes the window (made by the window layer at the middle of the screen)
    // and binds its three events to the relays.
    explicit TurOldLocolizerObject(std::unique_ptr<LocalizerWindow> window);
    ~TurOldLocolizerObject();
    TurOldLocolizerObject(const TurOldLocolizerObject&) = delete;
    TurOldLocolizerObject& operator=(const TurOldLocolizerObject&) = delete;

    bool IsLocalizerLoaded() override { return FWindow != nullptr && FWindow->IsLocalizerLoaded(); }
    void SetLocalizerPackage(TyxDicomPackageBasis* package, bool force) override;
    void SetMemoryManager(TyxMemoryManager* manager) override;
    void Show() override;
    void Close() override;
    void ClearCanvas() override;
    void ForgetDicomPackage(const TyxDicomPackageBasis* package) override;

    platform::EventClosure<int32_t> OnSelectImage;
    platform::EventClosure<TyxDicomProcessingBasis*> OnInvertImage;
    platform::EventClosure<> OnRefreshMemory;

    void FOnSelectImage(int32_t index) { OnSelectImage(index); }
    void FOnInvertImage(TyxDicomProcessingBasis* geometry) { OnInvertImage(geometry); }
    void FOnRefreshMemory() { OnRefreshMemory(); }

private:
    std::unique_ptr<LocalizerWindow> FWindow;
};

}  // namespace viewer
