#pragma once
// Local gates: a gate reads one local source for its client. TojLocalGate
// reads a folder or a disc that holds a DICOMDIR file set, TojLocalDBGate
// the local database (a table in an ini file over folders of DICOM files).
// Both share TojBasisLocalGate, which reads whole files and file parts from
// disc, with a retry box while a disc is out of its drive.
//
// A gate never answers inside the request: every result is posted 50 ms
// ahead (platform::DeferredCalls) and delivered from there, on the
// user-interface thread, after the request has returned. Results pending
// when the gate is destroyed are released and never delivered.
//
// What an event hands over belongs to its receiver, by reference: the
// receiver moves out what it keeps; the rest is freed after the event.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uBufferObject.h"
#include "catalogue/uEditContainer.h"
#include "catalogue/uFiltersContainer.h"
#include "catalogue/uPatientList.h"
#include "dicom/factories/uDicomFileObjectInfo.h"
#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "localdb/uIniDataSet.h"

namespace sources {

using PatientListPtr = std::unique_ptr<NUV_dicom::TeqPatientList>;
using BufferPtr = std::unique_ptr<NUV_dicom::TurBufferObject>;
using ListingPtr = std::unique_ptr<NUV_dicom::TurDicomFileObjectInfo>;
using FiltersPtr = std::unique_ptr<NUV_dicom::TeqFiltersContainer>;
using EditPtr = std::unique_ptr<NUV_dicom::TeqEditContainer>;
using FileNames = std::vector<std::string>;
using FileNamesPtr = std::unique_ptr<FileNames>;

// How long a local result waits before it is delivered.
inline constexpr int kLocalResultDelay = 50;

class TojBasisLocalGate {
public:
    TojBasisLocalGate();
    virtual ~TojBasisLocalGate();  // pending results are released, never delivered
    TojBasisLocalGate(const TojBasisLocalGate&) = delete;
    TojBasisLocalGate& operator=(const TojBasisLocalGate&) = delete;

    // The requests; this base answers none of them.
    virtual void QueryPatientList(uint32_t tag, FiltersPtr filters);
    virtual void ReadFile(uint32_t tag, const std::string& fileName);
    virtual void ReadFilePart(uint32_t tag, const std::string& fileName, uint32_t offset, uint32_t length);
    virtual void ReadFileInfo(uint32_t tag, const std::string& fileName);
    virtual void EditSeries(uint32_t tag, FileNamesPtr files, EditPtr edit, FiltersPtr filters);
    virtual void DeleteSeries(uint32_t tag, FileNamesPtr files, FiltersPtr filters);

    // The whole file; an empty buffer when it cannot be read, is larger than
    // a buffer holds, or its disc is out and the user cancels "Check disk!".
    BufferPtr ReadFileFromDisk(const std::string& fileName);
    // `length` bytes from `offset`; short when the file ends sooner (empty
    // from its end on), empty as for a whole file.
    BufferPtr ReadFilePartFromDisk(const std::string& fileName, uint32_t length, uint32_t offset);

    // Results pending delivery.
    size_t PendingCount() const { return FDeliveries.PendingCount(); }

    platform::EventClosure<uint32_t, PatientListPtr&> OnPatientList;
    platform::EventClosure<uint32_t, BufferPtr&> OnFileLoaded;
    platform::EventClosure<uint32_t, BufferPtr&, uint8_t> OnFilePartLoaded;
    platform::EventClosure<uint32_t, ListingPtr&> OnFileInfoLoaded;

protected:
    // Each result is delivered `delay` ms ahead with the tag of its request.
    void FDeliverPatientList(uint32_t tag, PatientListPtr list, int delay = kLocalResultDelay);
    void FDeliverFile(uint32_t tag, BufferPtr buffer, int delay = kLocalResultDelay);
    void FDeliverFilePart(uint32_t tag, BufferPtr buffer, int delay = kLocalResultDelay);
    void FDeliverFileInfo(uint32_t tag, ListingPtr listing, int delay = kLocalResultDelay);
    // Reads the header (or the whole file) into a listing; empty when it
    // cannot be read.
    static ListingPtr FReadListing(const std::string& fileName, bool wholeFile);

private:
    // False when the file lies under a disc root that is no longer mounted
    // and the user cancelled the "Check disk!" box.
    static bool FVolumePresent(const std::string& fileName);
    BufferPtr FRead(const std::string& fileName, bool whole, uint32_t length, uint32_t offset);

