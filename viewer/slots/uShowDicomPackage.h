#pragma once
// A shown package: a DICOM package on one of the four viewing slots. It
// owns the slot's ten tool interfaces and its caption composer, lays the
// package's visible page out on the slot's canvas manager, keeps the slot's
// captions current and takes part in activation: the active slot's tool
// interfaces hold the tool windows, and it binds the general window's
// commands (synchronise, reset, localizer, save to file, save to clipboard).
//
// Showing: SetCanvasManager, SetDicomPackage, StartShow; 20 ms later (for an
// MPR package 20 ms after its slab is in memory) OnShowComplete fires, and
// the owner activates the slot and calls RefreshCaptions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "viewer/slots/uInfoCaption.h"
#include "viewer/slots/uNavigatorInterface.h"
#include "viewer/slots/uToolsInterface.h"

namespace viewer {

class TurOldLocolizerObject;
class TyxDicomPackageBasis;
class TyxLinkManager;
class TyxMemoryManager;
class TukShowPortBasis;

class TyxShowDicomPackage {
public:
    static constexpr int32_t kShowInterval = 20;

    explicit TyxShowDicomPackage(int32_t slot);
    ~TyxShowDicomPackage();
    TyxShowDicomPackage(const TyxShowDicomPackage&) = delete;
    TyxShowDicomPackage& operator=(const TyxShowDicomPackage&) = delete;

    void SetUserInterfaceManager(TurPylaxonUserInterface* manager);
    void SetMemoryManager(TyxMemoryManager* manager) { FMemoryManager = manager; }
    // The localizer component of the run (not owned; may be null).
    void SetLocalizer(TurOldLocolizerObject* localizer);
    // The screen that the window/level drag is measured against.
    void SetScreenSize(int32_t width, int32_t height) { FWindowLevel.SetScreenSize(width, height); }
    // The screen cursor hidden while a measurement is drawn (not owned; may be null).
    void SetScreenCursor(TyxScreenCursor* cursor) { FMeasurement.SetScreenCursor(cursor); }
    void SetLinkManager(TyxLinkManager* link) { FNavigator.SetLinkManager(link); }
    void SetLinked(bool linked) { FNavigator.SetLinked(linked); }
    void SetCanvasManager(SlotFrame* canvas);
    // Another package or none first stops the cine and clears every
    // interface's state, so nothing reaches the package given before.
    void SetDicomPackage(TyxDicomPackageBasis* package);
    void StartShow();
    // The page into its cells with their captions, then the repaint.
    void RefreshCaptions();
    void ShowPage();
    void Repaint();
    void Refresh() { Repaint(); }
    void SetActive(bool active);
    void SetCanvasActive(bool active);
    void UpdateInterfaces();
    void StopCinemator() { FCinemator.Stop(); }
    void SuspendCinemator() { FCinemator.Suspend(); }
    void ResumeCinemator() { FCinemator.Resume(); }

    TyxDicomPackageBasis* GetDicomPackage() { return FPackage; }
    int32_t GetSlotNumber() const { return FSlot; }
    std::string GetCaption() const { return FCaption.GetText(); }
    bool IsShowing() const { return FShowing != 0; }
    TyxNavigatorInterface& GetNavigatorInterface() { return FNavigator; }
    TyxCinematorInterface& GetCinematorInterface() { return FCinemator; }
    TukInfoInterface& GetInfoInterface() { return FInfo; }

    // Repaint handler of the tool interfaces: all, or the current image only.
    void OnToolChanged(bool all);

    platform::EventClosure<int32_t> OnActivate;  // slot number
    platform::EventClosure<int32_t> OnShowComplete;  // the slot number
    platform::EventClosure<> OnHidePreselect;
    platform::EventClosure<> OnImageChanged;
    // (path, information interface, series node): the listing of a file is wanted.
    platform::EventClosure<const std::string&, TukInfoInterface*, TeqSeriesContainerNode*> OnLoadFileInfo;

private:
    void FOnVisibleRangeChanged();
    void FOnImageChanged(int32_t index);
    void FOnLoadFileInfo(TukInfoInterface* info);
    void FOnCineStarted() { OnHidePreselect(); }
    void FOnCineStopped() { UpdateInterfaces(); }
    void FOnCanvasActivate() { OnActivate(FSlot); }
    void FOnTimer();
    void FOnSlabMoved();
    void FOnSlabLoaded() { FTimer.SetEnabled(true); }
    void FOnSynchronize(bool on);
    void FOnReset();
    void FOnShowLocalizer();
    void FOnSaveToFile(const std::string& fileName);
    void FOnSaveToClipboard() {}

    // The captions of the current image to the canvas manager.
    void FSetCaptions();
    TukShowPortBasis* FCurrentPort();
    bool FIsMPR() const;
    void FClearStates();
    // The ports of the page last laid out that are not on first .. last
    // any more give their cells back: a port draws only while it owns its
    // cell, so a frame that arrives for an image off the page is kept by
    // its port and drawn by nobody. (-1, -1): every port of the page.
    void FReleasePage(int32_t first, int32_t last);

    platform::Timer FTimer;
    TukInfoCaption FCaption;
    SlotFrame* FCanvas = nullptr;
    TurPylaxonUserInterface* FInterfaceManager = nullptr;
    TyxDicomPackageBasis* FPackage = nullptr;
    TyxMemoryManager* FMemoryManager = nullptr;
    TurOldLocolizerObject* FLocalizer = nullptr;
    TyxMatrixInterface FMatrix;
    TyxNavigatorInterface FNavigator{this};
    TyxZoomInterface FZoom;
    TyxImageProcessingInterface FImageProcessing;
    TyxCinematorInterface FCinemator;
    TyxWindowLevelInterface FWindowLevel;
    TyxMeasurementInterface FMeasurement;
    TyxMagnifierInterface FMagnifier;
    TyxMPRInterface FMPR;
    TukInfoInterface FInfo;
    // The navigator, matrix, magnifier, zoom, information, image processing,
    // window/level, measurement and MPR interfaces, in this order.
    std::vector<TukToolsInterface*> FTools;
    int32_t FSlot;
    uint8_t FShowing = 0;
    // The slab moved since the show timer last fired: the planes are drawn again when it fires.
    bool FSlabMoved = false;
    // The images of the package whose ports hold the slot's cells.
    int32_t FPageFirst = -1;
    int32_t FPageLast = -1;
};

}  // namespace viewer
