#pragma once
// The back end of the series browser. It owns the browser window with its
// frame, the client manager and the disc watcher. At start it makes the
// sources of its mode: for each a client and a tab that carries the
// client's id. Then it opens and closes disc tabs as discs come and go,
// passes each tab's query to the client manager, hands arriving patient
// lists to their tabs and relays file results to the file-load queue.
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

#include <QWidget>

#include "catalogue/uExistsCD.h"
#include "platform/DateTime.h"
#include "platform/Timer.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TeqSendToViewPreparator.h"
#include "sources/TojClientManager.h"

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

// The browser window: stay-on-top, 532 x 627, silver, centred across the
// display area and 121 pixels below its top.
class TSourceDicomFileUIForm : public QWidget {
public:
    static constexpr int kWidth = 532;
    static constexpr int kHeight = 627;
    static constexpr int kDesignTop = 121;

    explicit TSourceDicomFileUIForm(SourceManagerUILink& link);
    ~TSourceDicomFileUIForm() override;

private:
    SourceManagerUILink& FLink;
};

// The loading form while the source manager lives; null otherwise.
extern QWidget* fmLoadingMPR;

class TLocalDBLoader;

class TeqSourceDicomFileManager {
public:
    static constexpr const char* kSettingsFile = "VIVAVUvudur.ini";
    static constexpr const char* kQZSettingsFile = "WorkStation.ini";
    static constexpr const char* kIndexFile = "StatInfo.dat";
    static constexpr const char* kBurnQueued = "CD Burning - Queued Successfully ";
    static constexpr const char* kDiskSpace = "Insufficient Disk Space. Please delete unnecessary records.";
    static constexpr const char* kNoLocalDB = "Local DB not exists.";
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
    widgets::TfmLoadingMPR* GetLoadingForm() const;

    // The clock the remote settings' dates are taken from.
    void SetNow(std::function<platform::DateTime()> now) { FNow = std::move(now); }

    // Relays of the client manager's file results (the receiver moves out what it keeps).
    platform::EventClosure<uint32_t, BufferPtr&> OnFileLoaded;
    platform::EventClosure<uint32_t, BufferPtr&, uint8_t> OnFilePartLoaded;
    platform::EventClosure<uint32_t, ListingPtr&> OnFileInfoLoaded;
    platform::EventClosure<> OnStopCinemator;  // never fired
    // Fired before the selection of a View, MPR or Localizer is prepared;
    // then OnSetMatrix (slot) for View and MPR, OnClearLocalizer for Localizer.
    platform::EventClosure<> OnBeforeSendToView;
    // Asked at the press: (position n of the browser's buttons, slot) sets
    // the slot that position names now; without a receiver the slot is the
    // position. That slot goes through the preparation unchanged, so the
    // package lands where it was pressed even when the first shown slot
    // moved while its files were read.
    platform::EventClosure<int, int&> OnSlotOfPosition;
    platform::EventClosure<int> OnSetMatrix;
    platform::EventClosure<> OnClearLocalizer;
    // (series, button mode): nothing receives it.
    platform::EventClosure<const SeriesList&, int> OnSendToBurn;

    // The folder names of the series, in order: the last component of each
    // series' folder.
    static FileNames FGetSeriesFileList(const SeriesList& series);

    // The view actions, each once its selection is prepared: (patient copy,
    // records, slot, MPR flag) and (patient copy, records, slot), the slot
    // worked out at the press;
    // the receiver moves out what it keeps.
    platform::EventClosure<std::unique_ptr<NUV_dicom::TeqPatientContainerNode>&, viewer::TyxRecordList&, int, bool>
        OnSendToView;
    platform::EventClosure<std::unique_ptr<NUV_dicom::TeqPatientContainerNode>&, viewer::TyxRecordList&, int>
        OnSendToLocalizer;
    // (series with their records): nothing receives it.
    platform::EventClosure<const SeriesList&> OnSendToLocalDB;

    // The preparation of the last view action; null when none is under way.
    TeqSendToViewPreparator* GetPreparator() const { return FPreparator.get(); }
    // The free bytes of the local database's drive; a test puts in its own.
    void SetDiskFree(std::function<int64_t(const std::string&)> diskFree) { FDiskFree = std::move(diskFree); }

