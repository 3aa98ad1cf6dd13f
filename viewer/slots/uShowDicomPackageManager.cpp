#include "viewer/slots/uShowDicomPackageManager.h"

#include <cstdint>
#include <vector>

#include "viewer/slots/CursorNumbers.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/localizer/uLocalizerObject.h"
#include "viewer/packages/uMemoryManager.h"
#include "viewer/slots/uPylaxonUserInterface.h"
#include "viewer/slots/uToolsInterface.h"

namespace viewer {

namespace {

// The screen cursor saved while the load queue works; one for the program.
constexpr int16_t kNoSavedCursor = INT16_MIN;
int16_t savedCursor = kNoSavedCursor;

}  // namespace

TeqShowDicomPackageManager::TeqShowDicomPackageManager(const Services& services) : FServices(services) {}

TeqShowDicomPackageManager::~TeqShowDicomPackageManager() {
    for (auto& slot : FSlots)
        if (slot != nullptr) slot->StopCinemator();
    for (auto& slave : FSlaves) slave.reset();
}

void TeqShowDicomPackageManager::Initialization() {
    if (FServices.Localizer != nullptr)
        FServices.Localizer->OnInvertImage.Set<&TeqShowDicomPackageManager::FOnLocalizerInvert>(this);
    TurPylaxonUserInterface* ui = FServices.Interface;
    if (ui != nullptr) {
        ui->GetGeneralManager()->OnChangeLocation.Set<&TeqShowDicomPackageManager::FOnChangeLocation>(this);
        ui->GetGeneralManager()->OnLink.Set<&TeqShowDicomPackageManager::FOnLink>(this);
        ui->GetCanvasManager()->OnActivateCanvas.Set<&TeqShowDicomPackageManager::FOnCloseCanvas>(this);
    }
    for (int32_t n = 1; n <= 4; ++n) {
        auto slot = std::make_unique<TyxShowDicomPackage>(n);
        slot->SetUserInterfaceManager(ui);
        slot->SetMemoryManager(FServices.Memory);
        slot->SetLocalizer(FServices.Localizer);
        slot->SetScreenCursor(FServices.Cursor);
        slot->SetLinkManager(&FLink);
        slot->SetActive(false);
        slot->OnLoadFileInfo.Set<&TeqShowDicomPackageManager::FOnLoadFileInfo>(this);
        FSlots[size_t(n - 1)] = std::move(slot);
    }
    FAnalyzer.SetShowDicomPackages(GetSlot(1), GetSlot(2), GetSlot(3), GetSlot(4));
    FNotActive.SetShowDicomPackages(GetSlot(1), GetSlot(2), GetSlot(3), GetSlot(4));
}

TyxShowDicomPackage* TeqShowDicomPackageManager::GetSlot(int32_t slot) const {
    return slot >= 1 && slot <= 4 ? FSlots[size_t(slot - 1)].get() : nullptr;
}

SlotFrame* TeqShowDicomPackageManager::FCanvasManager(int32_t slot) {
    if (FServices.Interface == nullptr) return nullptr;
    TurICanvas* canvas = FServices.Interface->GetCanvasManager();
    switch (slot) {
        case 2: return canvas->GetCanvasManager2();
        case 3: return canvas->GetCanvasManager3();
        case 4: return canvas->GetCanvasManager4();
        default: return canvas->GetCanvasManager1();
    }
}

bool TeqShowDicomPackageManager::FAnyBusy() const {
    for (const auto& slot : FSlots)
        if (slot != nullptr && slot->GetDicomPackage() != nullptr) return true;
    return false;
}

bool TeqShowDicomPackageManager::FCanLink() {
    return TyxLinkManager::CanLink(FActive, FNotActive.GetShowDicomPackage1(), FNotActive.GetShowDicomPackage2(),
                                   FNotActive.GetShowDicomPackage3(), FLocation != 0 ? 1 : 0);
}

void TeqShowDicomPackageManager::FPublish() {
    FAnalyzer.Refresh();
    FNotActive.SetActiveShowDicomPackage(FActive);
    FNotActive.SetMask(FAnalyzer.GetShownMask());
    if (FServices.Interface != nullptr) {
        FServices.Interface->GetGeneralManager()->SetLinkEnabled(FCanLink());
        FServices.Interface->GetCanvasManager()->SetCanvasMask(FAnalyzer.GetShownMask());
    }
    OnCanvasStateChanged(FLocation, FAnalyzer.GetStateMask());
    // The new mask may have moved the other shown slots to places of another
    // size: their cells are drawn again at the size they have now.
    FNotActive.RedrawShown();
}

void TeqShowDicomPackageManager::ShowDicomPackage(TyxDicomPackageBasis* package, int32_t number) {
    TyxShowDicomPackage* slot = GetSlot(number);
    if (slot == nullptr || package == nullptr) return;
    if (FServices.Localizer != nullptr) FServices.Localizer->Close();
    TurIGeneral* general = FServices.Interface != nullptr ? FServices.Interface->GetGeneralManager() : nullptr;
    // The Link button goes off: a link on ends here, before the slot changes.
    ResetLink();
    if (general != nullptr) {
        general->SetLinkEnabled(false);
        general->SetLink(false);
    }
    FEnableLocalizer(package);
    FActive = slot;
    if (FServices.Interface != nullptr) {
        TurICanvas* canvas = FServices.Interface->GetCanvasManager();
        using Setter = void (TurICanvas::*)();
        static constexpr Setter kUsual[4] = {&TurICanvas::SetUsualCanvas1, &TurICanvas::SetUsualCanvas2,
                                             &TurICanvas::SetUsualCanvas3, &TurICanvas::SetUsualCanvas4};
        static constexpr Setter kMPR[4] = {&TurICanvas::SetMPRCanvas1, &TurICanvas::SetMPRCanvas2,
                                           &TurICanvas::SetMPRCanvas3, &TurICanvas::SetMPRCanvas4};
        (canvas->*(package->IsMPR() ? kMPR : kUsual)[number - 1])();
    }
    SlotFrame* manager = FCanvasManager(number);
    slot->SetCanvasManager(manager);
    slot->SetDicomPackage(package);
    if (manager != nullptr) {
        if (package->IsMPR())
            manager->SetMatrix(2, 2, 3);
        else
            manager->SetMatrix(1, 1, 1);
    }
    slot->OnImageChanged.Set<&TeqShowDicomPackageManager::FOnImageChanged>(this);
    slot->OnHidePreselect.Set<&TeqShowDicomPackageManager::FOnHidePreselect>(this);
    slot->OnShowComplete.Set<&TeqShowDicomPackageManager::FOnShowComplete>(this);
    FAnalyzer.SetActive(number);
    FPublish();
    FNotActive.SetOnImageChanged({});
    FNotActive.SetCanvasActive(false);
    FNotActive.SetOnActivate(platform::EventClosure<int32_t>::Of<&TeqShowDicomPackageManager::FOnActivateSlot>(this));
    FNotActive.SetOnHidePreselect(platform::EventClosure<>::Of<&TeqShowDicomPackageManager::FOnHidePreselect>(this));
    slot->SetCanvasActive(true);
    slot->StartShow();
}

void TeqShowDicomPackageManager::FEnableLocalizer(TyxDicomPackageBasis* package) {
    if (FServices.Interface == nullptr) return;
    const bool scouts = package != nullptr && !package->IsMPR() &&
                        static_cast<TyxDicomPackageUsual*>(package)->GetLocalizerCount() > 0;
    FServices.Interface->GetGeneralManager()->SetLocalizerEnabled(scouts);
}

void TeqShowDicomPackageManager::FOnShowComplete(int32_t number) {
    if (FServices.Loading != nullptr) FServices.Loading->Hide();
    // The slot whose show completed lays its page out, also when another
    // slot has been shown or activated meanwhile; the tools go on only for
    // the active one.
    TyxShowDicomPackage* slot = GetSlot(number);
    if (slot == nullptr) return;
    if (slot == FActive) FActive->SetActive(true);
    slot->RefreshCaptions();
}

void TeqShowDicomPackageManager::FOnActivateSlot(int32_t number) {
    TyxShowDicomPackage* slot = GetSlot(number);
    // Only a slot that shows a package can take the tools.
    if (slot == nullptr || slot->GetDicomPackage() == nullptr || slot == FActive) return;
    StopCinemator();
    if (FServices.Localizer != nullptr) FServices.Localizer->Close();
    FActive = slot;
    // Localizer serves the active slot: only one whose package has scouts.
    FEnableLocalizer(slot->GetDicomPackage());
    FNotActive.SetActiveShowDicomPackage(FActive);
    if (FServices.Loading != nullptr) FServices.Loading->SetCaption(slot->GetDicomPackage()->IsMPR() ? "MPR" : "View");
    FNotActive.SetActive(false);
    FNotActive.SetCanvasActive(false);
    FActive->SetActive(true);
    FActive->SetCanvasActive(true);
    FActive->OnImageChanged.Set<&TeqShowDicomPackageManager::FOnImageChanged>(this);
    FNotActive.SetOnImageChanged({});
    FNotActive.SetOnActivate(platform::EventClosure<int32_t>::Of<&TeqShowDicomPackageManager::FOnActivateSlot>(this));
    // A slot made active by a click lays nothing out when its show
    // completes, but the loading cover its package may still have up comes
    // down then: the click restarted the show whose completion held it.
    FActive->OnShowComplete.Set<&TeqShowDicomPackageManager::FOnActivatedShowComplete>(this);
    FActive->StartShow();
    FAnalyzer.SetActive(number);
}

void TeqShowDicomPackageManager::FOnActivatedShowComplete(int32_t) {
    if (FServices.Loading != nullptr) FServices.Loading->Hide();
}

void TeqShowDicomPackageManager::FOnChangeLocation(int32_t location) {
    StopCinemator();
    ResetLink();
    FLocation = location;
    FAnalyzer.SetLocation(location);
    FAnalyzer.Refresh();
    FNotActive.SetMask(FAnalyzer.GetShownMask());
    if (FServices.Interface != nullptr) {
        FServices.Interface->GetGeneralManager()->SetLinkEnabled(FCanLink());
        FServices.Interface->GetCanvasManager()->SetCanvasMask(FAnalyzer.GetShownMask());
        FServices.Interface->GetCanvasManager()->SetLocation(location);
    }
    OnCanvasStateChanged(FLocation, FAnalyzer.GetStateMask());
    FNotActive.RepaintShown();
    if (FActive != nullptr) {
        FActive->Repaint();
        FActive->StartShow();
    }
}

void TeqShowDicomPackageManager::FOnCloseCanvas(int32_t number) {
    TyxShowDicomPackage* slot = GetSlot(number);
    if (slot == nullptr) return;
    ResetLink();
    TyxDicomPackageBasis* package = slot->GetDicomPackage();
    // A show under way (an MPR slab still coming in) never completes once
    // its slot is closed: the loading it stood for ends here.
    const bool abandoned = package != nullptr && slot->IsShowing();
    // Nothing of the slot may reach the package once it is handed out.
    FDetach(*slot);
    if (abandoned && FServices.Loading != nullptr) FServices.Loading->Hide();
    if (package != nullptr) OnDeleteDicomPackage(package);
    if (!FAnyBusy()) {
        FActive = nullptr;
        FNotActive.SetActiveShowDicomPackage(nullptr);
        FAnalyzer.Refresh();
        FNotActive.SetMask(FAnalyzer.GetShownMask());
        OnCanvasClosed();
        return;
    }
    if (slot == FActive) {
        FActive = nullptr;
        FOnActivateSlot(FAnalyzer.GetNextActive());
    }
    FPublish();
    FNotActive.RepaintShown();
    if (FActive != nullptr) {
        FActive->Repaint();
        FActive->StartShow();
    }
}

void TeqShowDicomPackageManager::FOnLink(bool on) {
    StopCinemator();
    // A link pressed while one is on replaces it.
    if (on) FEndLink();
    TyxMainMemoryManager* main = FServices.Memory;
    if (on) {
        TyxShowDicomPackage* others[3] = {FNotActive.GetShowDicomPackage1(), FNotActive.GetShowDicomPackage2(),
                                          FNotActive.GetShowDicomPackage3()};
        TyxDicomPackageBasis* packages[3] = {FNotActive.GetDicomPackage1(), FNotActive.GetDicomPackage2(),
                                             FNotActive.GetDicomPackage3()};
        if (main != nullptr) main->SetSlavePackages(packages[0], packages[1], packages[2]);
        for (size_t i = 0; i < 3; ++i) {
            if (packages[i] == nullptr) continue;
            FSlaves[i] = std::make_unique<TyxSlaveMemoryManager>();
            FSlaves[i]->Initialization(main != nullptr ? main->GetBudget() : 0);
            // The frames the main manager loaded for the package are the slave's now.
            FSlaves[i]->AdoptDicomPackage(packages[i]);
            FSlaveSlots[i] = others[i];
            others[i]->SetMemoryManager(FSlaves[i].get());
            FSlaves[i]->PrepareDicomPackage(packages[i]);
            FSlaves[i]->SetCurrentPackage(packages[i]);
        }
        FLink.SetLinkedPackages(FActive, others[0], others[1], others[2]);
        if (FActive != nullptr) FActive->SetLinked(true);
        for (size_t i = 0; i < 3; ++i)
            if (packages[i] != nullptr) others[i]->SetLinked(true);
    } else {
        FEndLink();
    }
    if (main != nullptr && FActive != nullptr && FActive->GetDicomPackage() != nullptr) {
        main->PrepareDicomPackage(FActive->GetDicomPackage());
        main->SetCurrentPackage(FActive->GetDicomPackage());
    }
    if (FServices.Interface != nullptr) FServices.Interface->GetGeneralManager()->SetLink(on);
}

void TeqShowDicomPackageManager::FEndLink() {
    TyxMainMemoryManager* main = FServices.Memory;
    // Each slave frees the frames of the package it was given before the
    // main manager takes the packages back, so that its count holds none of
    // them; the active slot's (one a press made active while linked) keeps
    // its frames, which the main manager counts again.
    TyxDicomPackageBasis* shown = FActive != nullptr ? FActive->GetDicomPackage() : nullptr;
    for (size_t i = 0; i < FSlaves.size(); ++i) {
        if (FSlaves[i] == nullptr) continue;
        const std::vector<TyxDicomPackageBasis*> held = FSlaves[i]->GetPackages();
        for (TyxDicomPackageBasis* package : held)
            if (package != shown) FSlaves[i]->RemoveDicomPackage(package);
    }
    if (IsLinked() && main != nullptr) main->SetSlavePackages(nullptr, nullptr, nullptr);
    // Every slot is served by the main manager again before a slave goes.
    for (size_t i = 0; i < FSlaves.size(); ++i) {
        TyxShowDicomPackage* slot = FSlaveSlots[i];
        FSlaveSlots[i] = nullptr;
        if (FSlaves[i] == nullptr) continue;
        FSlaves[i].reset();
        if (slot == nullptr) continue;
        slot->SetMemoryManager(main);
        if (main != nullptr && slot != FActive && slot->GetDicomPackage() != nullptr)
            main->PrepareDicomPackage(slot->GetDicomPackage());
    }
    for (auto& slot : FSlots)
        if (slot != nullptr) slot->SetLinked(false);
}

void TeqShowDicomPackageManager::ResetLink() {
    if (IsLinked()) FOnLink(false);
}

void TeqShowDicomPackageManager::ForgetDicomPackage(TyxDicomPackageBasis* package) {
    if (package == nullptr) return;
    bool detached = false;
    for (auto& slot : FSlots) {
        if (slot == nullptr || slot->GetDicomPackage() != package) continue;
        ResetLink();
        FDetach(*slot);
        if (slot.get() == FActive) FActive = nullptr;
        detached = true;
    }
    // The lists of the other slots and the Link button follow at once: a
    // link pressed before the new package has loaded must not reach the
    // freed one through them.
    if (detached) FPublish();
}

void TeqShowDicomPackageManager::FDetach(TyxShowDicomPackage& slot) {
    slot.StopCinemator();
    // The tool windows' events are shared by the four slots: turning off the
    // tools of a slot that is not active would unbind the active slot's.
    if (&slot == FActive) slot.SetActive(false);
    slot.SetDicomPackage(nullptr);
}

void TeqShowDicomPackageManager::SetActiveEnabled(bool enabled) {
    if (FActive == nullptr) return;
    if (!enabled) {
        if (FServices.Cursor != nullptr) {
            savedCursor = FServices.Cursor->GetCursor();
            FServices.Cursor->SetCursor(kHourglassCursor);
        }
        FActive->SetActive(false);
        return;
    }
    FActive->SetActive(true);
    if (FServices.Cursor != nullptr) FServices.Cursor->SetCursor(savedCursor != kNoSavedCursor ? savedCursor : 0);
}

void TeqShowDicomPackageManager::SetMatrix(int32_t number) {
    SlotFrame* manager = FCanvasManager(number);
    if (manager == nullptr) return;
    manager->ClearCanvas(-1);
    manager->SetMatrix(1, 1, 1);
}

void TeqShowDicomPackageManager::StopCinemator() {
    if (FActive != nullptr) FActive->StopCinemator();
}

void TeqShowDicomPackageManager::SuspendCinemator() {
    if (FActive != nullptr) FActive->SuspendCinemator();
}

void TeqShowDicomPackageManager::ResumeCinemator() {
    if (FActive != nullptr) FActive->ResumeCinemator();
}

void TeqShowDicomPackageManager::FOnImageChanged() {
    if (FServices.Localizer != nullptr && FActive != nullptr)
        FServices.Localizer->SetLocalizerPackage(FActive->GetDicomPackage(), false);
}

void TeqShowDicomPackageManager::FOnLocalizerInvert(TyxDicomProcessingBasis* geometry) {
    if (geometry != nullptr) geometry->SetInvert(!geometry->GetInvert());
}

}  // namespace viewer
