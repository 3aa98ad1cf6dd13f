/*
 * Ties one viewing slot together: a package, the frame it is drawn in, the tools that act on it
 * and the timer that ends a show. SetDicomPackage hands the package's managers to the tools,
 * StartShow begins the show, and FOnTimer finishes it and reports the slot. ShowPage binds the
 * ports of visible images to cells, while Repaint only redraws ports already bound, so a changed
 * range needs ShowPage first. Events from the tools come back through handlers set in the
 * constructor; those of the general window are taken in SetActive, by the active slot.
 */
#include "viewer/slots/uShowDicomPackage.h"

#include <algorithm>

#include "catalogue/uPatientList.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/localizer/uLocalizerObject.h"
#include "viewer/packages/uMemoryManager.h"

namespace viewer {

using NUV_dicom::TeqSeriesContainer;

TyxShowDicomPackage::TyxShowDicomPackage(int32_t slot) : FSlot(slot) {
    FTimer.SetInterval(kShowInterval);
    FTimer.SetEnabled(false);
    FTimer.OnTimer.Set<&TyxShowDicomPackage::FOnTimer>(this);
    FNavigator.OnVisibleRangeChanged.Set<&TyxShowDicomPackage::FOnVisibleRangeChanged>(this);
    FNavigator.OnImageChanged.Set<&TyxShowDicomPackage::FOnImageChanged>(this);
    FMatrix.OnMatrixChanged.Set<&TyxShowDicomPackage::FOnVisibleRangeChanged>(this);
    FInfo.OnLoadFileInfo.Set<&TyxShowDicomPackage::FOnLoadFileInfo>(this);
    // FOnSynchronize and FOnReset act on this list. The cinemator is not in it, so those two stop
    // it separately.
    FTools = {&FNavigator, &FMatrix, &FMagnifier, &FZoom, &FInfo, &FImageProcessing, &FWindowLevel, &FMeasurement, &FMPR};
    for (TukToolsInterface* tool : FTools) {
        tool->OnToolChanged.Set<&TyxShowDicomPackage::OnToolChanged>(this);
        tool->OnStopCinemator.Set<&TyxShowDicomPackage::StopCinemator>(this);
    }
    FCinemator.OnCineStarted.Set<&TyxShowDicomPackage::FOnCineStarted>(this);
    FCinemator.OnCineStopped.Set<&TyxShowDicomPackage::FOnCineStopped>(this);
    FShowing = 0;
}

// Stops the timer so that a pending show does not call back into a slot being destroyed.
TyxShowDicomPackage::~TyxShowDicomPackage() { FTimer.SetEnabled(false); }

void TyxShowDicomPackage::SetUserInterfaceManager(TurPylaxonUserInterface* manager) {
    FInterfaceManager = manager;
    // The casts give the braced list one element type; pointers to different tool classes would
    // not let the compiler deduce one.
    for (TukToolsInterface* tool : {static_cast<TukToolsInterface*>(&FMatrix), static_cast<TukToolsInterface*>(&FNavigator),
                                    static_cast<TukToolsInterface*>(&FMeasurement),
                                    static_cast<TukToolsInterface*>(&FWindowLevel), static_cast<TukToolsInterface*>(&FZoom),
                                    static_cast<TukToolsInterface*>(&FMPR), static_cast<TukToolsInterface*>(&FInfo),
                                    static_cast<TukToolsInterface*>(&FMagnifier),
                                    static_cast<TukToolsInterface*>(&FImageProcessing),
                                    static_cast<TukToolsInterface*>(&FCinemator)})
        tool->SetUserInterfaceManager(manager);
}

void TyxShowDicomPackage::SetLocalizer(TurOldLocolizerObject* localizer) {
    FLocalizer = localizer;
    FNavigator.SetLocalizer(localizer);
}

void TyxShowDicomPackage::SetCanvasManager(SlotFrame* canvas) {
    FCanvas = canvas;
    if (FCanvas == nullptr) return;
    FCanvas->OnActivate.Set<&TyxShowDicomPackage::FOnCanvasActivate>(this);
    for (TukToolsInterface* tool : {static_cast<TukToolsInterface*>(&FMatrix), static_cast<TukToolsInterface*>(&FNavigator),
                                    static_cast<TukToolsInterface*>(&FZoom), static_cast<TukToolsInterface*>(&FInfo),
                                    static_cast<TukToolsInterface*>(&FImageProcessing),
                                    static_cast<TukToolsInterface*>(&FWindowLevel),
                                    static_cast<TukToolsInterface*>(&FMeasurement),
                                    static_cast<TukToolsInterface*>(&FMagnifier), static_cast<TukToolsInterface*>(&FMPR)})
        tool->SetCanvas(canvas);
    FCanvas->SetVisible(true);
}

// Guards the static casts to TyxDicomPackageMPR below; false also when the slot is empty.
bool TyxShowDicomPackage::FIsMPR() const { return FPackage != nullptr && FPackage->IsMPR(); }

void TyxShowDicomPackage::FClearStates() {
    // The states go first: the stop's update of the windows then reads none of them.
    FNavigator.SetManager(nullptr);
    FMatrix.SetManager(nullptr);
    FMagnifier.SetManager(nullptr);
    FZoom.SetManager(nullptr);
    FImageProcessing.SetManager(nullptr);
    FWindowLevel.SetManager(nullptr);
    FMeasurement.SetManager(nullptr);
    FMPR.SetManager(nullptr);
    FMPR.SetNavigatorManager(nullptr);
    FCinemator.Stop();
    FCinemator.SetDicomPackage(nullptr);
    // A show still pending for the old package must not complete for the new one, and a slab it
    // moved must not cause a repaint there.
    FTimer.SetEnabled(false);
    FSlabMoved = false;
}

// Accepts null to empty the slot. Giving the same package again skips the clearing but hands out
// its managers anew and marks the slot as showing. Nothing is drawn here; that is left to
// StartShow and the page methods.
void TyxShowDicomPackage::SetDicomPackage(TyxDicomPackageBasis* package) {
    FShowing = 1;
    // Release comes before FPackage is overwritten because FReleasePage looks up the images in the
    // old package, which therefore has to outlive this call. The range -1 to -1 matches no image
    // index, so every bound port is let go.
    if (package != FPackage) {
        // The package given before still exists: its ports let go of the cells.
        FReleasePage(-1, -1);
        FClearStates();
    }
    FPackage = package;
    if (FPackage == nullptr) return;
    TyxNavigatorManagerBasis* navigator = FPackage->GetNavigator();
    FMatrix.SetManager(navigator);
    FNavigator.SetManager(navigator);
    FMagnifier.SetManager(FPackage->GetMagnifierManager());
    FZoom.SetManager(FPackage->GetZoomManager());
    FImageProcessing.SetManager(FPackage->GetImageProcessingManager());
    FWindowLevel.SetManager(FPackage->GetWindowLevelManager());
    FMeasurement.SetManager(FPackage->GetMeasurementManager());
    if (FCanvas != nullptr) {
        TyxAvailableDicomObjectBasis* current = FPackage->GetCurrentAvailableDicomObject();
        TeqSeriesContainerNode* series = current != nullptr && current->GetFileInfo() != nullptr
                                             ? current->GetFileInfo()->Owner
                                             : nullptr;
        FCanvas->SetCharset(series != nullptr ? series->GetField(TeqSeriesContainer::CharacterSet) : std::string());
        FCanvas->SetImageCount(FPackage->GetAvailableDicomObjectCount());
        FSetCaptions();
    }
    FCinemator.SetDicomPackage(FPackage);
    FCinemator.SetNavigator(&FNavigator);
    FNavigator.SetCinemator(&FCinemator);
    // Clearing first leaves the MPR tool without a manager for a usual package, also when
    // FClearStates was skipped.
    FMPR.SetManager(nullptr);
    if (FIsMPR()) {
        FMPR.SetManager(static_cast<TyxDicomPackageMPR*>(FPackage)->GetMPRManager());
        FMPR.SetNavigatorManager(navigator);
    }
}

// Captions follow the current image's record; without one the frame is blanked, so lines of an
// earlier image do not stay behind.
void TyxShowDicomPackage::FSetCaptions() {
    if (FCanvas == nullptr || FPackage == nullptr) return;
    TyxAvailableDicomObjectBasis* current = FPackage->GetCurrentAvailableDicomObject();
    const TeqDICOMFileInfo* record = current != nullptr ? current->GetFileInfo() : nullptr;
    if (record == nullptr) {
        FCanvas->SetCaptions({}, {}, {});
        FCanvas->SetInfo(nullptr);
        return;
    }
    FCanvas->SetCaptions(FCaption.GetPatientLine(*record), FCaption.GetStudyLine(*record),
                         FCaption.GetSeriesLine(*record));
    FCanvas->SetInfo(record->Owner);
}

// A usual package starts the timer at once and opens or closes the localizer; an MPR package
// leaves the localizer alone and waits for its slab.
void TyxShowDicomPackage::StartShow() {
    if (FPackage == nullptr) return;
    if (FMemoryManager != nullptr) FMemoryManager->SetCurrentPackage(FPackage);
    if (FIsMPR()) {
        TyxMPRManager* mpr = static_cast<TyxDicomPackageMPR*>(FPackage)->GetMPRManager();
        if (mpr == nullptr) return;
        // Both handlers are in place before the request, so an answer given during the request
        // itself is heard too.
        mpr->OnSlabMoved.Set<&TyxShowDicomPackage::FOnSlabMoved>(this);
        mpr->OnSlabLoaded.Set<&TyxShowDicomPackage::FOnSlabLoaded>(this);
        // The show timer starts once the slab is in memory, so the first
        // planes are never drawn from slices still missing.
        mpr->RequestSlabImages();
        return;
    }
    auto* usual = static_cast<TyxDicomPackageUsual*>(FPackage);
    if (FLocalizer != nullptr) {
        if (usual->GetLocalizerCount() > 0) {
            // FShowing is 1 from SetDicomPackage until the timer fires, so the flag is true for
            // the first show of a package and false when StartShow is repeated after that.
            FLocalizer->SetLocalizerPackage(FPackage, FShowing != 0);
            FLocalizer->Show();
        } else {
            FLocalizer->Close();
        }
    }
    FTimer.SetEnabled(true);
}

void TyxShowDicomPackage::FOnTimer() {
    // Switching the timer off first makes each start a single tick.
    FTimer.SetEnabled(false);
    FShowing = 0;
    // The planes of a moved slab are drawn here, whether or not anyone
    // still listens to OnShowComplete (a slot made active by a click does not).
    if (FSlabMoved) {
        FSlabMoved = false;
        Repaint();
    }
    UpdateInterfaces();
    OnShowComplete(FSlot);
}

// Only notes the move and refreshes the memory range; the drawing waits for FOnTimer, which clears
// the flag.
void TyxShowDicomPackage::FOnSlabMoved() {
    FSlabMoved = true;
    // The slab of this package, also when another slot's package is current.
    if (FMemoryManager != nullptr) FMemoryManager->RefreshMainRangeOf(FPackage);
}

// Image captions are written to the cells in ShowPage, so the page is bound again before it is
// redrawn.
void TyxShowDicomPackage::RefreshCaptions() {
    ShowPage();
    Repaint();
}

// Binds each visible image to the cell at its distance from the first one: with first 2, image 2
// gets cell 0 and image 5 gets cell 3. A negative first index means nothing is visible, and the
// old page is then only released.
void TyxShowDicomPackage::ShowPage() {
    if (FPackage == nullptr || FCanvas == nullptr) return;
    TyxNavigatorManagerBasis* navigator = FPackage->GetNavigator();
    if (navigator == nullptr) return;
    static const char* const kPlaneCaptions[3] = {"Axial", "Sagital", "Coronal"};
    const int32_t first = navigator->GetFirstVisible();
    const int32_t last = first >= 0 ? navigator->GetLastVisible() : -1;
    // Has to precede the two assignments, since it reads the old range from those fields and
    // resets them. Moving from images 0 to 3 to images 2 to 5 releases 0 and 1, which would
    // otherwise keep a cell now belonging to another image; 2 and 3 are simply bound again below.
    FReleasePage(first, last);
    FPageFirst = first;
    FPageLast = last;
    for (int32_t i = first; first >= 0 && i <= navigator->GetLastVisible(); ++i) {
        TyxAvailableDicomObjectBasis* image = FPackage->GetAvailableDicomObject(i);
        CanvasCell* cell = FCanvas->GetCanvas(i - first);
        if (image == nullptr || cell == nullptr) continue;
        if (image->GetShowPort() != nullptr) image->GetShowPort()->SetCanvas(cell);
        if (FIsMPR())
            cell->SetCaption(i >= 0 && i < 3 ? kPlaneCaptions[i] : "");
        else if (image->GetFileInfo() != nullptr)
            cell->SetCaption(FCaption.GetImageLine(*image->GetFileInfo()));
    }
}

// Detaches the ports of the last bound page except those from first to last. After the reset to -1
// the loop runs from 0 to -1, so a second call does nothing.
void TyxShowDicomPackage::FReleasePage(int32_t first, int32_t last) {
    if (FPackage != nullptr)
        for (int32_t i = std::max(FPageFirst, 0); i <= FPageLast; ++i) {
            if (i >= first && i <= last) continue;
            TyxAvailableDicomObjectBasis* image = FPackage->GetAvailableDicomObject(i);
            if (image != nullptr && image->GetShowPort() != nullptr) image->GetShowPort()->SetCanvas(nullptr);
        }
    FPageFirst = FPageLast = -1;
}

// Images without a port are passed over, and the frame is made visible even when the slot is
// empty.
void TyxShowDicomPackage::Repaint() {
    if (FPackage != nullptr && FPackage->GetNavigator() != nullptr) {
        TyxNavigatorManagerBasis* navigator = FPackage->GetNavigator();
        for (int32_t i = navigator->GetFirstVisible(); i >= 0 && i <= navigator->GetLastVisible(); ++i) {
            TyxAvailableDicomObjectBasis* image = FPackage->GetAvailableDicomObject(i);
            if (image != nullptr && image->GetShowPort() != nullptr) image->GetShowPort()->Redraw();
        }
    }
    if (FCanvas != nullptr) FCanvas->SetVisible(true);
    if (FIsMPR()) {
        FMPR.UpdateInterface();
        FMPR.RefreshPlanes();
    }
}

TukShowPortBasis* TyxShowDicomPackage::FCurrentPort() {
    if (FPackage == nullptr) return nullptr;
    TyxAvailableDicomObjectBasis* current = FPackage->GetCurrentAvailableDicomObject();
    return current != nullptr ? current->GetShowPort() : nullptr;
}

// A change of one image redraws just the current port. The full case returns early because Repaint
// already refreshes the MPR planes.
void TyxShowDicomPackage::OnToolChanged(bool all) {
    if (all) {
        Repaint();
        return;
    }
    if (TukShowPortBasis* port = FCurrentPort()) port->Redraw();
    if (FIsMPR()) {
        FMPR.UpdateInterface();
        FMPR.RefreshPlanes();
    }
}

// Does nothing before an interface manager is set.
void TyxShowDicomPackage::SetActive(bool active) {
    if (FInterfaceManager == nullptr) return;
    FMatrix.SetActive(active);
    FNavigator.SetActive(active);
    FMeasurement.SetActive(active);
    FWindowLevel.SetActive(active);
    FZoom.SetActive(active);
    FMPR.SetActive(active);
    FInfo.SetActive(active);
    FMagnifier.SetActive(active);
    FImageProcessing.SetActive(active);
    FCinemator.SetActive(active);
    // These handlers are cleared on deactivation too, whoever set them. When slots share a
    // manager, the others must be deactivated before the active slot is activated, or its handlers
    // are lost.
    FInterfaceManager->GetGeneralManager()->OnSynchronize.Clear();
    FInterfaceManager->GetGeneralManager()->OnReset.Clear();
    FInterfaceManager->GetGeneralManager()->OnShowLocalizer.Clear();
    FInterfaceManager->GetGeneralManager()->OnSaveToFile.Clear();
    // An inactive or empty slot stops here and leaves the general window's settings as they were.
    if (!active || FPackage == nullptr) return;
    TurIGeneral* general = FInterfaceManager->GetGeneralManager();
    general->SetSynchronizeEnabled(FPackage->IsSynchronizeEnabled());
    general->SetSynchronize(FPackage->GetImageProcessingManager()->IsSynchronize());
    general->SetMPRMode(FPackage->IsMPR());
    general->OnSynchronize.Set<&TyxShowDicomPackage::FOnSynchronize>(this);
    general->OnReset.Set<&TyxShowDicomPackage::FOnReset>(this);
    general->OnShowLocalizer.Set<&TyxShowDicomPackage::FOnShowLocalizer>(this);
    general->OnSaveToFile.Set<&TyxShowDicomPackage::FOnSaveToFile>(this);
    // Not cleared above: the next slot to become active overwrites it.
    general->OnSaveToClipboard.Set<&TyxShowDicomPackage::FOnSaveToClipboard>(this);
}

void TyxShowDicomPackage::SetCanvasActive(bool active) {
    if (FCanvas != nullptr) FCanvas->SetActive(active);
}

// While the cinemator runs only the navigator is updated, which keeps the work small for each
// image change reported through FOnImageChanged.
void TyxShowDicomPackage::UpdateInterfaces() {
    if (FInterfaceManager == nullptr) return;
    const bool running = FCinemator.IsRunning();
    FNavigator.UpdateInterface(running);
    if (running) return;
    FImageProcessing.UpdateInterface();
    FMeasurement.UpdateInterface();
    if (FPackage != nullptr) FCinemator.UpdateInterface();
    FWindowLevel.UpdateInterface();
    FZoom.UpdateInterface();
    FMPR.UpdateInterface();
    FInfo.UpdateInterface();
}

void TyxShowDicomPackage::FOnVisibleRangeChanged() {
    if (FPackage == nullptr) return;
    // Remembered before the suspend so that only a cinemator that was running is resumed at the
    // end.
    const bool running = FCinemator.IsRunning();
    if (running) FCinemator.Suspend();
    // Memory is refreshed before the page is bound and drawn. A usual package names itself, so its
    // range is refreshed even when another slot's package is current.
    if (FMemoryManager != nullptr) {
        if (FIsMPR())
            FMemoryManager->RefreshCurrentPackage();
        else
            FMemoryManager->RefreshMainRangeOf(FPackage);
    }
    // Cells are assigned first, because Repaint draws each port into the cell it already holds.
    ShowPage();
    TyxNavigatorManagerBasis* navigator = FPackage->GetNavigator();
    if (FCanvas != nullptr && navigator != nullptr)
        FCanvas->SetMatrix(navigator->GetRows(), navigator->GetColumns(), navigator->GetVisibleCount());
    Repaint();
    if (running) FCinemator.Resume();
}

// The slot's own windows and captions are brought up to date before the outer listener is told.
void TyxShowDicomPackage::FOnImageChanged(int32_t) {
    UpdateInterfaces();
    FSetCaptions();
    OnImageChanged();
}

void TyxShowDicomPackage::FOnLoadFileInfo(TukInfoInterface* info) {
    if (FPackage == nullptr) return;
    // For an MPR package the file shown is that of its first source object, not of the current
    // plane.
    TyxAvailableDicomObjectBasis* image = FIsMPR() ? static_cast<TyxDicomPackageMPR*>(FPackage)->GetFirstSourceObject()
                                                   : FPackage->GetCurrentAvailableDicomObject();
    const TeqDICOMFileInfo* record = image != nullptr ? image->GetFileInfo() : nullptr;
    if (record == nullptr) return;
    TeqSeriesContainerNode* series = record->Owner;
    // Folder and file name are joined as they stand, so the folder has to end with its separator:
    // "a/" and "b" give "a/b". Without a series the path is the file name alone.
    const std::string path = (series != nullptr ? series->Folder : std::string()) + record->FileName;
    OnLoadFileInfo(path, info, series);
}

void TyxShowDicomPackage::FOnSynchronize(bool on) {
    StopCinemator();
    for (TukToolsInterface* tool : FTools) tool->SetSynchronize(on);
    // The button is set from the manager's resulting state, not from the requested value.
    // FInterfaceManager is not tested because SetActive attaches this handler only once it has
    // one.
    if (FPackage != nullptr)
        FInterfaceManager->GetGeneralManager()->SetSynchronize(FPackage->GetImageProcessingManager()->IsSynchronize());
    if (on) OnToolChanged(true);
}

// The cinemator stops before the tools are reset, so UpdateInterfaces at the end is not cut short
// by a running one.
void TyxShowDicomPackage::FOnReset() {
    StopCinemator();
    for (TukToolsInterface* tool : FTools) tool->Reset();
    OnToolChanged(true);
    UpdateInterfaces();
}

void TyxShowDicomPackage::FOnShowLocalizer() {
    StopCinemator();
    if (FLocalizer != nullptr) FLocalizer->Show();
}

// Saves the current image only; without a current port nothing is written.
void TyxShowDicomPackage::FOnSaveToFile(const std::string& fileName) {
    if (TukShowPortBasis* port = FCurrentPort()) port->SaveToFile(fileName);
}

}  // namespace viewer