    // "dd/mm/yyyy" with an optional "hh:nn[:ss]"; false when it is neither.
    static bool ReadDateTime(const std::string& text, platform::DateTime& value);
    // The same time of day `months` months later (earlier when negative),
    // the day clipped to the month's length.
    static platform::DateTime IncMonth(platform::DateTime value, int months);

protected:
    // Prepares the selection (its records, files and pixel representation)
    // for the viewer: `view` false for the localizer. One preparation at a
    // time; the client manager's whole files and listings are handed to it
    // first. One that gets no answer ends after the read time-out with a
    // message, so that the next action works.
    virtual void FStartPreparation(const SeriesList& series, int slot, bool mpr, bool view);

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
    void FLoadServerList(const platform::IniFile& ini, std::vector<std::string>& addresses);
    void FAddCDSource(const std::string& path);
    void FRemoveCDSource(const std::string& path);

    void FOnQuery(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters, uint32_t clientId);
    void FOnClose();
    void FOnConnectServer(int32_t server, int32_t& clientId);
    void FOnSendToView(const SeriesList& series, int position, bool mpr);
    void FOnSendToLocalizer(const SeriesList& series, int position);
    // The slot that `position` names at the press.
    int FSlotOf(int position);
    void FOnEdit(const SeriesList& series, NUV_dicom::TeqEditContainer* values,
                 const NUV_dicom::TeqFiltersContainer& filters, uint32_t tag, int32_t clientId);
    void FOnDelete(const SeriesList& series, const NUV_dicom::TeqFiltersContainer& filters, uint32_t tag,
                   int32_t clientId);
    void FOnSendToBurn(const SeriesList& series, int mode);
    void FOnBackupUpLoading(const SeriesList& series);
    void FOnPatientList(uint32_t tag, PatientListPtr& list);
    void FOnFileLoaded(uint32_t tag, BufferPtr& buffer);
    void FOnFilePartLoaded(uint32_t tag, BufferPtr& buffer, uint8_t status);
    void FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing);
    void FOnMessage(uint32_t tag, std::string& text);
    void FOnExistsCD(bool present, const std::string& root);

    // The ends of the preparations.
    void FOnViewPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient, viewer::TyxRecordList& records,
                         int slot, bool mpr);
    void FOnLocalizerPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                              viewer::TyxRecordList& records, int slot, bool mpr);
    void FOnPreparationFailed(const std::string& text);
    void FOnSendToLocalDB(const SeriesList& series);
    void FOnSeriesListPrepared(const SeriesList& series);
    void FOnSeriesListFailed(const std::string& text);
    // A view action's selection is being prepared.
    bool FIsPreparing() const;
    // The finished preparator goes once its completion handler has returned.
    void FReleasePreparator();

    std::vector<PYLAXON_SERVER_INFO> FServerList;
    std::string FOwnAddress;
    std::string FUser;
    std::string FUserMode;
    uint16_t FPort = 0;
    std::string FMode;
    std::string FStatus;
    bool FCurrentLocal = false;
    bool FLocalDBPresent = false;
    SourceManagerUILink& FLink;
    std::unique_ptr<QWidget> FLoadingForm;
    std::unique_ptr<TSourceDicomFileUIForm> FWindow;
    std::unique_ptr<PreselectFrameLink> FFrame;
    std::unique_ptr<TojClientManager> FClientManager;
    std::unique_ptr<NUV_dicom::TeqExistsCD> FExistsCD;
    std::string FLocalDBDrive;
    std::function<platform::DateTime()> FNow = platform::now;
    std::unique_ptr<TeqSendToViewPreparator> FPreparator;
    std::unique_ptr<TeqSeriesListWithStaticInfoPreparator> FListPreparator;
    std::vector<std::unique_ptr<TeqSendToViewPreparator>> FFinished;
    std::function<int64_t(const std::string&)> FDiskFree;
    platform::DeferredCalls FDeferred;
    // Takes series from the request folder into the local database; made
    // last, so it goes first.
    std::unique_ptr<TLocalDBLoader> FLocalDBLoader;
};

}  // namespace sources
