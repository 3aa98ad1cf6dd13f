#pragma once
// Keeps the local database free of double copies of a series. Before a
// series is added, MergeExisting looks for a record of the same patient,
// study and series (quotes left out of the searched values, records of
// status "3" never found) and copies the files of its folder into the folder
// of the series being added, flattened. The old record and folder stay until
// the new record exists; RemoveOld then takes them away.
#include <string>

#include "catalogue/uFileManager.h"
#include "catalogue/uPatientList.h"

namespace sources {

class TeqIniDataSet;
class TezLogFile;

class TCheckLocalDBForSeries {
public:
    // An old copy found by MergeExisting.
    struct OldCopy {
        std::string id;      // its record; empty when none was found
        std::string folder;  // its folder with a trailing '/', empty when the record named no file;
                             // after a merge, the series folder below the root
        bool merged = false; // its files were copied into the target
    };

    TCheckLocalDBForSeries() = default;
    TCheckLocalDBForSeries(const TCheckLocalDBForSeries&) = delete;
    TCheckLocalDBForSeries& operator=(const TCheckLocalDBForSeries&) = delete;

    TeqIniDataSet* Table = nullptr;  // not owned
    std::string SeriesRoot;          // trees are touched only strictly inside it
    TezLogFile* Log = nullptr;       // not owned; may be null

    // The text without any "'" and any "`".
    static std::string StripQuotes(const std::string& text);
    // The first record of the three values whose status is not "3": its ID
    // and folder. False when there is none.
    bool FindSeries(const std::string& patientId, const std::string& studyUid, const std::string& seriesUid,
                    OldCopy& found);
    // Copies the files of an existing copy of the series into `target`
    // (ending in '/'), flattened: a same-named file with the same bytes is
    // not copied twice, one with other bytes gets a free name. False, with
    // the error text, when a copy failed; the target then holds only
    // complete files and the old copy is untouched.
    bool MergeExisting(NUV_dicom::TeqSeriesContainerNode& series, const std::string& target, OldCopy& old,
                       std::string& error);
    // Deletes the old copy's record, and its folder when it was merged and
    // lies inside the series root.
    void RemoveOld(const OldCopy& old);

private:
    void FLog(const std::string& text);
    NUV_dicom::TukFileManager FFileManager;
};

}  // namespace sources
