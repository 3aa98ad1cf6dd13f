#include "sources/TojClientManager.h"

#include <cstring>

#include "sources/TojNUVClient.h"

namespace sources {

using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TurBufferObject;

TojClientManager::TojClientManager() = default;

TojClientManager::~TojClientManager() {
    std::lock_guard hold(FLock);
    FRelease.CancelAll();
    FRemoved.clear();
    while (!FClients.empty()) FClients.pop_back();  // last to first
}

int32_t TojClientManager::AddRemoteClient(uint16_t port, const std::string& ownAddress,
                                          std::unique_ptr<FileNames> servers, const std::string& userName,
                                          const std::string& password, const FileNames& configured) {
    FUserName = userName;
    FPassword = password;
    return AddNUVClient(port, ownAddress, std::move(servers), configured);
}

int32_t TojClientManager::AddNUVClient(uint16_t port, const std::string& ownAddress,
                                       std::unique_ptr<FileNames> servers, const FileNames& configured) {
    // Connecting handles the user-interface thread's events while it waits,
    // so the lock is taken only to add the connected client.
    auto client = std::make_unique<TojNUVClient>();
    client->SetConfiguredServers(configured);
    if (!client->Connect(port, ownAddress, std::move(servers), FUserName, FPassword).empty()) return -1;
    return AddClient(std::move(client));
}

int32_t TojClientManager::AddLocalDBClient(const std::string& tablePath) {
    std::lock_guard hold(FLock);
    auto client = std::make_unique<TojLocalDBClient>();
    client->Open(tablePath);  // a table that cannot be read gives empty answers
    return AddClient(std::move(client));
}

int32_t TojClientManager::AddLocalClient(const std::string& folderPath, const std::string& mode) {
    std::lock_guard hold(FLock);
    std::unique_ptr<TojLocalClient> client;
    if (mode == "QZ") client = std::make_unique<TojQZLocalClient>();
    else client = std::make_unique<TojLocalClient>();
    client->Open(folderPath);
    return AddClient(std::move(client));
}

int32_t TojClientManager::AddClient(std::unique_ptr<TojClientBasis> client) {
    std::lock_guard hold(FLock);
    uint32_t id = client->GetClientId();
    while (FClient(id)) ++id;
    client->SetClientId(id);
    client->OnPatientList.Set<&TojClientManager::FOnPatientList>(this);
    client->OnFileLoaded.Set<&TojClientManager::FOnFileLoaded>(this);
    client->OnFilePartLoaded.Set<&TojClientManager::FOnFilePartLoaded>(this);
    client->OnFileInfoLoaded.Set<&TojClientManager::FOnFileInfoLoaded>(this);
    client->OnMessage.Set<&TojClientManager::FOnMessage>(this);
    FClients.push_back(std::move(client));
    return static_cast<int32_t>(id);
}

void TojClientManager::RemoveClient(uint32_t clientId) {
    std::lock_guard hold(FLock);
    const int32_t index = FindClient(clientId);
    if (index < 0) return;
    auto client = std::move(FClients[static_cast<size_t>(index)]);
    FClients.erase(FClients.begin() + index);
    client->OnPatientList.Clear();
    client->OnFileLoaded.Clear();
    client->OnFilePartLoaded.Clear();
    client->OnFileInfoLoaded.Clear();
    client->OnMessage.Clear();
    FRemoved.push_back(std::move(client));
    FRelease.Post(0, [this] {
        std::lock_guard again(FLock);
        FRemoved.clear();
    });
}

int32_t TojClientManager::FindClient(uint32_t clientId) const {
    std::lock_guard hold(FLock);
    for (size_t i = 0; i < FClients.size(); ++i)
        if (FClients[i]->GetClientId() == clientId) return static_cast<int32_t>(i);
    return -1;
}

bool TojClientManager::FindClientByPath(const std::string& path) const {
    std::lock_guard hold(FLock);
    for (const auto& client : FClients)
        if (client->GetPath() == path) return true;
    return false;
}

size_t TojClientManager::GetCount() const {
    std::lock_guard hold(FLock);
    return FClients.size();
}

TojClientBasis* TojClientManager::GetClient(int32_t index) const {
    std::lock_guard hold(FLock);
    return index < 0 || static_cast<size_t>(index) >= FClients.size() ? nullptr : FClients[static_cast<size_t>(index)].get();
}

TojClientBasis* TojClientManager::FClient(uint32_t clientId) const {
    const int32_t index = FindClient(clientId);
    return index < 0 ? nullptr : FClients[static_cast<size_t>(index)].get();
}

BufferPtr TojClientManager::CopyRoute(const NUV_dicom::TeqSeriesContainerNode* series) {
    const TurBufferObject* route = series != nullptr ? series->GetBufferObject() : nullptr;
    BufferPtr copy = route != nullptr ? route->Clone() : nullptr;
    return copy != nullptr ? std::move(copy) : std::make_unique<TurBufferObject>();
}

bool TojClientManager::FPopClientId(TurBufferObject& route, uint32_t& clientId) {
    if (route.Size() < sizeof clientId) return false;
    route.SetPosition(route.Size() - sizeof clientId);
    std::memcpy(&clientId, route.Current(), sizeof clientId);  // native little endian
    if (!route.CutEnd(sizeof clientId)) route.Clear();  // four bytes cut from four leave it empty
    return true;
}

void TojClientManager::QueryPatientList(uint32_t tag, const TeqFiltersContainer& filters, uint32_t clientId) {
    std::lock_guard hold(FLock);
    if (TojClientBasis* client = FClient(clientId)) client->QueryPatientList(tag, filters);
}

void TojClientManager::ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route) {
    std::lock_guard hold(FLock);
    uint32_t id = 0;
    if (!route || !FPopClientId(*route, id)) return;
    if (TojClientBasis* client = FClient(id)) client->ReadFile(tag, fileName, std::move(route));
}

