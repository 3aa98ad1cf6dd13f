#pragma once
// The one object that builds the running system. The main form makes it
// 50 ms after start and calls Initialization, which creates every long-lived
// component in a fixed order and binds their event closures to this object's
// handlers; each handler routes one event on to the next component, so the
// components never refer to each other. The destructor deletes them in a
// fixed order.
//
// Built so far: the view path from the source manager through the DICOM
// package manager and the file-load queue into the package display manager's
// slots, the localizer component with its window (when the program has put
// in the window's maker), the zoom state, the shared character set, the main
// form's closures, the user-interface component with the tool windows (when
// the program has put in its maker), the hourglass cursor, the source
// manager, the read time-out and the orderly close.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sources/MainFormLink.h"
#include "viewer/packages/uDicomPackage.h"

namespace viewer {
class TyxMainMemoryManager;
class TukShowPortBasis;
class TeqShowDicomPackageManager;
class TukInfoInterface;
class LocalizerWindow;
class TurOldLocolizerObject;
namespace qt {
class ScreenCursor;
class LoadingCover;
}  // namespace qt
}  // namespace viewer

namespace sources {

class TeqSourceDicomFileManager;
class TezLogFile;
class UserInterfaceComponent;
class TeqDicomPackageManager;
class TeqQueueLoadFromFile;

class TeqViewerManager {
public:
    static constexpr const char* kZoomFileName = "MaxCountVisibleRecords.ini";

    // Reads the zoom state from the current folder.
    explicit TeqViewerManager(sources::MainFormLink& mainForm);
    // Deletes the components it made, in their order.
    virtual ~TeqViewerManager();
    TeqViewerManager(const TeqViewerManager&) = delete;
    TeqViewerManager& operator=(const TeqViewerManager&) = delete;

    // Creates and wires the components. Returns an error text, empty on
    // success; virtual so that a test can stand in a start-up that fails.
    virtual std::string Initialization();

    // The read time-out of step 11, for the file-load queue.
    int32_t GetBuffersTimeOut() const { return FBuffersTimeOut; }
    // The source manager made by step 8; null before.
    TeqSourceDicomFileManager* GetSourceManager() const { return FSourceManager.get(); }
    viewer::TyxMainMemoryManager* GetMemoryManager() const { return FMemory.get(); }
    // Null before step 10, and while the program has put in no image maker.
    TeqDicomPackageManager* GetDicomPackageManager() const { return FPackages.get(); }
    TeqQueueLoadFromFile* GetQueue() const { return FQueue.get(); }
    // The four viewing slots, made by step 14 when the package manager is.
    viewer::TeqShowDicomPackageManager* GetShowDicomPackageManager() const { return FShow.get(); }
    // The localizer component made by step 13; null before.
    viewer::TurOldLocolizerObject* GetLocalizer() const { return FLocalizer.get(); }

    // The maker of the packages' image objects that the program puts in
    // (not owned; it outlives every viewer manager made while it is set).
    // Without one no package is made.
    static void SetImageMaker(viewer::TyxAvailableDicomObjectMaker* maker);
    // The maker of the localizer window that the program puts in; without
    // one the localizer component has no window and shows nothing.
    using LocalizerWindowMaker = std::function<std::unique_ptr<viewer::LocalizerWindow>()>;
    static void SetLocalizerWindowMaker(LocalizerWindowMaker maker);

private:
    void FOnShowPreselect();
    void FOnCloseApplication();
    void FReadZoomState();
    // The view path: source manager, package manager and load queue.
    // The slot arrives as worked out at the press (FOnSlotOfPosition).
    void FOnSendToView(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient, viewer::TyxRecordList& records,
                       int slot, bool mpr);
    void FOnSendToLocalizer(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                            viewer::TyxRecordList& records, int slot);
    void FOnBeforeSendToView();
    void FOnLoadFilePart(const std::string& fileName, int32_t offset, int32_t length, viewer::TukShowPortBasis* port,
                         uint64_t ticket, NUV_dicom::TeqSeriesContainerNode* series);
    void FOnLoadFilePartWithProgress(const std::string& fileName, int32_t offset, int32_t length,
                                     viewer::TyxAvailableDicomObjectBasis* image, uint16_t* table,
                                     NUV_dicom::TeqSeriesContainerNode* series);
    void FOnDicomPackageLoaded(viewer::TyxDicomPackageBasis* package);
    void FOnForgetRequesters(const std::vector<const void*>& requesters);
    void FOnDicomPackageReplaced(const void* package);
    void FOnDeleteDicomPackage(viewer::TyxDicomPackageBasis* package);
    void FOnSetMatrix(int slot);
    void FOnStopCinemator();
    void FOnQueueBusyChanged(bool idle);
    void FOnLoadFileInfo(const std::string& fileName, viewer::TukInfoInterface* info,
                         NUV_dicom::TeqSeriesContainerNode* series);
    void FOnCanvasClosed();
    void FOnCanvasStateChanged(int32_t layout, const std::string& mask);
    void FOnHidePreselect();
    void FOnClearLocalizer();
    void FOnRefreshMemory();
    void FCloseLocalizer();
    // The layout index followed by the state mask, for the browser's buttons.
    std::string FCanvasState() const;
    void FStopCinemator();
    // The slot of position n counted from the first shown slot.
    void FOnSlotOfPosition(int position, int& slot);

    sources::MainFormLink& FMainForm;
    std::unique_ptr<UserInterfaceComponent> FUserInterface;
    std::unique_ptr<TeqSourceDicomFileManager> FSourceManager;
    std::unique_ptr<viewer::TyxMainMemoryManager> FMemory;
    std::unique_ptr<TeqDicomPackageManager> FPackages;
    std::unique_ptr<TeqQueueLoadFromFile> FQueue;
    std::unique_ptr<viewer::TurOldLocolizerObject> FLocalizer;
    std::unique_ptr<viewer::qt::ScreenCursor> FScreenCursor;
    std::unique_ptr<viewer::qt::LoadingCover> FLoadingCover;
    std::unique_ptr<viewer::TeqShowDicomPackageManager> FShow;
    // The process-wide work log (LogFileManager) while this manager lives.
    std::unique_ptr<TezLogFile> FLogFile;
    bool FClosing = false;
    int32_t FBuffersTimeOut = 0;
};

}  // namespace sources
