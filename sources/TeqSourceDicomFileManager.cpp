#include "sources/TeqSourceDicomFileManager.h"

#include <QPalette>

#include <cstdio>
#include <filesystem>

#include "catalogue/uFileManager.h"
#include "catalogue/uPatientListTools.h"
#include "platform/IniFile.h"
#include "platform/RootedName.h"
#include "platform/qt/Application.h"
#include "platform/qt/Cursors.h"
#include "platform/qt/MessageService.h"
#include "sources/EditRequests.h"
#include "sources/localdb/uLocalDBLoader.h"
#include "widgets/TfmLoadingMPR.h"

namespace sources {

QWidget* fmLoadingMPR = nullptr;

namespace {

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
    return file ? file.path : std::filesystem::path(name);
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The folder a table lies in: where the local database's files go.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// TSourceDicomFileUIForm

TSourceDicomFileUIForm::TSourceDicomFileUIForm(SourceManagerUILink& link)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FLink(link) {
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(palette);
    setAutoFillBackground(true);
    const platform::ScreenRect area = FLink.DisplayArea();
    move(area.left + (area.width - kWidth) / 2, area.top + kDesignTop);
    FLink.CreateInfoPanels(*this);
}

TSourceDicomFileUIForm::~TSourceDicomFileUIForm() { FLink.DeleteInfoPanels(); }

// TeqSourceDicomFileManager

TeqSourceDicomFileManager::TeqSourceDicomFileManager() : FLink(SourceManagerUILink::Current()) {
    FLoadingForm = FLink.CreateLoadingForm();
    if (FLoadingForm) FLoadingForm->hide();
    fmLoadingMPR = FLoadingForm.get();

    FWindow = std::make_unique<TSourceDicomFileUIForm>(FLink);
    FFrame = FLink.CreatePreselectFrame(*FWindow);
    FFrame->OnQuery.Set<&TeqSourceDicomFileManager::FOnQuery>(this);
    FFrame->OnClose.Set<&TeqSourceDicomFileManager::FOnClose>(this);
    FFrame->OnConnectServer.Set<&TeqSourceDicomFileManager::FOnConnectServer>(this);
    FFrame->OnSendToView.Set<&TeqSourceDicomFileManager::FOnSendToView>(this);
    FFrame->OnSendToLocalizer.Set<&TeqSourceDicomFileManager::FOnSendToLocalizer>(this);
    FFrame->OnEdit.Set<&TeqSourceDicomFileManager::FOnEdit>(this);
    FFrame->OnDelete.Set<&TeqSourceDicomFileManager::FOnDelete>(this);
    FFrame->OnSendToBurn.Set<&TeqSourceDicomFileManager::FOnSendToBurn>(this);
    FFrame->OnSendToLocalDB.Set<&TeqSourceDicomFileManager::FOnSendToLocalDB>(this);
    FFrame->OnBackupUpLoading.Set<&TeqSourceDicomFileManager::FOnBackupUpLoading>(this);
    FFrame->SetServerList(&FServerList);

    FClientManager = std::make_unique<TojClientManager>();
    FClientManager->OnPatientList.Set<&TeqSourceDicomFileManager::FOnPatientList>(this);
    FClientManager->OnFileLoaded.Set<&TeqSourceDicomFileManager::FOnFileLoaded>(this);
    FClientManager->OnFilePartLoaded.Set<&TeqSourceDicomFileManager::FOnFilePartLoaded>(this);
    FClientManager->OnFileInfoLoaded.Set<&TeqSourceDicomFileManager::FOnFileInfoLoaded>(this);
    FClientManager->OnMessage.Set<&TeqSourceDicomFileManager::FOnMessage>(this);

    FExistsCD = std::make_unique<NUV_dicom::TeqExistsCD>();
    FExistsCD->OnExistsCD.Set<&TeqSourceDicomFileManager::FOnExistsCD>(this);
}

TeqSourceDicomFileManager::~TeqSourceDicomFileManager() {
    // The preparators go before the client manager whose results they are handed.
    FPreparator.reset();
    FFinished.clear();
    FListPreparator.reset();
    FExistsCD->Stop();
    FExistsCD.reset();
    FClientManager.reset();
    FFrame.reset();
    FWindow.reset();
    fmLoadingMPR = nullptr;
    FLoadingForm.reset();
}

std::string TeqSourceDicomFileManager::Initialization(const std::string& mode) {
    FMode = mode;
    if (mode == "Pylaxon") FInitializationPylaxon();
    else if (mode == "QZ") FInitializationQZ();
    return "";
}

widgets::TfmLoadingMPR* TeqSourceDicomFileManager::GetLoadingForm() const {
    return dynamic_cast<widgets::TfmLoadingMPR*>(FLoadingForm.get());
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
    FClientManager->ReadFilePart(tag, fileName, route.Clone(), offset, length, option1, option2);
}

void TeqSourceDicomFileManager::ReadFileInfo(uint32_t tag, const std::string& fileName,
                                             const NUV_dicom::TurBufferObject& route) {
    FClientManager->ReadFileInfo(tag, fileName, route.Clone());
}

// Sources of mode "Pylaxon"

void TeqSourceDicomFileManager::FInitializationPylaxon() {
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
    FCurrentLocal = true;
    return true;
}

bool TeqSourceDicomFileManager::FCreateLocalDBSource() {
    const std::string path = FReadLocalDBSettings(kSettingsFile);
    if (path.empty()) return false;
    FLocalDBDrive = FolderOf(path);
    const int32_t id = FClientManager->AddLocalDBClient(path);
    FFrame->CreatePylaxonLocalDBTab("Local DB", path, id);
    FCreateLocalDBLoader(path);
    return true;
}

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
    loader->FScanTimer.SetInterval(1000);
    loader->FScanTimer.SetEnabled(true);
    FLocalDBLoader = std::move(loader);
}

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
            if (!files.ForceFileFolder(*folder)) {
                FStatus += *folder;
                made = false;
                break;
            }
        }
        if (made && !table.empty() && !IsFile(table)) CreateLocalDBFile(table);
    }
    if (!table.empty() && !IsFile(table)) {
        FStatus = "Not exists " + table;
        return "";
    }
    return table;
}

