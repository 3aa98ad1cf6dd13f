/*
 * Sets up the sources a user can browse (current folder, local database, remote servers and discs)
 * and connects them to the browser window. A source is a client in the client manager plus a tab
 * in the frame, tied together by the client id. Initialization chooses the sources by mode. From
 * then on the frame's events become requests to the client manager or go to the view actions.
 * Patient lists that come back go to the frame, while files and listings are offered to the view
 * actions first and otherwise passed on through the manager's own events.
 */
#include "sources/TeqSourceDicomFileManager.h"

#include <cstdio>
#include <filesystem>

#include "catalogue/uFileManager.h"
#include "catalogue/uPatientListTools.h"
#include "platform/IniFile.h"
#include "platform/RootedName.h"
#include "platform_qt/Application.h"
#include "platform_qt/MessageService.h"
#include "sources/EditRequests.h"
#include "protocol/ReceiveBudget.h"
#include "localdb/uLocalDBLoader.h"

namespace sources {

namespace {

// The result ends with a slash, so that file names can be appended to it; the root folder "/"
// stays as it is.
std::string CurrentFolder() {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// A settings file of the current folder, its name matched without regard to case.
std::filesystem::path SettingsFile(const std::string& name) {
    std::error_code error;
    const platform::RootedName file = platform::resolveUnderRoot(std::filesystem::current_path(error), name);
    // When no matching file is found, the plain name is used, which is relative to the current
    // folder.
    return file ? file.path : std::filesystem::path(name);
}

bool IsFile(const std::filesystem::path& path) {
    // The overload with an error code does not throw: a missing or unreachable path just counts as
    // no file.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The folder a table lies in: where the local database's files go.
std::string FolderOf(const std::string& path) {
    // "/data/db/table.dat" gives "/data/db/" with its slash; a bare file name gives an empty
    // string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// TeqSourceDicomFileManager

TeqSourceDicomFileManager::TeqSourceDicomFileManager() : FLink(SourceManagerUILink::Current()) {
    // The view actions make the loading form, the first window.
    FClientManager = std::make_unique<TojClientManager>();
    // The view actions hold a reference to the client manager, so it must exist first. The frame's
    // events below are bound to this object, so it must be made before the frame is wired.
    FActions = std::make_unique<ViewActions>(*FClientManager, *this, FLink);

    const platform::ScreenRect area = FLink.DisplayArea();
    FWindow = std::make_unique<widgets::TSourceDicomFileUIForm>(QRect(area.left, area.top, area.width, area.height));
    FLink.CreateInfoPanels(*FWindow);
    FFrame = FLink.CreatePreselectFrame(*FWindow);
    FFrame->OnQuery.Set<&TeqSourceDicomFileManager::FOnQuery>(this);
    FFrame->OnClose.Set<&TeqSourceDicomFileManager::FOnClose>(this);
    FFrame->OnConnectServer.Set<&TeqSourceDicomFileManager::FOnConnectServer>(this);
    FFrame->OnSendToView.Set<&ViewActions::FOnSendToView>(FActions.get());
    FFrame->OnSendToLocalizer.Set<&ViewActions::FOnSendToLocalizer>(FActions.get());
    FFrame->OnEdit.Set<&TeqSourceDicomFileManager::FOnEdit>(this);
    FFrame->OnDelete.Set<&TeqSourceDicomFileManager::FOnDelete>(this);
    FFrame->OnSendToBurn.Forward(OnSendToBurn);
    FFrame->OnSendToLocalDB.Set<&ViewActions::FOnSendToLocalDB>(FActions.get());
    FFrame->OnBackupUpLoading.Set<&TeqSourceDicomFileManager::FOnBackupUpLoading>(this);
    // The frame gets a pointer to the member list, which is still empty here and is filled by
    // FInitRemoteDB. The list must therefore be changed in place.
    FFrame->SetServerList(&FServerList);

    FClientManager->OnPatientList.Set<&TeqSourceDicomFileManager::FOnPatientList>(this);
    FClientManager->OnFileLoaded.Set<&TeqSourceDicomFileManager::FOnFileLoaded>(this);
    FClientManager->OnFilePartLoaded.Forward(OnFilePartLoaded);
    FClientManager->OnFileInfoLoaded.Set<&TeqSourceDicomFileManager::FOnFileInfoLoaded>(this);
    FClientManager->OnMessage.Set<&TeqSourceDicomFileManager::FOnMessage>(this);

    FExistsCD = std::make_unique<NUV_dicom::TeqExistsCD>();
    FExistsCD->OnExistsCD.Set<&TeqSourceDicomFileManager::FOnExistsCD>(this);
}

TeqSourceDicomFileManager::~TeqSourceDicomFileManager() {
    // The preparators go before the client manager whose results they are handed.
    FActions->Stop();
    FExistsCD->Stop();
    FExistsCD.reset();
    // Once the client manager is gone, no more results can reach the frame, which is destroyed
    // next.
    FClientManager.reset();
    FFrame.reset();
    FLink.DeleteInfoPanels();
    FWindow.reset();
    // The view actions go last because the frame's events were bound to them. Their client manager
    // no longer exists at this point, so their destructor must not use it.
    FActions.reset();
}

// Returns an empty string in every case. A mode other than the two named here sets up no sources.
std::string TeqSourceDicomFileManager::Initialization(const std::string& mode) {
    // The mode must be stored before the sources are created, since reading the settings and
    // adding clients depend on it.
    FMode = mode;
    FActions->SetMode(mode);
    if (mode == "Pylaxon") FInitializationPylaxon();
    else if (mode == "QZ") FInitializationQZ();
    // Comes after the initialization, which finds out whether there is a local database and where
    // it lies.
    FActions->SetLocalDB(FLocalDBPresent, FLocalDBDrive);
    return "";
}

void TeqSourceDicomFileManager::ShowPreselect() {
    FWindow->show();
    // The browser stays on top; a window shown again keeps its old place in
    // the stacking order unless raised, under the slots that came meanwhile
    // (staying on top needs a window manager).
    FWindow->raise();
}

void TeqSourceDicomFileManager::HidePreselect() { FWindow->hide(); }

void TeqSourceDicomFileManager::DefaultLoading() { FFrame->DefaultLoading(); }

void TeqSourceDicomFileManager::SetParametersForButtons(const std::string& canvasState) {
    FFrame->SetParametersForButtons(canvasState);
}

void TeqSourceDicomFileManager::ReadFilePart(uint32_t tag, const std::string& fileName,
                                             const NUV_dicom::TurBufferObject& route, uint32_t offset,
                                             uint32_t length, uint8_t option1, uint8_t option2) {
    // The caller keeps its route; the client manager is given a copy of its own.
    FClientManager->ReadFilePart(tag, fileName, route.Clone(), offset, length, option1, option2);
}

void TeqSourceDicomFileManager::ReadFileInfo(uint32_t tag, const std::string& fileName,
                                             const NUV_dicom::TurBufferObject& route) {
    FClientManager->ReadFileInfo(tag, fileName, route.Clone());
}

// Sources of mode "Pylaxon"

void TeqSourceDicomFileManager::FInitializationPylaxon() {
    // An index file in the current folder makes that folder the sole source: no local database, no
    // servers and no watch for discs.
    if (FCreateCurrentLocalSource()) return;
    FLocalDBPresent = FCreateLocalDBSource();
    FCreateRemoteDBSources();
    FExistsCD->Start();
}

bool TeqSourceDicomFileManager::FCreateCurrentLocalSource() {
    const std::string folder = CurrentFolder();
    const platform::RootedName index = platform::resolveUnderRoot(folder, kIndexFile);
    if (!index || !IsFile(index.path)) return false;
    const int32_t id = FClientManager->AddLocalClient(folder, FMode);
    FFrame->CreatePylaxonCurrentLocalTab("Current Local", folder, id);
    // Tells FOnPatientList that the next patient list may be sent straight to the viewer.
    FCurrentLocal = true;
    return true;
}

bool TeqSourceDicomFileManager::FCreateLocalDBSource() {
    // An empty path means that there is no usable table, and then neither client nor tab is made.
    const std::string path = FReadLocalDBSettings(kSettingsFile);
    if (path.empty()) return false;
    FLocalDBDrive = FolderOf(path);
    const int32_t id = FClientManager->AddLocalDBClient(path);
    FFrame->CreatePylaxonLocalDBTab("Local DB", path, id);
    FCreateLocalDBLoader(path);
    return true;
}

// The loader is optional. If a folder is not configured or does not exist, or the loader refuses
// to initialize, the local database works on without it.
void TeqSourceDicomFileManager::FCreateLocalDBLoader(const std::string& table) {
    const platform::IniFile ini(SettingsFile(kSettingsFile));
    const std::string request = ini.ReadString("CopyFilesToLocalDB", "RequestFolder", "");
    const std::string series = ini.ReadString("LocalDB", "SeriesPath", "");
    std::error_code error;
    if (request.empty() || series.empty() || !std::filesystem::is_directory(request, error) ||
        !std::filesystem::is_directory(series, error))
        return;
    auto loader = std::make_unique<TLocalDBLoader>();
    if (!loader->Initialization(request, table, series)) return;
    // The scan timer is started only after a successful initialization, and the loader becomes a
    // member so that it outlives this call.
    loader->FScanTimer.SetInterval(1000);
    loader->FScanTimer.SetEnabled(true);
    FLocalDBLoader = std::move(loader);
}

// Returns the path of the local database table, or an empty string when none is configured or the
// file does not exist. Mode "QZ" first tries to create what is missing; the other mode just
// checks.
std::string TeqSourceDicomFileManager::FReadLocalDBSettings(const std::string& iniFileName) {
    FStatus.clear();
    const platform::IniFile ini(SettingsFile(iniFileName));
    const std::string table = ini.ReadString("LocalDB", "LocalDBPath", "");
    const std::string loader = ini.ReadString("LocalDB", "LoaderPath", "");
    const std::string series = ini.ReadString("LocalDB", "SeriesPath", "");
    const std::string request = ini.ReadString("CopyFilesToLocalDB", "RequestFolder", "");
    if (FMode == "QZ") {
        FStatus = "Not exists folder ";
        NUV_dicom::TukFileManager files;
        bool made = true;
        for (const std::string* folder : {&loader, &series, &request}) {
            // Stops at the first folder that cannot be made and names it in the status.
            if (!files.ForceFileFolder(*folder)) {
                FStatus += *folder;
                made = false;
                break;
            }
        }
        // A new table is created only when all three folders are there; an existing table is left
        // as it is.
        if (made && !table.empty() && !IsFile(table)) CreateLocalDBFile(table);
    }
    // Also catches a table that could not be created just above.
    if (!table.empty() && !IsFile(table)) {
        FStatus = "Not exists " + table;
        return "";
    }
    return table;
}

void TeqSourceDicomFileManager::FCreateRemoteDBSources() {
    // Tabs are made for all servers in the list, even when the dialog was not accepted and no
    // clients were added. FOnConnectServer can give such a server its client later.
    if (!FInitRemoteDB()) return;
    for (const PYLAXON_SERVER_INFO& server : FServerList)
        FFrame->CreatePylaxonRemoteDBTab("Remote DB", server.IPAddress, server.ClientId);
}

// False means that the dialog could not be made or loaded, and the caller then adds no remote
// tabs. A dialog that was shown gives true whatever its result; the result decides only whether
// clients are created.
bool TeqSourceDicomFileManager::FInitRemoteDB() {
    const ClientSettingsFile settings(SettingsFile(kSettingsFile));
    std::vector<std::string> addresses;
    std::unique_ptr<ConnectionDialogLink> dialog = FLink.CreateConnectionDialog();
    if (!dialog || !dialog->Load().empty()) return false;
    const int result = dialog->ShowModal();
    FOwnAddress = dialog->OwnIPAddress();
    FPort = dialog->Port();
    FUser = dialog->User();
    FUserMode = dialog->UserMode();
    // The dialog's address is the first entry and belongs to the main server at FServerList[0].
    // Both lists grow in step from here on, so that one index serves for both.
    addresses.push_back(dialog->IPAddress());
    // The dialog is destroyed before the pending events are handled, so that its window can
    // disappear before the remaining setup runs.
    dialog.reset();
    platform::ProcessMessages();

    const ClientSettingsFile::MainServer mainSettings = settings.ReadMainServer();
    PYLAXON_SERVER_INFO main;
    const platform::DateTime now = FNow();
    // An interval of 3 makes the period run from three months ago until now. Without an interval
    // the configured date is the start, and an unreadable date becomes zero, which leaves the
    // start open.
    if (mainSettings.interval > 0) {
        main.DateFrom = platform::incMonth(now, -mainSettings.interval);
    } else if (!platform::readDateTime(mainSettings.date, main.DateFrom)) {
        main.DateFrom = platform::DateTime{0};
    }
    main.IPAddress = mainSettings.ipAddress;
    main.DateTo = now;
    FServerList.clear();
    FServerList.push_back(main);
    FLoadServerList(settings.ReadServers(), addresses);
    ReceiveBudget::Shared().SetTotal(settings.ReadReceiveLimit());
    // Kept as a member because FOnConnectServer needs the same list for clients made later.
    FConfiguredServers = addresses;

    if (result == 1) {
        // Each tab's client asks its own server, and takes replies and series
        // from every server of the file: the one holding a series' files may
        // be another than the one that listed it.
        for (size_t i = 0; i < addresses.size() && i < FServerList.size(); ++i) {
            // The single-entry list names the server this client asks, while the last argument
            // lists all servers it takes answers from.
            FServerList[i].ClientId = FClientManager->AddRemoteClient(
                FPort, FOwnAddress, std::make_unique<FileNames>(FileNames{addresses[i]}), FUser, FUserMode,
                FConfiguredServers);
            // A failed client is only logged. Its negative id stays in the list, and the tab is
            // still created with it.
            if (FServerList[i].ClientId < 0)
                std::fprintf(stderr, "Remote sources: no remote client for server \"%s\"\n", addresses[i].c_str());
        }
    }
    return true;
}

// Appends to FServerList and to addresses in the same pass, which keeps the shared index valid.
void TeqSourceDicomFileManager::FLoadServerList(const std::vector<ClientSettingsFile::Server>& servers,
                                                std::vector<std::string>& addresses) {
    for (const ClientSettingsFile::Server& entry : servers) {
        PYLAXON_SERVER_INFO server;
        server.IPAddress = entry.ipAddress;
        // Unreadable limits widen the period: the start falls back to zero and the end to the
        // present.
        if (!platform::readDateTime(entry.dateFrom, server.DateFrom)) server.DateFrom = {0};
        if (!platform::readDateTime(entry.dateTo, server.DateTo)) server.DateTo = FNow();
        server.Message = entry.message;
        FServerList.push_back(server);
        addresses.push_back(server.IPAddress);
    }
}

// Discs

void TeqSourceDicomFileManager::FAddCDSource(const std::string& path) {
    if (FMode == "QZ") {
        const int32_t id = FClientManager->AddLocalClient(path, FMode);
        FFrame->CreateQZPylaxonCDTab("CD-ROM", path, id);
        FFrame->Refresh();
        return;
    }
    // A path that already has a client keeps it, so a disc reported twice does not get a second
    // tab.
    if (FClientManager->FindClientByPath(path)) return;
    const int32_t id = FClientManager->AddLocalClient(path, FMode);
    FFrame->CreatePylaxonCDTab("CD-ROM", path, id);
    FFrame->Refresh();
}

void TeqSourceDicomFileManager::FRemoveCDSource(const std::string& path) {
    // The id found for the path is used both to remove the client and to delete the tab; -1 means
    // that no tab shows this path.
    const int32_t id = FFrame->SearchByPath(path);
    if (id == -1) return;
    FClientManager->RemoveClient(static_cast<uint32_t>(id));
    FFrame->DeleteByIndex(id);
    FFrame->Refresh();
}

void TeqSourceDicomFileManager::FOnExistsCD(bool present, const std::string& root) {
    if (present) FAddCDSource(root);
    else FRemoveCDSource(root);
}

// Sources of mode "QZ"

void TeqSourceDicomFileManager::FInitializationQZ() {
    // Unlike in mode "Pylaxon", the current folder is not examined, so the database, the servers
    // and the discs are set up every time.
    FLocalDBPresent = FCreateQZLocalDBSource();
    FCreateQZRemoteDBSources();
    FExistsCD->Start();
}

bool TeqSourceDicomFileManager::FCreateQZLocalDBSource() {
    const std::string path = FReadLocalDBSettings(kQZSettingsFile);
    // Cleared before the test, so that no earlier folder remains when there is no local database.
    FLocalDBDrive.clear();
    if (path.empty()) return false;
    FLocalDBDrive = FolderOf(path);
    const int32_t id = FClientManager->AddLocalDBClient(path);
    FFrame->CreateQZLocalDBTab("Local DB", path, id);
    return true;
}

void TeqSourceDicomFileManager::FCreateQZRemoteDBSources() {
    if (!FInitRemoteDB()) return;
    // These tabs also receive the user and the user mode from the connection dialog, so
    // FInitRemoteDB must have run first.
    for (const PYLAXON_SERVER_INFO& server : FServerList)
        FFrame->CreateQZRemoteDBTab("Remote DB", server.IPAddress, server.ClientId, FUser, FUserMode);
}

// Events

void TeqSourceDicomFileManager::FOnQuery(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters,
                                         uint32_t clientId) {
    FClientManager->QueryPatientList(tag, filters, clientId);
}

void TeqSourceDicomFileManager::FOnClose() { HidePreselect(); }

// The number is an index into FServerList, not a client id. The id is preset to -1, which the
// caller gets back for an index out of range.
void TeqSourceDicomFileManager::FOnConnectServer(int32_t server, int32_t& clientId) {
    clientId = -1;
    if (server < 0 || static_cast<size_t>(server) >= FServerList.size()) return;
    clientId = FClientManager->AddRemoteClient(
        FPort, FOwnAddress, std::make_unique<FileNames>(FileNames{FServerList[static_cast<size_t>(server)].IPAddress}),
        FUser, FUserMode, FConfiguredServers);
}

// Actions of the browser's tabs

FileNames TeqSourceDicomFileManager::FGetSeriesFileList(const SeriesList& series) {
    // Gives one name per series, in the order of the selection: the last part of its folder, so
    // "/db/series/1.2.3/" becomes "1.2.3". Trailing separators are removed first, since otherwise
    // the last part would be empty.
    FileNames names;
    for (const NUV_dicom::TeqSeriesContainerNode* node : series) {
        std::string folder = node->Folder;
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        const size_t slash = folder.find_last_of("/\\");
        names.push_back(slash == std::string::npos ? folder : folder.substr(slash + 1));
    }
    return names;
}

void TeqSourceDicomFileManager::FOnEdit(const SeriesList& series, NUV_dicom::TeqEditContainer* values,
                                        const NUV_dicom::TeqFiltersContainer& filters, uint32_t tag,
                                        int32_t clientId) {
    if (series.empty() || !values) return;
    // One request per group of series that hold the same values, so that no
    // request names one patient's values for another's files.
    for (const EditRequest& request : EditRequestsFor(series, *values)) {
        // The route of the group's first series serves the group; the client manager cuts it, so it gets a copy.
        const NUV_dicom::TurBufferObject* route = request.series.front()->GetBufferObject();
        // A series without a route gets an empty buffer object, because the call below needs an
        // object to refer to.
        BufferPtr copy = route ? route->Clone() : std::make_unique<NUV_dicom::TurBufferObject>();
        FClientManager->EditSeries(tag, std::make_unique<FileNames>(FGetSeriesFileList(request.series)), request.edit,
                                   filters, *copy, static_cast<uint32_t>(clientId));
    }
}

void TeqSourceDicomFileManager::FOnDelete(const SeriesList& series, const NUV_dicom::TeqFiltersContainer& filters,
                                          uint32_t tag, int32_t clientId) {
    if (series.empty()) return;
    // One request deletes the whole selection, so the route of its first series serves for all of
    // them.
    const NUV_dicom::TurBufferObject* route = series.front()->GetBufferObject();
    BufferPtr copy = route ? route->Clone() : std::make_unique<NUV_dicom::TurBufferObject>();
    FClientManager->DeleteSeries(tag, std::make_unique<FileNames>(FGetSeriesFileList(series)), filters, *copy,
                                 static_cast<uint32_t>(clientId));
}

// No upload takes place here; the selection is ignored and a message is shown.
void TeqSourceDicomFileManager::FOnBackupUpLoading(const SeriesList&) { platform::ShowMessage(kUpload); }

void TeqSourceDicomFileManager::FOnPatientList(uint32_t tag, PatientListPtr& list) {
    if (!list) return;
    FFrame->AddPatientList(tag, *list);
    // Applies to the first list after a start from the current folder. The flag is cleared at
    // once, so later queries do not open the viewer by themselves, and a list with mixed
    // modalities is left for the user to choose from.
    if (FCurrentLocal) {
        FCurrentLocal = false;
        if (NUV_dicom::TeqPatientListTools().IsOneModality(*list)) FFrame->SendFirstPatientToView(tag, *list);
    }
    // The list is used up here. This must stay the last step, because the frame works on the same
    // object above.
    list.reset();
}

// Whole files and listings answer the preparation under way or, when they
// are not its, go on to the file-load queue.
void TeqSourceDicomFileManager::FOnFileLoaded(uint32_t tag, BufferPtr& buffer) {
    // True means that the preparation under way has taken the buffer, so it must not be passed on
    // as well.
    if (FActions->TakeFile(tag, buffer)) return;
    OnFileLoaded(tag, buffer);
}

void TeqSourceDicomFileManager::FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing) {
    if (FActions->TakeListing(tag, listing)) return;
    OnFileInfoLoaded(tag, listing);
}

// Messages

void TeqSourceDicomFileManager::FOnMessage(uint32_t, std::string& text) {
    // An empty text stands for the notice that a burn job was queued; any other text is shown as
    // it came.
    FLink.ShowDialogBox(text.empty() ? kBurnQueued : text);
}

}  // namespace sources
