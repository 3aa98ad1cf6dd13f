#pragma once
// The back end of the series browser. It owns the browser window with its
// frame, the client manager and the disc watcher. At start it makes the
// sources of its mode: for each a client and a tab that carries the
// client's id. Then it opens and closes disc tabs as discs come and go,
// passes each tab's query to the client manager, hands arriving patient
// lists to their tabs and relays file results to the file-load queue. The
// browser's View, MPR, Localizer and Store Local go to its view actions
// (ViewActions), which fire its events for the viewer manager.
//
// Mode "Pylaxon": the current folder alone when it holds "StatInfo.dat"
// ("Current Local"); otherwise the local database of "VIVAVUvudur.ini", the
// remote servers and a tab per disc that carries "StatInfo.dat". Mode "QZ"
// (tests only) reads "WorkStation.ini" and makes the local database's
// folders.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uExistsCD.h"
#include "platform/DateTime.h"
#include "platform/Timer.h"
#include "sources/ClientSettingsFile.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TojClientManager.h"
#include "sources/ViewActions.h"
#include "widgets/TSourceDicomFileUIForm.h"

namespace platform {
class IniFile;
}

namespace widgets {
class TfmLoadingMPR;
}

namespace sources {

// One remote server; element 0 of the list is the main server.
struct PYLAXON_SERVER_INFO {
    std::string IPAddress;
    int32_t ClientId = -1;  // -1 while the server has no client
    platform::DateTime DateFrom;
    platform::DateTime DateTo;
    std::string Message;
};

class TLocalDBLoader;

class TeqSourceDicomFileManager : public ViewActionEvents {
public:
    static constexpr const char* kSettingsFile = "VIVAVUvudur.ini";
    static constexpr const char* kQZSettingsFile = "WorkStation.ini";
    static constexpr const char* kIndexFile = "StatInfo.dat";
    static constexpr const char* kBurnQueued = "CD Burning - Queued Successfully ";
    static constexpr const char* kUpload = "SDFM FOnBackupUpLoading";

    TeqSourceDicomFileManager();
    virtual ~TeqSourceDicomFileManager();
    TeqSourceDicomFileManager(const TeqSourceDicomFileManager&) = delete;
    TeqSourceDicomFileManager& operator=(const TeqSourceDicomFileManager&) = delete;

    // "Pylaxon" or "QZ" makes that mode's sources; any other text none.
    // Returns the empty text.
    std::string Initialization(const std::string& mode);

    void ShowPreselect();
    void HidePreselect();
    void DefaultLoading();
    void SetParametersForButtons(const std::string& canvasState);

    // For the file-load queue: the read goes out with the tag (its reply
    // comes back with it) and a copy of the route.
    void ReadFilePart(uint32_t tag, const std::string& fileName, const NUV_dicom::TurBufferObject& route,
                      uint32_t offset, uint32_t length, uint8_t option1, uint8_t option2);
    void ReadFileInfo(uint32_t tag, const std::string& fileName, const NUV_dicom::TurBufferObject& route);

    const std::string& GetMode() const { return FMode; }
    const std::string& GetStatus() const { return FStatus; }
    bool IsCurrentLocal() const { return FCurrentLocal; }
    bool IsLocalDBPresent() const { return FLocalDBPresent; }
    const std::string& GetLocalDBDrive() const { return FLocalDBDrive; }
    // The local database's loader; null when the settings name no request
    // folder or series root.
    TLocalDBLoader* GetLocalDBLoader() const { return FLocalDBLoader.get(); }
    const std::vector<PYLAXON_SERVER_INFO>& GetServerList() const { return FServerList; }
    TojClientManager& GetClientManager() { return *FClientManager; }
    NUV_dicom::TeqExistsCD& GetExistsCD() { return *FExistsCD; }
    PreselectFrameLink& GetFrame() { return *FFrame; }
    QWidget& GetWindow() { return *FWindow; }
    // The loading form; null while the program has none.
    widgets::TfmLoadingMPR* GetLoadingForm() const { return FActions->GetLoadingForm(); }
    // The View, MPR, Localizer and Store Local actions of the browser.
    ViewActions& GetViewActions() { return *FActions; }

