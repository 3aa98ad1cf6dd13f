#include "sources/TeqViewerManager.h"

#include <filesystem>

#include "catalogue/uPatientList.h"
#include "platform/IniFile.h"
#include "platform/RootedName.h"
#include "platform/Text.h"
#include "platform_qt/Application.h"
#include "platform_qt/Cursors.h"
#include "sources/ClientSettingsFile.h"
#include "platform_qt/MessageService.h"
#include "sources/FatalExit.h"
#include "sources/TeqDicomPackageManager.h"
#include "sources/TeqQueueLoadFromFile.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "canvases/ScreenServices.h"
#include "viewer/localizer/uLocalizerObject.h"
#include "viewer/packages/uMemoryManager.h"
#include "viewer/slots/uShowDicomPackageManager.h"
#include "widgets/TfmLoadingMPR.h"
#include "sources/UserInterfaceComponent.h"
#include "localdb/TezLogFile.h"
#include "localdb/uLocalDBFolders.h"
#include "viewer/slots/CursorNumbers.h"
#include "viewer/packages/ZoomState.h"

namespace sources {

namespace {

viewer::TyxAvailableDicomObjectMaker*& ImageMakerSlot() {
    static viewer::TyxAvailableDicomObjectMaker* maker = nullptr;
    return maker;
}

TeqViewerManager::LocalizerWindowMaker& LocalizerWindowMakerSlot() {
    static TeqViewerManager::LocalizerWindowMaker maker;
    return maker;
}

}  // namespace

void TeqViewerManager::SetImageMaker(viewer::TyxAvailableDicomObjectMaker* maker) { ImageMakerSlot() = maker; }

void TeqViewerManager::SetLocalizerWindowMaker(LocalizerWindowMaker maker) {
    LocalizerWindowMakerSlot() = std::move(maker);
}

TeqViewerManager::TeqViewerManager(sources::MainFormLink& mainForm) : FMainForm(mainForm) {
    FReadZoomState();
}

void TeqViewerManager::FReadZoomState() {
    std::error_code error;
    platform::IniFile ini(platform::resolveUnderRoot(std::filesystem::current_path(error), kZoomFileName).path);
    const std::string value = ini.ReadString("ZoomList", "ZoomState", "min");
    viewer::ZoomState = platform::upperCase1252(value) == "MAX" ? "MAX" : "MIN";
}

std::string TeqViewerManager::Initialization() {
    // 1. The character-set field that every new patient, study and series
    //    container starts with.
    NUV_dicom::GlobalCharSet() = std::string(1, '\x01');

    // The process-wide work log: a second writer of the local database's
    // "LocalDB" log, where the file failures of its maintenance go.
    FLogFile = std::make_unique<TezLogFile>();
    FLogFile->Name = "LocalDB";
    FLogFile->Folder = LocalDBWorkLogFolder();
    FLogFile->FileCountLimit = 10000;
    LogFileManager = FLogFile.get();

    // 2. The main form's closures.
    FMainForm.OnShowPreselect.Set<&TeqViewerManager::FOnShowPreselect>(this);
    FMainForm.OnCloseApplication.Set<&TeqViewerManager::FOnCloseApplication>(this);

    // 3. The user-interface component: the tool windows and their adapters.
    if (const UserInterfaceComponent::Maker& make = UserInterfaceComponent::CurrentMaker()) {
        FUserInterface = make();
        UserInterfaseComponent = FUserInterface.get();
        FUserInterface->GetManager()->Initialization();
    }
    viewer::TurPylaxonUserInterface* tools = FUserInterface ? FUserInterface->GetManager() : nullptr;
    // 4. The About window; pending messages are handled here so that it is
    //    drawn during the rest of the start-up.
    if (tools) tools->GetGeneralManager()->SetAboutVisible(true);
    platform::ProcessMessages();
    if (tools) {
        // 5. Ordinary canvases in all four slots, the single-slot layout.
        viewer::TurICanvas* canvas = tools->GetCanvasManager();
        canvas->SetUsualCanvas1();
        canvas->SetUsualCanvas2();
        canvas->SetUsualCanvas3();
        canvas->SetUsualCanvas4();
        canvas->SetLocation(0);
        // 6.
        viewer::TurIGeneral* general = tools->GetGeneralManager();
        general->OnSelectPatient.Set<&TeqViewerManager::FOnShowPreselect>(this);
        general->OnCloseApplication.Set<&TeqViewerManager::FOnCloseApplication>(this);
    }

    // 7. The hourglass, from the current folder; Qt reads no animated
    //    Windows cursor, so this is its wait cursor unless the file is one
    //    that Qt can read.
    platform::LoadCursorFromFile(viewer::kHourglassCursor, "Hourglas.ani", Qt::WaitCursor);
    platform::SetScreenCursor(viewer::kHourglassCursor);

    // 8. The source manager, with the sources of the program (its result is
    //    always empty), and its view events.
    FSourceManager = std::make_unique<TeqSourceDicomFileManager>();
    FSourceManager->Initialization("Pylaxon");
    FSourceManager->OnSendToView.Set<&TeqViewerManager::FOnSendToView>(this);
    FSourceManager->OnSendToLocalizer.Set<&TeqViewerManager::FOnSendToLocalizer>(this);
    FSourceManager->OnBeforeSendToView.Set<&TeqViewerManager::FOnBeforeSendToView>(this);
    FSourceManager->OnStopCinemator.Set<&TeqViewerManager::FOnStopCinemator>(this);
    FSourceManager->OnSlotOfPosition.Set<&TeqViewerManager::FOnSlotOfPosition>(this);
    FSourceManager->OnSetMatrix.Set<&TeqViewerManager::FOnSetMatrix>(this);
    FSourceManager->OnClearLocalizer.Set<&TeqViewerManager::FOnClearLocalizer>(this);

    // 9. The memory manager (its result is always empty).
    FMemory = std::make_unique<viewer::TyxMainMemoryManager>();
    FMemory->Initialization(1000);

    // 10. The DICOM package manager, when the program has an image maker.
    if (ImageMakerSlot() != nullptr) {
        FPackages = std::make_unique<TeqDicomPackageManager>(FMemory.get(), ImageMakerSlot());
        FPackages->Initialization();
        FPackages->OnLoadFilePart.Set<&TeqViewerManager::FOnLoadFilePart>(this);
        FPackages->OnLoadFilePartWithProgress.Set<&TeqViewerManager::FOnLoadFilePartWithProgress>(this);
        FPackages->OnDicomPackageLoaded.Set<&TeqViewerManager::FOnDicomPackageLoaded>(this);
        FPackages->OnForgetRequesters.Set<&TeqViewerManager::FOnForgetRequesters>(this);
        FPackages->OnDicomPackageReplaced.Set<&TeqViewerManager::FOnDicomPackageReplaced>(this);
    }

    // 11. The read time-out of the file-load queue.
    FBuffersTimeOut = sources::ClientSettingsFile().ReadBuffersTimeOut(0);

    // 12. The file-load queue (it reads its time-out itself).
    FQueue = std::make_unique<TeqQueueLoadFromFile>(*FSourceManager);
    FQueue->OnBusyChanged.Set<&TeqViewerManager::FOnQueueBusyChanged>(this);
    FQueue->SetTimeOut(FBuffersTimeOut);
    // 13. The localizer component with its window; its slice event is bound
    //     by the active slot's navigator, not here.
    const LocalizerWindowMaker& makeWindow = LocalizerWindowMakerSlot();
    FLocalizer = std::make_unique<viewer::TurOldLocolizerObject>(makeWindow ? makeWindow() : nullptr);
    FLocalizer->SetMemoryManager(FMemory.get());
    FLocalizer->OnSelectImage.Clear();
    FLocalizer->OnRefreshMemory.Set<&TeqViewerManager::FOnRefreshMemory>(this);
    // 14. The package display manager with its four slots, when there are
    //     packages to show.
    if (FPackages != nullptr) {
        FScreenCursor = std::make_unique<viewer::qt::ScreenCursor>();
        FLoadingCover = std::make_unique<viewer::qt::LoadingCover>(FSourceManager->GetLoadingForm());
        viewer::TeqShowDicomPackageManager::Services services;
        services.Interface = tools;
        services.Memory = FMemory.get();
        services.Localizer = FLocalizer.get();
        services.Loading = FLoadingCover.get();
        services.Cursor = FScreenCursor.get();
        FShow = std::make_unique<viewer::TeqShowDicomPackageManager>(services);
        FShow->Initialization();
        FShow->OnCanvasStateChanged.Set<&TeqViewerManager::FOnCanvasStateChanged>(this);
        FShow->OnHidePreselect.Set<&TeqViewerManager::FOnHidePreselect>(this);
        FShow->OnLoadFileInfo.Set<&TeqViewerManager::FOnLoadFileInfo>(this);
        FShow->OnDeleteDicomPackage.Set<&TeqViewerManager::FOnDeleteDicomPackage>(this);
        FShow->OnCanvasClosed.Set<&TeqViewerManager::FOnCanvasClosed>(this);
    }
    // 15. Every tab queries its source; the browser window is shown.
    FSourceManager->DefaultLoading();
    FSourceManager->ShowPreselect();

    // 16.
    platform::SetScreenCursor(platform::kDefaultCursor);
    return "";
}

TeqViewerManager::~TeqViewerManager() {
    FShow.reset();
    FPackages.reset();
    FMemory.reset();
    FQueue.reset();
    FLocalizer.reset();
    FSourceManager.reset();
    // Last: the user-interface component with the tool windows.
    if (UserInterfaseComponent == FUserInterface.get()) UserInterfaseComponent = nullptr;
    FUserInterface.reset();
    if (LogFileManager == FLogFile.get()) LogFileManager = nullptr;
    FLogFile.reset();

    // The main form outlives this object: its closures must not reach it.
    if (FMainForm.OnShowPreselect == platform::EventClosure<>::Of<&TeqViewerManager::FOnShowPreselect>(this))
        FMainForm.OnShowPreselect.Clear();
    if (FMainForm.OnCloseApplication == platform::EventClosure<>::Of<&TeqViewerManager::FOnCloseApplication>(this))
        FMainForm.OnCloseApplication.Clear();
}

void TeqViewerManager::FStopCinemator() {
    if (FShow != nullptr) FShow->StopCinemator();
}

void TeqViewerManager::FOnShowPreselect() {
    FStopCinemator();
    if (FSourceManager) FSourceManager->ShowPreselect();
}

void TeqViewerManager::FOnCloseApplication() {
    if (FClosing) return;
    FClosing = true;
    FStopCinemator();
    FMainForm.BeginClose();
}

// The view path

void TeqViewerManager::FOnSlotOfPosition(int position, int& slot) {
    const int first = FShow != nullptr ? FShow->GetFirstShownCanvas() : 1;
    slot = first + position - 1;
}

void TeqViewerManager::FOnBeforeSendToView() {
    platform::SetScreenCursor(viewer::kHourglassCursor);
    FStopCinemator();
    if (FShow != nullptr) FShow->ResetLink();
    FCloseLocalizer();
    FMainForm.ShowForm();
}

void TeqViewerManager::FOnSendToView(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                                     viewer::TyxRecordList& records, int slot, bool mpr) {
    if (FPackages == nullptr) return;
    // The package's magnifier draws into the picture of the magnifier adapter.
    viewer::TyxMagnifierView* magnifier =
        FUserInterface != nullptr ? FUserInterface->GetManager()->GetMagnifierManager()->GetMagnifierImage() : nullptr;
    const std::string text =
        FPackages->CreateDicomPackage(std::move(patient), std::move(records), slot, mpr, magnifier);
    if (text.empty()) return;
    if (widgets::TfmLoadingMPR* form = FSourceManager->GetLoadingForm()) form->hide();
    platform::SetScreenCursor(platform::kDefaultCursor);
    platform::ShowMessage(text);
}

void TeqViewerManager::FOnSendToLocalizer(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                                          viewer::TyxRecordList& records, int slot) {
    FStopCinemator();
    if (FShow != nullptr) FShow->ResetLink();
    // The package keeps the patient copy: the scouts' records name their series in it.
    if (FPackages != nullptr) FPackages->LoadLocalizer(std::move(patient), std::move(records), slot);
}

void TeqViewerManager::FOnLoadFilePart(const std::string& fileName, int32_t offset, int32_t length,
                                       viewer::TukShowPortBasis* port, uint64_t ticket,
                                       NUV_dicom::TeqSeriesContainerNode* series) {
    viewer::TyxPixelsBuffer* pixels = port != nullptr ? port->GetPixelsBuffer() : nullptr;
    if (pixels == nullptr || pixels->GetMainBuffer() == nullptr) {
        FatalExit("There is not enough memory to show one image");
        return;
    }
    FQueue->LoadFilePart(fileName, offset, length, port, ticket, series);
}

void TeqViewerManager::FOnLoadFilePartWithProgress(const std::string& fileName, int32_t offset, int32_t length,
                                                   viewer::TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                                   NUV_dicom::TeqSeriesContainerNode* series) {
    FQueue->LoadFilePartWithProgress(fileName, offset, length, image, table, series);
}

void TeqViewerManager::FOnDicomPackageLoaded(viewer::TyxDicomPackageBasis* package) {
    platform::SetScreenCursor(platform::kDefaultCursor);
    FMemory->PrepareDicomPackage(package);
    if (FShow != nullptr) {
        // The slot the package was made for: another View may have chosen
        // another slot while this package's lookup tables were coming in.
        FShow->ShowDicomPackage(package, FPackages->SlotOf(package));
        FSourceManager->SetParametersForButtons(FCanvasState());
    }
    if (FUserInterface != nullptr) FUserInterface->GetManager()->Show();
    FMainForm.HideForm();
    if (FShow != nullptr && FShow->IsAllShownCanvasesBusy())
        FSourceManager->HidePreselect();
    else
        FSourceManager->ShowPreselect();
    platform::SetScreenCursor(platform::kDefaultCursor);
}

void TeqViewerManager::FOnForgetRequesters(const std::vector<const void*>& requesters) {
    if (FQueue != nullptr) FQueue->ForgetRequesters(requesters);
}

}  // namespace sources