void TeqSourceDicomFileManager::FCreateRemoteDBSources() {
    if (!FInitRemoteDB()) return;
    for (const PYLAXON_SERVER_INFO& server : FServerList)
        FFrame->CreatePylaxonRemoteDBTab("Remote DB", server.IPAddress, server.ClientId);
}

bool TeqSourceDicomFileManager::ReadDateTime(const std::string& text, platform::DateTime& value) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
    const std::string trimmed = text;
    if (std::sscanf(trimmed.c_str(), "%2d/%2d/%4d%n", &day, &month, &year, &used) != 3) return false;
    const std::string rest = trimmed.substr(static_cast<size_t>(used));
    if (!platform::isValidDate(year, month, day)) return false;
    platform::DateTime time{};
    if (!rest.empty()) {
        int consumed = 0;
        const int read = std::sscanf(rest.c_str(), " %2d:%2d%n:%2d%n", &hour, &minute, &consumed, &second, &consumed);
        if (read < 2 || static_cast<size_t>(consumed) != rest.size()) return false;
        if (hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) return false;
        time = platform::encodeTime(hour, minute, second, 0);
    }
    value.value = platform::encodeDate(year, month, day).value + time.value;
    return true;
}

platform::DateTime TeqSourceDicomFileManager::IncMonth(platform::DateTime value, int months) {
    const platform::DateTimeParts p = platform::decode(value);
    int total = p.year * 12 + (p.month - 1) + months;
    const int year = total / 12, month = total % 12 + 1;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = lengths[month - 1] + (month == 2 && platform::isLeapYear(year) ? 1 : 0);
    const int day = p.day < last ? p.day : last;
    if (!platform::isValidDate(year, month, day)) return value;
    return {platform::encodeDate(year, month, day).value +
            platform::encodeTime(p.hour, p.minute, p.second, p.millisecond).value};
}