    platform::DeferredCalls FDeliveries;
};

// Reads a DICOMDIR into a patient list through a query filter: what a
// folder gate answers a query with. The file set reader is put in here by
// the program; until one is, no DICOMDIR is read.
class TojDicomDirReader {
public:
    virtual ~TojDicomDirReader() = default;
    // Fills `list` with the records that pass `filters` (dates as
    // "yyyymmdd"); false when the DICOMDIR cannot be read.
    virtual bool ReadFiltered(const std::string& dicomDirName, NUV_dicom::TeqPatientList& list,
                              const NUV_dicom::TeqFiltersContainer& filters) const = 0;

    // The reader the gates use; null means none.
    static std::shared_ptr<const TojDicomDirReader> Current();
    // Returns the one it replaces.
    static std::shared_ptr<const TojDicomDirReader> SetCurrent(std::shared_ptr<const TojDicomDirReader> reader);
};

class TojLocalGate : public TojBasisLocalGate {
public:
    // What makes the gate of each new folder or disc client: a plain
    // TojLocalGate unless a test or a tool puts in one that answers its
    // reads in its own time (late, twice, never). Returns the one it
    // replaces; an empty maker restores the plain gate.
    using Maker = std::function<std::unique_ptr<TojLocalGate>()>;
    static Maker SetMaker(Maker maker);
    static std::unique_ptr<TojLocalGate> Create();

    // The DICOMDIR is the folder path followed by "DICOMDIR" (the path ends
    // in a separator); always succeeds.
    std::string Open(const std::string& folderPath);
    const std::string& GetDicomDirPath() const { return FDicomDirPath; }

    void QueryPatientList(uint32_t tag, FiltersPtr filters) override;
    void ReadFile(uint32_t tag, const std::string& fileName) override;
    // An empty part (missing file, cancelled disc prompt) is delivered too.
    void ReadFilePart(uint32_t tag, const std::string& fileName, uint32_t offset, uint32_t length) override;
    void ReadFileInfo(uint32_t tag, const std::string& fileName) override;

private:
    std::string FDicomDirPath;
};

// What the local database does to the series of an edit or a delete: the
// local database editor unless a test puts another in. The results are
// error texts, empty when everything succeeded.
class TojLocalDBEditorLink {
public:
    virtual ~TojLocalDBEditorLink() = default;
    virtual void Initialization(TeqIniDataSet& table) = 0;
    virtual std::string EditSeries(const FileNames& files, const NUV_dicom::TeqEditContainer& edit) = 0;
    virtual std::string DeleteSeries(const FileNames& files) = 0;

    using Factory = std::function<std::unique_ptr<TojLocalDBEditorLink>()>;
    // Makes the editor of each new local-database gate; returns the one it
    // replaces. Without one, each gate gets the local database editor over
    // the series root [LocalDB] "SeriesPath".
    static Factory SetFactory(Factory factory);
    static std::unique_ptr<TojLocalDBEditorLink> Create();
};

class TojLocalDBGate : public TojBasisLocalGate {
public:
    static constexpr const char* kOpenError = "Can't open local database: ";

    TojLocalDBGate();
    ~TojLocalDBGate() override;

    // Opens the table; "Can't open local database: " + path when it cannot be read.
    std::string Open(const std::string& tablePath);

    void QueryPatientList(uint32_t tag, FiltersPtr filters) override;
    void ReadFile(uint32_t tag, const std::string& fileName) override;
    // An empty part is delivered as well.
    void ReadFilePart(uint32_t tag, const std::string& fileName, uint32_t offset, uint32_t length) override;
    // The listing of the whole file.
    void ReadFileInfo(uint32_t tag, const std::string& fileName) override;
    // The editor changes the series; its failures are logged and shown, and
    // the fresh query is delivered either way.
    void EditSeries(uint32_t tag, FileNamesPtr files, EditPtr edit, FiltersPtr filters) override;
    void DeleteSeries(uint32_t tag, FileNamesPtr files, FiltersPtr filters) override;

    // The table's filter rows for a query filter.
    void BuildQuery(const NUV_dicom::TeqFiltersContainer& filters);
    // One patient with one study and one series per record left in the table.
    PatientListPtr BuildPatientList();
    TeqIniDataSet& GetTable() { return *FTable; }

private:
    std::string FTablePath;
    std::unique_ptr<TeqIniDataSet> FTable;
    std::unique_ptr<TojLocalDBEditorLink> FEditor;
};

// A date "d/m/yyyy" (day and month of one or two digits) as "yyyymmdd";
// empty when the text is no valid date in that form.
std::string DicomDateFromShortDate(const std::string& date);

}  // namespace sources
