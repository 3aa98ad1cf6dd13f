#include "sources/TeqViewerManager.h"

#include <filesystem>

#include "catalogue/uPatientList.h"
#include "platform/IniFile.h"
#include "platform/RootedName.h"
#include "platform/Text.h"
#include "platform/qt/Application.h"
#include "platform/qt/Cursors.h"
#include "sources/ClientSettingsFile.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/UserInterfaceComponent.h"
#include "sources/localdb/TezLogFile.h"
#include "sources/localdb/uLocalDBFolders.h"
#include "viewer/CursorNumbers.h"
#include "viewer/ZoomState.h"

namespace sources {

TeqViewerManager::TeqViewerManager(sources::MainFormLink& mainForm) : FMainForm(mainForm) {
    // Seam: clear the component globals (ShowDicomPackageManager,
    // DicomPackageManager, MainMemoryManager, QueueLoadFromFile,
    // LocolizerComponent, UserInterfaseComponent) as they come to exist.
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
    //    always empty). Seam: bind OnSendToView, OnSendToLocalizer,
    //    OnBeforeSendToView, OnStopCinemator, OnSetMatrix, OnClearLocalizer.
    FSourceManager = std::make_unique<TeqSourceDicomFileManager>();
    FSourceManager->Initialization("Pylaxon");
    // 9. Seam: create MainMemoryManager, Initialization(1000).
    // 10. Seam: create DicomPackageManager, Initialization; bind
    //     OnLoadFilePart, OnLoadFilePartWithProgress, OnDicomPackageLoaded,
    //     OnDicomPackageReplaced.

    // 11. The read time-out of the file-load queue.
    FBuffersTimeOut = sources::ClientSettingsFile().ReadBuffersTimeOut(0);

    // 12. Seam: create QueueLoadFromFile on the source manager, bind
    //     OnBusyChanged, SetTimeOut(FBuffersTimeOut).
    // 13. Seam: create LocolizerComponent, SetMemoryManager, clear its first
    //     closure, bind OnRefreshMemory.
    // 14. Seam: create ShowDicomPackageManager, Initialization; bind
    //     OnCanvasStateChanged, OnHidePreselect, OnLoadFileInfo,
    //     OnDeleteDicomPackage, OnCanvasClosed.
    // 15. Every tab queries its source; the browser window is shown.
    FSourceManager->DefaultLoading();
    FSourceManager->ShowPreselect();

    // 16.
    platform::SetScreenCursor(platform::kDefaultCursor);
    return "";
}

TeqViewerManager::~TeqViewerManager() {
    // Seam, in this order, each only when set and its global cleared after:
    // ShowDicomPackageManager, DicomPackageManager, MainMemoryManager,
    // QueueLoadFromFile, LocolizerComponent.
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

void TeqViewerManager::FOnShowPreselect() {
    // Seam: StopCinemator on the package display manager.
    if (FSourceManager) FSourceManager->ShowPreselect();
}

void TeqViewerManager::FOnCloseApplication() {
    if (FClosing) return;
    FClosing = true;
    // Seam: StopCinemator on the package display manager.
    FMainForm.BeginClose();
}

}  // namespace sources
