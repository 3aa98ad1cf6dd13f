#pragma once
// Gathers what the viewer needs before a selection can be loaded: a copy of
// the selected patient pruned to the selected series, one index record per
// image of each series (from the "StatInfo.dat" that holds the series: its
// own range of records from the series' first record index on, file count
// records long) with the pixel representation of the series' first file,
// and for View and MPR the lung CAD results of each series ("Okmera.dat").
// The files come through the client manager, so that the same steps serve
// discs, folders, the local database and remote servers.
//
// Its reads go out through the client manager, each with a tag of its own;
// the owner of the client manager's events hands it every result (TakeFile,
// TakeListing), and it keeps only the one that answers its outstanding
// read. A read not answered within the read time-out of "VIVAVUvudur.ini"
// ends the preparation, as does a silent or unconfigured source. It fires
// once: OnPrepared, or OnFailed with a message naming the series folder and
// the step.
//
// Records of a file set name their files relative to the file-set root
// with '\'; they are made relative to the series folder, and a name that
// would lie outside it fails the preparation.
//
// In the mode "QZ" a series of a local source without an index file is
// read from a temporary one written from the records the series holds; it
// lives in the per-user temporary folder until its answer has arrived.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"
#include "catalogue/uTimeOutTimer.h"
#include "platform/EventClosure.h"
#include "sources/TojBasisLocalGate.h"
#include "viewer/packages/uDicomPackage.h"

namespace sources {

class TojClientManager;

using SeriesList = std::vector<NUV_dicom::TeqSeriesContainerNode*>;

// An index file written from the records a series holds, for a local series
// whose folder has none: "yyyymmddhhnnsszzz", a number unique in this
// process and "_StatInfo.dat" in the per-user temporary folder, made anew
// (never over another file). Deleted with this object.
class TemporaryIndexFile {
public:
    static constexpr const char* kSuffix = "_StatInfo.dat";

    // The index file the series is read from: its own when it has one or is
    // not local, else a temporary one kept in `temporary` (left empty when
    // it cannot be written: the series' own name is returned then).
    static std::string For(const NUV_dicom::TeqSeriesContainerNode& series,
                           std::unique_ptr<TemporaryIndexFile>& temporary);

    ~TemporaryIndexFile();
    TemporaryIndexFile(const TemporaryIndexFile&) = delete;
    TemporaryIndexFile& operator=(const TemporaryIndexFile&) = delete;
    const std::string& GetName() const { return FName; }

private:
    explicit TemporaryIndexFile(std::string name) : FName(std::move(name)) {}
    std::string FName;
};

class TeqSendToViewPreparator {
public:
    static constexpr const char* kIndexFile = "StatInfo.dat";
    static constexpr const char* kLungCADFile = "Okmera.dat";
    static constexpr const char* kPixelRepresentationRow = "(0028,0103)";

    // The client manager is not owned and outlives the preparator.
    TeqSendToViewPreparator(TojClientManager* clients, const std::string& mode);
    ~TeqSendToViewPreparator();
    TeqSendToViewPreparator(const TeqSendToViewPreparator&) = delete;
    TeqSendToViewPreparator& operator=(const TeqSendToViewPreparator&) = delete;

    // The selection stays the caller's; it is copied at once. view: lung CAD
    // results are read (View and MPR, not Localizer).
    void Start(const SeriesList& series, int position, bool mpr, bool view);

    // Neither completed nor failed yet.
    bool IsWorking() const { return FStep != Step::Idle; }
    // A result of the client manager: true when it answers this
    // preparator's outstanding read (it is taken then), else false and left
    // untouched.
    bool TakeFile(uint32_t tag, BufferPtr& buffer);
    bool TakeListing(uint32_t tag, ListingPtr& listing);
    // The time a read may take.
    int32_t GetTimeOut() const { return FTimer.Interval(); }

    // (patient copy, records, position, MPR flag): the receiver moves out what it keeps.
    platform::EventClosure<std::unique_ptr<NUV_dicom::TeqPatientContainerNode>&, viewer::TyxRecordList&, int, bool>
        OnPrepared;
    // (message): a step failed; the events are given back.
    platform::EventClosure<const std::string&> OnFailed;

    // A record's file name from an index file made relative to the series
    // folder: '\' becomes '/', and with a file-set root the series' folders
    // below the root are taken off (letter case aside). False for a name
    // that is absolute, climbs with "..", carries a drive, or lies outside
    // the series folder.
    static bool SeriesRelativeName(const NUV_dicom::TeqSeriesContainerNode& series, std::string& name);

private:
    enum class Step { Idle, Index, Listing, LungCAD };

    void FRequestIndex();
    void FRequestLungCAD();
    void FComplete();
    void FFail(const std::string& step);
    BufferPtr FRoute() const;
    // A new tag for the next read, whose time starts now.
    uint32_t FNextRead();
    void FOnTimeOut();

    void FOnIndexFile(BufferPtr buffer);
    void FOnListing(ListingPtr listing);
    void FOnLungCADFile(BufferPtr buffer);

    TojClientManager* FClients;
    std::string FMode;
    // The temporary index file of the current series, until it is read.
    std::unique_ptr<TemporaryIndexFile> FTemporary;
    int FPosition = 0;
    bool FMPR = false;
    bool FView = false;
    Step FStep = Step::Idle;
    std::unique_ptr<NUV_dicom::TeqPatientContainerNode> FPatient;
    // The series of the patient copy in turn; its records begin at FSeriesStart.
    std::vector<NUV_dicom::TeqSeriesContainerNode*> FSeries;
    size_t FCurrent = 0;
    size_t FSeriesStart = 0;
    viewer::TyxRecordList FRecords;
    // The tag of the outstanding read.
    uint32_t FTag = 0;
    NUV_dicom::TeqTimeOutTimer FTimer;
};

}  // namespace sources

namespace sources {

// Gives each selected series every record of its "StatInfo.dat", series
// after series, for the Store Local action. Like the view preparator it is
// handed the client manager's results and keeps the one that answers its
// outstanding read, and a read not answered within the read time-out ends
// it (OnFailed), so that the next Store Local works.
class TeqSeriesListWithStaticInfoPreparator {
public:
    explicit TeqSeriesListWithStaticInfoPreparator(TojClientManager* clients);
    ~TeqSeriesListWithStaticInfoPreparator();
    TeqSeriesListWithStaticInfoPreparator(const TeqSeriesListWithStaticInfoPreparator&) = delete;
    TeqSeriesListWithStaticInfoPreparator& operator=(const TeqSeriesListWithStaticInfoPreparator&) = delete;

    // The series nodes stay the caller's and must live until completion.
    void Start(const SeriesList& series);
    bool IsWorking() const { return FWorking; }
    bool TakeFile(uint32_t tag, BufferPtr& buffer);

    // (series list): every series holds its records.
    platform::EventClosure<const SeriesList&> OnPrepared;
    // (message naming the series folder): a read went unanswered for the
    // read time-out; the preparation has ended.
    platform::EventClosure<const std::string&> OnFailed;

private:
    void FRequest();
    void FOnTimeOut();

    TojClientManager* FClients;
    SeriesList FSeries;
    std::unique_ptr<TemporaryIndexFile> FTemporary;
    size_t FIndex = 0;
    bool FWorking = false;
    uint32_t FTag = 0;
    NUV_dicom::TeqTimeOutTimer FTimer;
};

}  // namespace sources
