#pragma once
// Edits and deletes series of the local database. An edit writes the patient
// and study values that the edit container marks as changed into every DICOM
// file of a series folder (every other element stays as it is), saved atomically under new time names ("yyyymmddhhnnsszzz",
// the next free millisecond when taken); the old files go, and the folder's
// "DICOMDIR" and "StatInfo.dat" are rebuilt, only once every file is saved;
// otherwise the new files are removed and the folder stays as it was. Then
// the record is rewritten. A delete removes the series folder and its record.
// Folder trees are changed only strictly inside the series root; the record
// of a delete goes in any case. Failures come back as one error text, also
// for an ID that names no series: an edit or delete that did nothing says so.
#include <map>
#include <string>
#include <vector>

#include "catalogue/uEditContainer.h"
#include "catalogue/uFileManager.h"
#include "localdb/uLocalDBFiles.h"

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
    // The failure of an ID that GetSeriesFolder found no folder for.
    std::string FNotFound(const std::string& id, const char* action);
    // The "FILE_NAME" of the current record after EditFiles: the rewritten
    // file of the one it names, in the record's own form; always a file that
    // exists when one was rewritten.
    std::string FRewrittenFileName(const std::string& stored) const;

    NUV_dicom::TukFileManager FFileManager;
    TeqIniDataSet* FTable = nullptr;
    std::map<std::string, std::string> FRenamed;  // old path, links resolved -> rewritten file of the last EditFiles
};

}  // namespace sources