bool TeqSourceDicomFileManager::FInitRemoteDB() {
    const platform::IniFile ini(SettingsFile(kSettingsFile));
    std::vector<std::string> addresses;
    std::unique_ptr<ConnectionDialogLink> dialog = FLink.CreateConnectionDialog();
    if (!dialog || !dialog->Load().empty()) return false;
    const int result = dialog->ShowModal();
    FOwnAddress = dialog->OwnIPAddress();
    FPort = dialog->Port();
    FUser = dialog->User();
    FUserMode = dialog->UserMode();
    addresses.push_back(dialog->IPAddress());
    dialog.reset();
    platform::ProcessMessages();

    PYLAXON_SERVER_INFO main;
    const platform::DateTime now = FNow();
    const int32_t interval = ini.ReadInteger("Vivavuvudur", "Interval", 0);
    if (interval > 0) {
        main.DateFrom = IncMonth(now, -interval);
    } else if (!ReadDateTime(ini.ReadString("Vivavuvudur", "Date", ""), main.DateFrom)) {
        main.DateFrom = platform::DateTime{0};
    }
    main.IPAddress = ini.ReadString("Vivavuvudur", "IPAddress", "");
    main.DateTo = now;
    FServerList.clear();
    FServerList.push_back(main);
    FLoadServerList(ini, addresses);

    if (result == 1) {
        for (size_t i = 0; i < addresses.size() && i < FServerList.size(); ++i)
            FServerList[i].ClientId = FClientManager->AddRemoteClient(
                FPort, FOwnAddress, std::make_unique<FileNames>(FileNames{addresses[i]}), FUser, FUserMode);
    }
    return true;
}

