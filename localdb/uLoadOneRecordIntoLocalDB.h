#pragma once
// Adds one series, lying in a folder, to the local database: catalogues the
// folder (its "DICOMDIR" and "StatInfo.dat" written into it), copies the
// folder to a new series folder below the series root named by the time of
// the copy ("yymmddhhnnsszzz", the next free millisecond when the name is in
// use as a file, a folder or a record ID), checks the copy file by file and
// appends one record of 31 values that it then reads back. Any failure
// removes the new series folder again and is logged; the source folder is
// never changed beyond its two catalogue files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uDicomTextConversions.h"
#include "catalogue/uFileManager.h"
#include "catalogue/uPatientList.h"
#include "localdb/TezLogFile.h"
#include "localdb/uLocalDBFiles.h"

namespace sources {

class TeqIniDataSet;

class TLoadOneRecordIntoLocalDB {
public:
    TLoadOneRecordIntoLocalDB();
    ~TLoadOneRecordIntoLocalDB();
    TLoadOneRecordIntoLocalDB(const TLoadOneRecordIntoLocalDB&) = delete;
    TLoadOneRecordIntoLocalDB& operator=(const TLoadOneRecordIntoLocalDB&) = delete;

    // Configuration, set by the creator before the first AddSeries.
    TeqIniDataSet* Table = nullptr;     // not owned
    std::string SeriesRoot;             // ends with '/'
    std::vector<uint32_t> ReferenceTags;
    std::vector<std::string> ReferenceTexts;
    int32_t LogEnabled = 0;
    int32_t LogLevel = 0;
    LocalDBClock Clock;                 // the local clock unless a test fixes it

    // The work log "LocalDB" (file count limit 10000).
    TezLogFile& GetWorkLog() { return *FWorkLog; }

    // Adds the series of the folder (ending in '/'). True when the new
    // series folder and its record are in place; the folder of the record
    // in `seriesFolder`. False, with nothing left behind, otherwise.
    bool AddSeries(const std::string& sourceFolder, const std::string& status, std::string* seriesFolder = nullptr);
    // The folder's file set, written into it, as a list of kind 3; null with
    // the error text when the folder could not be catalogued.
    std::unique_ptr<NUV_dicom::TeqPatientList> BuildPatientList(const std::string& folder, std::string& error);
    // Builds and appends the record of the list's first series for the
    // series folder `seriesFolder` (ending in '/'), copied from
    // `sourceFolder`. False when the table refused it or it does not read
    // back.
    bool AddRecord(NUV_dicom::TeqPatientList& list, const std::string& sourceFolder, const std::string& seriesFolder,
                   float sizeMiB, const std::string& status);
    // (file count, localizer count) of every series of the patient.
    static std::pair<int32_t, int32_t> CountFiles(NUV_dicom::TeqPatientContainerNode& patient);
    static std::string MiddleFileName(NUV_dicom::TeqSeriesContainerNode& series);
    bool FileMatchesReference(const std::string& path);

private:
    void FLogFailure(const std::string& text);

    NUV_dicom::TukFileManager FFileManager;
    NUV_dicom::TeqConvertDateTimeDicomLibrary FDateConverter;
    std::unique_ptr<TezLogFile> FWorkLog;
};

}  // namespace sources
