#pragma once
// The package display manager: the four viewing slots of the viewer. It
// decides which slot is active (its tools drive the tool windows), which
// slots the screen layout shows, which slots are linked for stepping
// together and which memory manager serves each slot's package, and it
// tells the viewer manager through five closures.
//
// Showing a package: the slot gets an ordinary or MPR canvas manager from
// the canvas adapter, the package, and the show timer; the tools attach once
// the first picture is drawn (OnShowComplete). A press in another busy
// slot's canvas makes that slot active. Closing a slot stops its cine,
// detaches its tools and its package, and only then hands the package out
// through OnDeleteDicomPackage.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventClosure.h"
#include "viewer/slots/uLinkManager.h"
#include "viewer/slots/uShowDPOnCanvasAnalyzer.h"
#include "viewer/slots/uShowDicomPackage.h"

namespace viewer {

class TurOldLocolizerObject;
class TurPylaxonUserInterface;
class TyxDicomPackageBasis;
class TyxDicomProcessingBasis;
class TyxMainMemoryManager;
class TyxScreenCursor;
class TyxSlaveMemoryManager;
class TukInfoInterface;

// The MPR loading cover as the display manager sees it.
class TyxLoadingCover {
public:
    virtual void Hide() = 0;
    virtual void SetCaption(const std::string& caption) = 0;

protected:
    ~TyxLoadingCover() = default;
};

class TeqShowDicomPackageManager {
public:
    // What the manager works with, none owned: the user-interface manager,
    // the main memory manager, the localizer component, the loading cover
    // and the screen cursor (the last three may be null).
    struct Services {
        TurPylaxonUserInterface* Interface = nullptr;
        TyxMainMemoryManager* Memory = nullptr;
        TurOldLocolizerObject* Localizer = nullptr;
        TyxLoadingCover* Loading = nullptr;
        TyxScreenCursor* Cursor = nullptr;
    };

    explicit TeqShowDicomPackageManager(const Services& services);
    // The slave memory managers, the companions, then the four slots.
    ~TeqShowDicomPackageManager();
    TeqShowDicomPackageManager(const TeqShowDicomPackageManager&) = delete;
    TeqShowDicomPackageManager& operator=(const TeqShowDicomPackageManager&) = delete;

    // Binds the tool windows' and the localizer's events and makes the four slots.
    void Initialization();

    // Slot 1..4; other numbers are ignored.
    void ShowDicomPackage(TyxDicomPackageBasis* package, int32_t slot);
    // The package is about to be freed: a slot that shows it lets it go as
    // a closed one does (cine stopped, tools off, package cleared) and is no
    // longer the active one; the other slots' lists, the Link button and the
    // state masks then leave it out.
    void ForgetDicomPackage(TyxDicomPackageBasis* package);
    // False (the load queue works): the hourglass and the active slot's
    // tools off; true: the tools on and the saved cursor back.
    void SetActiveEnabled(bool enabled);
    int32_t GetFirstShownCanvas() const { return FAnalyzer.GetFirstShown(); }
    bool IsAllShownCanvasesBusy() const { return FAnalyzer.IsAllShownBusy(); }
    std::string GetCanvasMask() const { return FAnalyzer.GetStateMask(); }
    // The slot's canvas manager cleared and set to one cell.
    void SetMatrix(int32_t slot);
    void ResetLink();
    void StopCinemator();
    void SuspendCinemator();
    void ResumeCinemator();

    // Null before Initialization or outside 1..4.
    TyxShowDicomPackage* GetSlot(int32_t slot) const;
    TyxShowDicomPackage* GetActive() const { return FActive; }
    int32_t GetLocation() const { return FLocation; }
    bool IsLinked() const { return FSlaves[0] != nullptr || FSlaves[1] != nullptr || FSlaves[2] != nullptr; }
    TyxSlaveMemoryManager* GetSlaveMemoryManager(int32_t i) const { return FSlaves[size_t(i)].get(); }
    const TiwShowDPOnCanvasAnalyzer& GetAnalyzer() const { return FAnalyzer; }
    const TiwNotActiveSDPProcessing& GetNotActiveProcessor() const { return FNotActive; }
    TyxLinkManager& GetLinkManager() { return FLink; }

    // The handlers, public for the window layer's tests as for the windows.
    void FOnChangeLocation(int32_t location);
    void FOnLink(bool on);
    void FOnCloseCanvas(int32_t slot);
    void FOnActivateSlot(int32_t slot);
    void FOnShowComplete(int32_t slot);
    void FOnActivatedShowComplete(int32_t slot);
    void FOnImageChanged();
    void FOnHidePreselect() { OnHidePreselect(); }
    void FOnLoadFileInfo(const std::string& fileName, TukInfoInterface* info, TeqSeriesContainerNode* series) {
        OnLoadFileInfo(fileName, info, series);
    }
    void FOnLocalizerInvert(TyxDicomProcessingBasis* geometry);

    platform::EventClosure<int32_t, const std::string&> OnCanvasStateChanged;  // layout, state mask
    platform::EventClosure<> OnHidePreselect;
    platform::EventClosure<const std::string&, TukInfoInterface*, TeqSeriesContainerNode*> OnLoadFileInfo;
    platform::EventClosure<TyxDicomPackageBasis*> OnDeleteDicomPackage;
    platform::EventClosure<> OnCanvasClosed;

private:
    void FPublish();
    // The slaves free their packages' frames and go; every slot they served
    // gets the main manager back.
    void FEndLink();
    bool FCanLink();
    SlotFrame* FCanvasManager(int32_t slot);
    bool FAnyBusy() const;
    // Cine stopped, package cleared; the tools go off only when the slot is
    // the active one: the tool windows then serve no slot. Another slot's
    // tools stay with it.
    void FDetach(TyxShowDicomPackage& slot);
    // The general window's Localizer: enabled for an ordinary package with scouts.
    void FEnableLocalizer(TyxDicomPackageBasis* package);

    Services FServices;
    int32_t FLocation = 0;
    std::array<std::unique_ptr<TyxShowDicomPackage>, 4> FSlots;
    TyxShowDicomPackage* FActive = nullptr;
    TiwNotActiveSDPProcessing FNotActive;
    TyxLinkManager FLink;
    std::array<std::unique_ptr<TyxSlaveMemoryManager>, 3> FSlaves;
    // The slot each slave serves.
    std::array<TyxShowDicomPackage*, 3> FSlaveSlots{};
    TiwShowDPOnCanvasAnalyzer FAnalyzer;
};

}  // namespace viewer