void TeqSourceDicomFileManager::FLoadServerList(const platform::IniFile& ini, std::vector<std::string>& addresses) {
    const int32_t count = ini.ReadInteger("Vivavuvudur", "CountPylaxonServer", 0);
    for (int32_t i = 1; i <= count; ++i) {
        const std::string section = "PylaxonServer" + std::to_string(i);
        PYLAXON_SERVER_INFO server;
        server.IPAddress = ini.ReadString(section, "IPAddress", "");
        if (!ReadDateTime(ini.ReadString(section, "DateFrom", ""), server.DateFrom)) server.DateFrom = {0};
        if (!ReadDateTime(ini.ReadString(section, "DateTo", ""), server.DateTo)) server.DateTo = FNow();
        server.Message = ini.ReadString(section, "Message", "");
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
    if (FClientManager->FindClientByPath(path)) return;
    const int32_t id = FClientManager->AddLocalClient(path, FMode);
    FFrame->CreatePylaxonCDTab("CD-ROM", path, id);
    FFrame->Refresh();
}

void TeqSourceDicomFileManager::FRemoveCDSource(const std::string& path) {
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
    FLocalDBPresent = FCreateQZLocalDBSource();
    FCreateQZRemoteDBSources();
    FExistsCD->Start();
}

bool TeqSourceDicomFileManager::FCreateQZLocalDBSource() {
    const std::string path = FReadLocalDBSettings(kQZSettingsFile);
    FLocalDBDrive.clear();
    if (path.empty()) return false;
    FLocalDBDrive = FolderOf(path);
    const int32_t id = FClientManager->AddLocalDBClient(path);
    FFrame->CreateQZLocalDBTab("Local DB", path, id);
    return true;
}

void TeqSourceDicomFileManager::FCreateQZRemoteDBSources() {
    if (!FInitRemoteDB()) return;
    for (const PYLAXON_SERVER_INFO& server : FServerList)
        FFrame->CreateQZRemoteDBTab("Remote DB", server.IPAddress, server.ClientId, FUser, FUserMode);
}

// Events

void TeqSourceDicomFileManager::FOnQuery(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters,
                                         uint32_t clientId) {
    FClientManager->QueryPatientList(tag, filters, clientId);
}

void TeqSourceDicomFileManager::FOnClose() { HidePreselect(); }

void TeqSourceDicomFileManager::FOnConnectServer(int32_t server, int32_t& clientId) {
    clientId = -1;
    if (server < 0 || static_cast<size_t>(server) >= FServerList.size()) return;
    clientId = FClientManager->AddRemoteClient(
        FPort, FOwnAddress, std::make_unique<FileNames>(FileNames{FServerList[static_cast<size_t>(server)].IPAddress}),
        FUser, FUserMode);
}

// Actions of the browser's tabs

bool TeqSourceDicomFileManager::FIsPreparing() const { return FPreparator != nullptr && FPreparator->IsWorking(); }

int TeqSourceDicomFileManager::FSlotOf(int position) {
    int slot = position;
    OnSlotOfPosition(position, slot);
    return slot;
}

void TeqSourceDicomFileManager::FOnSendToView(const SeriesList& series, int position, bool mpr) {
    if (FIsPreparing()) return;
    platform::ProcessMessages();
    OnBeforeSendToView();
    const int slot = FSlotOf(position);
    if (widgets::TfmLoadingMPR* form = GetLoadingForm()) {
        form->setWindowTitle(mpr ? "MPR" : "View");
        if (FMode == "Pylaxon") form->show();
    }
    OnSetMatrix(slot);
    FStartPreparation(series, slot, mpr, true);
}

void TeqSourceDicomFileManager::FOnSendToLocalizer(const SeriesList& series, int position) {
    if (FIsPreparing()) return;
    platform::ProcessMessages();
    OnBeforeSendToView();
    OnClearLocalizer();
    FStartPreparation(series, FSlotOf(position), false, false);
}

void TeqSourceDicomFileManager::FStartPreparation(const SeriesList& series, int slot, bool mpr, bool view) {
    // Messages that ran before may have started one.
    if (FIsPreparing()) return;
    FReleasePreparator();
    FPreparator = std::make_unique<TeqSendToViewPreparator>(FClientManager.get(), FMode);
    FPreparator->OnFailed.Set<&TeqSourceDicomFileManager::FOnPreparationFailed>(this);
    if (view) FPreparator->OnPrepared.Set<&TeqSourceDicomFileManager::FOnViewPrepared>(this);
    else FPreparator->OnPrepared.Set<&TeqSourceDicomFileManager::FOnLocalizerPrepared>(this);
    // The preparator copies the selection at once: it may be gone once messages ran.
    FPreparator->Start(series, slot, mpr, view);
    platform::ProcessMessages();
}

FileNames TeqSourceDicomFileManager::FGetSeriesFileList(const SeriesList& series) {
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
        BufferPtr copy = route ? route->Clone() : std::make_unique<NUV_dicom::TurBufferObject>();
        FClientManager->EditSeries(tag, std::make_unique<FileNames>(FGetSeriesFileList(request.series)), request.edit,
                                   filters, *copy, static_cast<uint32_t>(clientId));
    }
}

void TeqSourceDicomFileManager::FOnDelete(const SeriesList& series, const NUV_dicom::TeqFiltersContainer& filters,
                                          uint32_t tag, int32_t clientId) {
    if (series.empty()) return;
    const NUV_dicom::TurBufferObject* route = series.front()->GetBufferObject();
    BufferPtr copy = route ? route->Clone() : std::make_unique<NUV_dicom::TurBufferObject>();
    FClientManager->DeleteSeries(tag, std::make_unique<FileNames>(FGetSeriesFileList(series)), filters, *copy,
                                 static_cast<uint32_t>(clientId));
}

void TeqSourceDicomFileManager::FOnSendToBurn(const SeriesList& series, int mode) { OnSendToBurn(series, mode); }

void TeqSourceDicomFileManager::FOnBackupUpLoading(const SeriesList&) { platform::ShowMessage(kUpload); }