void TojClientManager::ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset,
                                    uint32_t length, uint8_t option1, uint8_t option2) {
    std::lock_guard hold(FLock);
    uint32_t id = 0;
    if (!route || !FPopClientId(*route, id)) return;
    if (TojClientBasis* client = FClient(id))
        client->ReadFilePart(tag, fileName, std::move(route), offset, length, option1, option2);
}

void TojClientManager::ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route) {
    std::lock_guard hold(FLock);
    uint32_t id = 0;
    if (!route || !FPopClientId(*route, id)) return;
    if (TojClientBasis* client = FClient(id)) client->ReadFileInfo(tag, fileName, std::move(route));
}

void TojClientManager::EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                                  const TeqFiltersContainer& filters, TurBufferObject& route, uint32_t clientId) {
    std::lock_guard hold(FLock);
    TojClientBasis* client = FClient(clientId);
    if (!client) return;
    uint32_t unread = 0;
    FPopClientId(route, unread);
    client->EditSeries(tag, std::move(files), edit, filters, route);
}

void TojClientManager::DeleteSeries(uint32_t tag, FileNamesPtr files, const TeqFiltersContainer& filters,
                                    TurBufferObject& route, uint32_t clientId) {
    std::lock_guard hold(FLock);
    TojClientBasis* client = FClient(clientId);
    if (!client) return;
    uint32_t unread = 0;
    FPopClientId(route, unread);
    client->DeleteSeries(tag, std::move(files), filters, route);
}

void TojClientManager::FOnPatientList(uint32_t tag, PatientListPtr& list) {
    std::lock_guard hold(FLock);
    OnPatientList(tag, list);
}

void TojClientManager::FOnFileLoaded(uint32_t tag, BufferPtr& buffer) {
    std::lock_guard hold(FLock);
    OnFileLoaded(tag, buffer);
}

void TojClientManager::FOnFilePartLoaded(uint32_t tag, BufferPtr& buffer, uint8_t status) {
    std::lock_guard hold(FLock);
    OnFilePartLoaded(tag, buffer, status);
}

void TojClientManager::FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing) {
    std::lock_guard hold(FLock);
    OnFileInfoLoaded(tag, listing);
}

void TojClientManager::FOnMessage(uint32_t tag, std::string& text) {
    std::lock_guard hold(FLock);
    OnMessage(tag, text);
}

}  // namespace sources