namespace sources {

std::string TeqViewerManager::FCanvasState() const {
    return std::to_string(FShow->GetLocation()) + FShow->GetCanvasMask();
}

void TeqViewerManager::FOnDicomPackageReplaced(const void* package) {
    // Only the identity is compared; the slot that shows the old package
    // and the localizer window let it go.
    auto* old = static_cast<viewer::TyxDicomPackageBasis*>(const_cast<void*>(package));
    if (FShow != nullptr) FShow->ForgetDicomPackage(old);
    if (FLocalizer != nullptr) FLocalizer->ForgetDicomPackage(old);
}

void TeqViewerManager::FOnDeleteDicomPackage(viewer::TyxDicomPackageBasis* package) {
    // The localizer window may hold the package while it is hidden.
    if (FLocalizer != nullptr) FLocalizer->ForgetDicomPackage(package);
    if (FPackages != nullptr) FPackages->DeleteDicomPackage(package);
}

void TeqViewerManager::FOnSetMatrix(int slot) {
    if (FShow != nullptr) FShow->SetMatrix(slot);
}

void TeqViewerManager::FOnStopCinemator() { FStopCinemator(); }

void TeqViewerManager::FOnQueueBusyChanged(bool idle) {
    if (FShow == nullptr) return;
    FShow->SetActiveEnabled(idle);
    if (idle)
        FShow->ResumeCinemator();
    else
        FShow->SuspendCinemator();
}

void TeqViewerManager::FOnLoadFileInfo(const std::string& fileName, viewer::TukInfoInterface* info,
                                       NUV_dicom::TeqSeriesContainerNode* series) {
    FQueue->LoadFileInfo(fileName, info, series);
}

void TeqViewerManager::FOnCanvasClosed() {
    if (FUserInterface != nullptr) FUserInterface->GetManager()->HideAll();
    FCloseLocalizer();
    FSourceManager->SetParametersForButtons(FCanvasState());
    FMainForm.ShowForm();
}

void TeqViewerManager::FOnCanvasStateChanged(int32_t layout, const std::string& mask) {
    FSourceManager->SetParametersForButtons(std::to_string(layout) + mask);
    if (FShow != nullptr && FShow->IsAllShownCanvasesBusy()) FSourceManager->HidePreselect();
}

void TeqViewerManager::FOnHidePreselect() { FSourceManager->HidePreselect(); }

void TeqViewerManager::FOnClearLocalizer() {
    if (FLocalizer != nullptr) FLocalizer->ClearCanvas();
}

void TeqViewerManager::FOnRefreshMemory() {
    if (FMemory != nullptr) FMemory->RefreshCurrentPackage();
}

void TeqViewerManager::FCloseLocalizer() {
    if (FLocalizer != nullptr) FLocalizer->Close();
}

}  // namespace sources