void TeqSourceDicomFileManager::FOnPatientList(uint32_t tag, PatientListPtr& list) {
    if (!list) return;
    FFrame->AddPatientList(tag, *list);
    if (FCurrentLocal) {
        FCurrentLocal = false;
        if (NUV_dicom::TeqPatientListTools().IsOneModality(*list)) FFrame->SendFirstPatientToView(tag, *list);
    }
    list.reset();
}

// Whole files and listings answer the preparation under way or, when they
// are not its, go on to the file-load queue.
void TeqSourceDicomFileManager::FOnFileLoaded(uint32_t tag, BufferPtr& buffer) {
    if (FPreparator != nullptr && FPreparator->TakeFile(tag, buffer)) return;
    if (FListPreparator != nullptr && FListPreparator->TakeFile(tag, buffer)) return;
    OnFileLoaded(tag, buffer);
}

void TeqSourceDicomFileManager::FOnFilePartLoaded(uint32_t tag, BufferPtr& buffer, uint8_t status) {
    OnFilePartLoaded(tag, buffer, status);
}

void TeqSourceDicomFileManager::FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing) {
    if (FPreparator != nullptr && FPreparator->TakeListing(tag, listing)) return;
    OnFileInfoLoaded(tag, listing);
}

// Actions

void TeqSourceDicomFileManager::FReleasePreparator() {
    if (FPreparator == nullptr) return;
    FFinished.push_back(std::move(FPreparator));
    FDeferred.Post(0, [this] { FFinished.clear(); });
}

void TeqSourceDicomFileManager::FOnViewPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                                                viewer::TyxRecordList& records, int slot, bool mpr) {
    if (widgets::TfmLoadingMPR* form = GetLoadingForm()) {
        form->ClearProcess();
        form->Initialize(int(records.size()));
    }
    FReleasePreparator();
    OnSendToView(patient, records, slot, mpr);
}

void TeqSourceDicomFileManager::FOnLocalizerPrepared(std::unique_ptr<NUV_dicom::TeqPatientContainerNode>& patient,
                                                     viewer::TyxRecordList& records, int slot, bool) {
    FReleasePreparator();
    OnSendToLocalizer(patient, records, slot);
}

void TeqSourceDicomFileManager::FOnPreparationFailed(const std::string& text) {
    FReleasePreparator();
    if (widgets::TfmLoadingMPR* form = GetLoadingForm()) form->hide();
    platform::SetScreenCursor(platform::kDefaultCursor);
    platform::ShowMessage(text);
}

void TeqSourceDicomFileManager::FOnSendToLocalDB(const SeriesList& series) {
    constexpr int32_t kGiB = 1073741824;
    const int64_t free =
        FDiskFree ? FDiskFree(FLocalDBDrive) / kGiB : NUV_dicom::TukFileManager().GetDiskFree(FLocalDBDrive, kGiB);
    if (free < 1) {
        FLink.ShowDialogBox(kDiskSpace);
        return;
    }
    if (FListPreparator != nullptr && FListPreparator->IsWorking()) return;
    FListPreparator = std::make_unique<TeqSeriesListWithStaticInfoPreparator>(FClientManager.get());
    FListPreparator->OnPrepared.Set<&TeqSourceDicomFileManager::FOnSeriesListPrepared>(this);
    FListPreparator->OnFailed.Set<&TeqSourceDicomFileManager::FOnSeriesListFailed>(this);
    FListPreparator->Start(series);
}

void TeqSourceDicomFileManager::FOnSeriesListPrepared(const SeriesList& series) {
    if (!FLocalDBPresent) {
        FLink.ShowDialogBox(kNoLocalDB);
        return;
    }
    OnSendToLocalDB(series);
}

void TeqSourceDicomFileManager::FOnSeriesListFailed(const std::string& text) { platform::ShowMessage(text); }

void TeqSourceDicomFileManager::FOnMessage(uint32_t, std::string& text) {
    FLink.ShowDialogBox(text.empty() ? kBurnQueued : text);
}

}  // namespace sources
