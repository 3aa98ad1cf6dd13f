#pragma once
// Edits and deletes series of the local database. An edit writes the seven
// patient and study values of the edit container into every DICOM file of a
// series folder, saved atomically under new time names ("yyyymmddhhnnsszzz",
// the next free millisecond when taken); the old files go, and the folder's
// "DICOMDIR" and "StatInfo.dat" are rebuilt, only once every file is saved;
// otherwise the new files are removed and the folder stays as it was. Then
// the record is rewritten. A delete removes the series folder and its record.
// Folder trees are changed only strictly inside the series root; the record
// of a delete goes in any case. Failures come back as one error text.
#include <map>
#include <string>
#include <vector>

#include "catalogue/uEditContainer.h"
#include "catalogue/uFileManager.h"
#include "sources/localdb/uLocalDBFiles.h"

namespace sources {

class TeqIniDataSet;

class TLocalDBEditor {
public:
    TLocalDBEditor() = default;
    TLocalDBEditor(const TLocalDBEditor&) = delete;
    TLocalDBEditor& operator=(const TLocalDBEditor&) = delete;

    std::string SeriesRoot;  // [LocalDB] "SeriesPath"; none: no tree is touched
    LocalDBClock Clock;      // the local clock unless a test fixes it

    // Keeps the table (opened by the gate); always the empty text.
    std::string SetDataSet(TeqIniDataSet* table);
    // Each ID in order; the error texts of the series that failed, one a line.
    std::string EditSeries(const std::vector<std::string>& ids, const NUV_dicom::TeqEditContainer& edit);
    std::string DeleteSeries(const std::vector<std::string>& ids);
    // The folder part of the record's "FILE_NAME", the record current; empty
    // when the table has no such record or it names no file.
    std::string GetSeriesFolder(const std::string& id);
    // EditFiles, then UpdateRecord when every file was rewritten.
    std::string EditFolder(const std::string& folder, const NUV_dicom::TeqEditContainer& edit);
    // Rewrites every DICOM file of the folder and rebuilds its file set;
    // unreadable files are set aside in ErrorFilesFolder. False when a file
    // could not be saved: the folder is then as it was. Failures are added
    // to `errors`, one a line.
    bool EditFiles(const std::string& folder, const NUV_dicom::TeqEditContainer& edit, std::string& errors);
    // Rewrites the current record with the container's non-empty values;
    // its "FILE_NAME" follows the file's rewrite.
    bool UpdateRecord(const NUV_dicom::TeqEditContainer& edit);
    // Drops the entries naming a "DICOMDIR" or "StatInfo.dat" from the list
    // and returns them.
    static std::vector<std::string> RemoveFileSetFiles(std::vector<std::string>& list);
    // Writes a new "DICOMDIR" and "StatInfo.dat" for the folder; an error text.
    std::string RebuildFileSet(const std::string& folder);

private:
    // The series folder below the root that holds `folder`; empty when it
    // does not lie strictly inside the root.
    std::string FSeriesTree(const std::string& folder);

    NUV_dicom::TukFileManager FFileManager;
    TeqIniDataSet* FTable = nullptr;
    std::map<std::string, std::string> FRenamed;  // old path -> rewritten file of the last EditFiles
};

}  // namespace sources
