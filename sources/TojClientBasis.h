#pragma once
// Clients: the uniform face of one source. The client manager sees every
// source through the same virtual operations of TojClientBasis and each kind
// turns them into the operations of its gate: TojLocalClient (and
// TojQZLocalClient) over a folder or disc gate, TojLocalDBClient over the
// local-database gate. Every series of an arriving patient list gets a route
// that ends in the client's id, so that later reads of the series find their
// way back to this client.
//
// Arguments: the filters and the edit container stay the caller's (the
// client hands copies to its gate); the route of the reads and the file-name
// lists are handed over; the route of a burn, edit or delete stays the
// caller's. Results go out through the five events by reference: the
// receiver moves out what it keeps.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/DateTime.h"
#include "sources/TojBasisLocalGate.h"

namespace sources {

class TojClientBasis {
public:
    // The id is the local time of creation as "hhnnsszzz".
    TojClientBasis();
    virtual ~TojClientBasis();
    TojClientBasis(const TojClientBasis&) = delete;
    TojClientBasis& operator=(const TojClientBasis&) = delete;

    // 14:03:07.045 gives 140307045.
    static uint32_t ClientIdOf(platform::DateTime time);
    // The tag of a new read (a whole file, a part, a listing): each read
    // gets its own, so that its reply is told from every other's. The tags
    // lie above every tab's (a time "hhnnsszzz") and are unique in the
    // process until two thousand million reads have gone.
    static uint32_t NewReadTag();
    static constexpr uint32_t kFirstReadTag = 0x80000000u;

    uint32_t GetClientId() const { return FClientId; }
    // The client manager moves an id that another client holds to a free one.
    void SetClientId(uint32_t id) { FClientId = id; }
    // The folder, disc or table the client was opened on; empty for remote ones.
    const std::string& GetPath() const { return FPath; }

    virtual void QueryPatientList(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters);
    virtual void ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route);
    virtual void ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset,
                              uint32_t length, uint8_t option1, uint8_t option2);
    virtual void ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route);
    virtual void SendToBurn(uint32_t tag, FileNamesPtr files, NUV_dicom::TurBufferObject& route);
    virtual void EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                            const NUV_dicom::TeqFiltersContainer& filters, NUV_dicom::TurBufferObject& route);
    virtual void DeleteSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqFiltersContainer& filters,
                              NUV_dicom::TurBufferObject& route);
    // Where the series of a list are: only the local clients set it.
    virtual void SetLocationStatus(NUV_dicom::TeqPatientList& list);

    platform::EventClosure<uint32_t, PatientListPtr&> OnPatientList;
    platform::EventClosure<uint32_t, BufferPtr&> OnFileLoaded;
    platform::EventClosure<uint32_t, BufferPtr&, uint8_t> OnFilePartLoaded;
    platform::EventClosure<uint32_t, ListingPtr&> OnFileInfoLoaded;
    platform::EventClosure<uint32_t, std::string&> OnMessage;

protected:
    // Gives every series node of the list its own copy of the route.
    static void FSetClientId(NUV_dicom::TeqPatientList& list, const NUV_dicom::TurBufferObject& route);
    // A route of the four bytes of this client's id.
    std::unique_ptr<NUV_dicom::TurBufferObject> FOwnRoute() const;
    // Binds the gate's four events to this client's handlers.
    void FBindGate(TojBasisLocalGate& gate);

    void FOnFileLoaded(uint32_t tag, BufferPtr& buffer) { OnFileLoaded(tag, buffer); }
    void FOnFilePartLoaded(uint32_t tag, BufferPtr& buffer, uint8_t status) { OnFilePartLoaded(tag, buffer, status); }
    void FOnFileInfoLoaded(uint32_t tag, ListingPtr& listing) { OnFileInfoLoaded(tag, listing); }
    // The local kinds: the client's route, location status 0, then slot 9.
    virtual void FOnPatientList(uint32_t tag, PatientListPtr& list);

    uint32_t FClientId;
    std::string FPath;
};

// A folder or a disc with a DICOMDIR.
class TojLocalClient : public TojClientBasis {
public:
    TojLocalClient();
    ~TojLocalClient() override;

    // Opens the gate on the path (ending in a separator); its error text.
    std::string Open(const std::string& path);

    void QueryPatientList(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters) override;
    // The option bytes are not passed on.
    void ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route) override;
    void ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset, uint32_t length,
                      uint8_t option1, uint8_t option2) override;
    void ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route) override;
    // Every series' folder becomes the client's path.
    void SetLocationStatus(NUV_dicom::TeqPatientList& list) override;

    TojLocalGate& GetGate() { return *FGate; }

private:
    std::unique_ptr<TojLocalGate> FGate;
};

// The local client of mode "QZ": series keep their folders.
class TojQZLocalClient : public TojLocalClient {
public:
    void SetLocationStatus(NUV_dicom::TeqPatientList& list) override;
};

// The local database.
class TojLocalDBClient : public TojClientBasis {
public:
    TojLocalDBClient();
    ~TojLocalDBClient() override;

    // "Can't open local database: " + path when the table cannot be read.
    std::string Open(const std::string& tablePath);

    void QueryPatientList(uint32_t tag, const NUV_dicom::TeqFiltersContainer& filters) override;
    void ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route) override;
    void ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset, uint32_t length,
                      uint8_t option1, uint8_t option2) override;
    void ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route) override;
    // The route is not used.
    void EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                    const NUV_dicom::TeqFiltersContainer& filters, NUV_dicom::TurBufferObject& route) override;
    void DeleteSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqFiltersContainer& filters,
                      NUV_dicom::TurBufferObject& route) override;

    TojLocalDBGate& GetGate() { return *FGate; }

protected:
    // As the local client's, without slot 9.
    void FOnPatientList(uint32_t tag, PatientListPtr& list) override;

private:
    std::unique_ptr<TojLocalDBGate> FGate;
};

}  // namespace sources
