#pragma once
// The one object through which the rest of the system reaches its sources.
// It owns every client; a request names its client by an explicit id or by
// the last four bytes of the route that came with the data, and the manager
// hands it to that client. The results of every client come out of the
// manager's five events (the receiver moves out what it keeps; what an unset
// event would get is released).
//
// One recursive lock serialises every operation on the client list and
// every event forwarded, so that a handler of a manager event may call back
// into the manager on the same thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Timer.h"
#include "sources/TojClientBasis.h"

namespace sources {

class TojClientManager {
public:
    TojClientManager();
    ~TojClientManager();  // deletes every client
    TojClientManager(const TojClientManager&) = delete;
    TojClientManager& operator=(const TojClientManager&) = delete;

    // Keeps user name and password for remote clients, then AddNUVClient.
    int32_t AddRemoteClient(uint16_t port, const std::string& ownAddress, std::unique_ptr<FileNames> servers,
                            const std::string& userName, const std::string& password,
                            const FileNames& configured = {});
    // A remote client connected to the servers, which also takes replies and
    // series from the configured servers; -1, nothing added, when it cannot
    // connect.
    int32_t AddNUVClient(uint16_t port, const std::string& ownAddress, std::unique_ptr<FileNames> servers,
                         const FileNames& configured = {});
    // Opens a local-database client on the table (a failed open still adds it).
    int32_t AddLocalDBClient(const std::string& tablePath);
    // A TojQZLocalClient when the mode is exactly "QZ", else a TojLocalClient.
    int32_t AddLocalClient(const std::string& folderPath, const std::string& mode);
    // Adds a client made elsewhere and binds its events. An id that another
    // client holds (two clients made in one millisecond) moves to the next
    // free value. Returns the id.
    int32_t AddClient(std::unique_ptr<TojClientBasis> client);

    // Takes the client out; it is released after the current event, and
    // results its gate still had pending never arrive.
    void RemoveClient(uint32_t clientId);
    int32_t FindClient(uint32_t clientId) const;
    // Whether a client was opened on exactly this path.
    bool FindClientByPath(const std::string& path) const;
    size_t GetCount() const;
    // The client at an index of the list; null outside it.
    TojClientBasis* GetClient(int32_t index) const;

    // A copy of the series' route for a request (empty when it has none).
    static BufferPtr CopyRoute(const NUV_dicom::TeqSeriesContainerNode* series);

    // Routing; a request for an id that no client has is dropped.
    void QueryPatientList(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters, uint32_t clientId);
    // The id is popped from the end of the route; the client gets the rest.
    void ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route);
    void ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset, uint32_t length,
                      uint8_t option1, uint8_t option2);
    void ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route);
    // By the id argument; the route (the series' own) loses its last four
    // bytes unread.
    void EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                    const NUV_dicom::TeqFiltersContainer& filters, NUV_dicom::TurBufferObject& route,
                    uint32_t clientId);
    void DeleteSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqFiltersContainer& filters,
                      NUV_dicom::TurBufferObject& route, uint32_t clientId);

    platform::EventClosure<uint32_t, PatientListPtr&> OnPatientList;
    platform::EventClosure<uint32_t, BufferPtr&> OnFileLoaded;
    platform::EventClosure<uint32_t, BufferPtr&, uint8_t> OnFilePartLoaded;
    platform::EventClosure<uint32_t, ListingPtr&> OnFileInfoLoaded;
    platform::EventClosure<uint32_t, std::string&> OnMessage;

private:
    TojClientBasis* FClient(uint32_t clientId) const;
    // The id at the route's end, which is cut off; false for a route shorter than four bytes.
    static bool FPopClientId(NUV_dicom::TurBufferObject& route, uint32_t& clientId);

    void FOnPatientList(uint32_t tag, PatientListPtr& list);
    void FOnFileLoaded(uint32_t tag, BufferPtr& buffer);
    void FOnFilePartLoaded(uint32_t tag, BufferPtr& buffer, uint8_t status);
    void FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing);
    void FOnMessage(uint32_t tag, std::string& text);

    std::vector<std::unique_ptr<TojClientBasis>> FClients;
    mutable std::recursive_mutex FLock;
    std::string FUserName;
    std::string FPassword;
    // Clients taken out, released once the event that may be running in them is over.
    std::vector<std::unique_ptr<TojClientBasis>> FRemoved;
    platform::DeferredCalls FRelease;
};

}  // namespace sources
