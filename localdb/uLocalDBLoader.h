#pragma once
// Brings series into the local database from a request folder. A request is
// a folder N in the request folder with the DICOM files of one or more series
// and a file "N.0" beside it (an ini file whose [Loader] "Verify" is the
// status of its series, "Notverified" by default). FScanTimer takes one
// request at a time: 20000 ms while the folder is idle, 1000 ms after a
// request. Each series is copied into a folder T of its own in the request
// folder, merged with an older copy in the database and added through the
// record loading; the request's folder and file go only when every series
// of it is in place. A request that cannot be handled is logged, left as it
// is and not tried again in this run. A file of a request is taken only when
// it lies, links resolved, inside the request's folder; others are logged and
// left where they are.
#include <set>
#include <string>

#include "catalogue/uFileManager.h"
#include "catalogue/uPatientList.h"
#include "platform/EventClosure.h"
#include "platform/Timer.h"
#include "localdb/uCheckLocalDBForSeries.h"
#include "localdb/uIniDataSet.h"
#include "localdb/uLoadOneRecordIntoLocalDB.h"

namespace sources {

class TLocalDBLoader {
public:
    TLocalDBLoader();
    ~TLocalDBLoader();
    TLocalDBLoader(const TLocalDBLoader&) = delete;
    TLocalDBLoader& operator=(const TLocalDBLoader&) = delete;

    // Sets the request folder, opens the table and sets the series root of
    // the record loading and the series check. False when the table cannot
    // be opened.
    bool Initialization(const std::string& requestFolder, const std::string& tablePath, const std::string& seriesRoot);

    void OnScanTimer();
    // Handles at most one request.
    void Scan();
    // Copies the series into its own folder in the request folder, merges an
    // older copy into it and adds it. False when the series is not in place.
    bool ProcessSeries(NUV_dicom::TeqSeriesContainerNode& series, const std::string& sourceFolder);
    // Copies the files of the series from the source folder into the target
    // folder, sub-folders kept; the source paths are remembered as consumed.
    bool CopySeriesFiles(NUV_dicom::TeqSeriesContainerNode& series, const std::string& sourceFolder,
                         const std::string& targetFolder);

    platform::Timer FScanTimer;
    platform::EventClosure<> OnRequestDone;
    platform::EventClosure<const std::string&> OnSeriesAdded;

    TeqIniDataSet& GetTable() { return FTable; }
    TLoadOneRecordIntoLocalDB& GetRecordLoading() { return FRecordLoading; }
    TCheckLocalDBForSeries& GetSeriesCheck() { return FSeriesCheck; }
    const std::string& GetRequestFolder() const { return FRequestFolder; }

private:
    void FLog(const std::string& text);
    // The request's folder when N names an existing direct child folder of
    // the request folder; empty (and logged) otherwise.
    std::string FRequestSource(const std::string& entry);
    void FRearm(int ms);

    TeqIniDataSet FTable;
    NUV_dicom::TukFileManager FFileManager;
    TCheckLocalDBForSeries FSeriesCheck;
    TLoadOneRecordIntoLocalDB FRecordLoading;
    std::string FRequestFolder;
    std::set<std::string> FSkipped;   // request files not tried again in this run
    std::set<std::string> FConsumed;  // source files copied into a series folder
};

}  // namespace sources