    // The clock the remote settings' dates are taken from.
    void SetNow(std::function<platform::DateTime()> now) { FNow = std::move(now); }

    // The client manager's file results (the receiver moves out what it
    // keeps): whole files and listings that no view action takes, and every
    // file part (forwarded as it comes).
    platform::EventClosure<uint32_t, BufferPtr&> OnFileLoaded;
    platform::EventClosure<uint32_t, BufferPtr&, uint8_t> OnFilePartLoaded;
    platform::EventClosure<uint32_t, ListingPtr&> OnFileInfoLoaded;
    platform::EventClosure<> OnStopCinemator;  // never fired
    // (series, button mode): nothing receives it.
    platform::EventClosure<const SeriesList&, int> OnSendToBurn;

    // The folder names of the series, in order: the last component of each
    // series' folder.
    static FileNames FGetSeriesFileList(const SeriesList& series);

    // The preparation of the last view action; null when none is under way.
    TeqSendToViewPreparator* GetPreparator() const { return FActions->GetPreparator(); }
    // The free bytes of the local database's drive; a test puts in its own.
    void SetDiskFree(std::function<int64_t(const std::string&)> diskFree) {
        FActions->SetDiskFree(std::move(diskFree));
    }

private:
    void FInitializationPylaxon();
    void FInitializationQZ();
    bool FCreateCurrentLocalSource();
    bool FCreateLocalDBSource();
    // The loader of the local database, when [CopyFilesToLocalDB]
    // "RequestFolder" and [LocalDB] "SeriesPath" name existing folders.
    void FCreateLocalDBLoader(const std::string& table);
    bool FCreateQZLocalDBSource();
    std::string FReadLocalDBSettings(const std::string& iniFileName);
    void FCreateRemoteDBSources();
    void FCreateQZRemoteDBSources();
    bool FInitRemoteDB();
    // The servers of the file's sections, after the main one.
    void FLoadServerList(const std::vector<ClientSettingsFile::Server>& servers, std::vector<std::string>& addresses);
    void FAddCDSource(const std::string& path);
    void FRemoveCDSource(const std::string& path);

    void FOnQuery(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters, uint32_t clientId);
    void FOnClose();
    void FOnConnectServer(int32_t server, int32_t& clientId);
    void FOnEdit(const SeriesList& series, NUV_dicom::TeqEditContainer* values,
                 const NUV_dicom::TeqFiltersContainer& filters, uint32_t tag, int32_t clientId);
    void FOnDelete(const SeriesList& series, const NUV_dicom::TeqFiltersContainer& filters, uint32_t tag,
                   int32_t clientId);
    void FOnBackupUpLoading(const SeriesList& series);
    void FOnPatientList(uint32_t tag, PatientListPtr& list);
    void FOnFileLoaded(uint32_t tag, BufferPtr& buffer);
    void FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing);
    void FOnMessage(uint32_t tag, std::string& text);
    void FOnExistsCD(bool present, const std::string& root);

    std::vector<PYLAXON_SERVER_INFO> FServerList;
    // Every server address of the connection dialog and the file: whose
    // replies and series every remote client takes.
    FileNames FConfiguredServers;
    std::string FOwnAddress;
    std::string FUser;
    std::string FUserMode;
    uint16_t FPort = 0;
    std::string FMode;
    std::string FStatus;
    bool FCurrentLocal = false;
    bool FLocalDBPresent = false;
    SourceManagerUILink& FLink;
    std::unique_ptr<TojClientManager> FClientManager;
    std::unique_ptr<ViewActions> FActions;
    std::unique_ptr<widgets::TSourceDicomFileUIForm> FWindow;
    std::unique_ptr<PreselectFrameLink> FFrame;
    std::unique_ptr<NUV_dicom::TeqExistsCD> FExistsCD;
    std::string FLocalDBDrive;
    std::function<platform::DateTime()> FNow = platform::now;
    // Takes series from the request folder into the local database; made
    // last, so it goes first.
    std::unique_ptr<TLocalDBLoader> FLocalDBLoader;
};

}  // namespace sources
