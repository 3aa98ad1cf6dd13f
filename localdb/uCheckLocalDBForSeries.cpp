/*
 * Finds a stored copy of a series, copies its files beside the new ones and later deletes what is
 * left of it. MergeExisting runs first and fills an OldCopy; RemoveOld takes the same OldCopy once
 * the new record is written. An empty id in it turns RemoveOld into a no-op, which is how a failed
 * or refused merge protects the old data. Both work through the shared Table and overwrite its
 * filter rows and current record.
 */
#include "localdb/uCheckLocalDBForSeries.h"

#include <algorithm>
#include <vector>

#include "localdb/TezLogFile.h"
#include "localdb/uIniDataSet.h"
#include "localdb/uLocalDBFiles.h"

namespace sources {

using namespace NUV_dicom;

std::string TCheckLocalDBForSeries::StripQuotes(const std::string& text) {
    std::string plain = text;
    std::erase(plain, '\'');
    std::erase(plain, '`');
    return plain;
}

void TCheckLocalDBForSeries::FLog(const std::string& text) {
    if (Log) Log->Write("Check LocalDB:", 1, text);
}

bool TCheckLocalDBForSeries::FindSeries(const std::string& patientId, const std::string& studyUid,
                                        const std::string& seriesUid, OldCopy& found) {
    found = OldCopy{};
    if (!Table) return false;
    Table->ClearFilters();
    Table->AddFilter("PATIENT_ID", "=", StripQuotes(patientId));
    Table->AddFilter("STUDY_UID", "=", StripQuotes(studyUid));
    Table->AddFilter("SERIES_UID", "=", StripQuotes(seriesUid));
    Table->AddFilter("RECORD_STATUS", "!=", "3");
    Table->ApplyFilters();
    const bool any = Table->GetRecordCount() > 0;
    if (any) {
        Table->First();
        found.id = Table->FieldByName("ID");
        const std::string file = Table->FieldByName("FILE_NAME");
        if (!file.empty()) found.folder = WithSlash(ParentFolderOf(file));
    }
    // Only the filter rows go here. The records in memory stay narrowed to this search until the
    // next Load.
    Table->ClearFilters();
    return any;
}

bool TCheckLocalDBForSeries::MergeExisting(TeqSeriesContainerNode& series, const std::string& target, OldCopy& old,
                                           std::string& error) {
    old = OldCopy{};
    error.clear();
    TeqStudyContainerNode* study = series.Parent;
    TeqPatientContainerNode* patient = study ? study->Parent : nullptr;
    // A series without a study or patient above it cannot be looked up, so it counts as having no
    // old copy.
    if (!study || !patient) return true;
    if (!FindSeries(patient->GetField(TeqPatientContainer::PatientID),
                    study->GetField(TeqStudyContainer::StudyInstanceUID),
                    series.GetField(TeqSeriesContainer::SeriesInstanceUID), old))
        return true;
    if (old.folder.empty()) return true;  // the record alone goes once the new one is in
    const std::string tree = SeriesTreeOf(SeriesRoot, old.folder);
    if (tree.empty()) {
        FLog("Series folder outside the series root left alone: " + old.folder + " (record " + old.id + ")");
        old = OldCopy{};  // neither its files nor its record are touched
        return true;
    }
    // The whole series folder, also when the record names a file in a sub-folder of it.
    old.folder = tree;

    std::vector<std::string> files;
    FFileManager.GetFileList(files, old.folder);
    const std::string into = WithSlash(target);
    std::vector<std::string> copied;
    for (const auto& name : files) {
        const std::string source = old.folder + name;
        // Flattening keeps what follows the last '/': "a/b/1.dcm" becomes "1.dcm". Files from two
        // sub-folders can thus claim one name; the later one meets the earlier copy in the test
        // below.
        const size_t slash = name.find_last_of('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        std::string destination = into + base;
        if (PathExists(destination)) {
            // A skipped file is not noted in `copied`, so undoing a failed merge cannot delete a
            // file the target already had.
            if (SameContent(source, destination)) continue;
            destination = FreeNameIn(into, base);
        }
        if (!FFileManager.CopyFile(source, destination)) {
            // Undo covers just the copies made by this call.
            for (const auto& made : copied) FFileManager.DeleteFile(made);
            error = "Cannot copy " + source + " to " + destination;
            FLog(error);
            old = OldCopy{};
            return false;
        }
        copied.push_back(destination);
    }
    old.merged = true;
    return true;
}

void TCheckLocalDBForSeries::RemoveOld(const OldCopy& old) {
    if (old.id.empty() || !Table) return;
    Table->ClearFilters();
    Table->AddFilter("ID", "=", old.id);
    Table->ApplyFilters();
    if (Table->GetRecordCount() > 0) {
        Table->First();
        // Delete acts on the current record, so the filter above must have narrowed the table to
        // this ID first.
        if (!Table->Delete()) FLog("Cannot delete the record " + old.id);
    }
    Table->ClearFilters();
    // Brings back the records the ID filter dropped, also when no record was found and Delete did
    // not reload.
    Table->Load();
    if (old.merged && !old.folder.empty()) {
        if (IsInsideSeriesRoot(SeriesRoot, old.folder))
            FFileManager.DeleteFolder(old.folder);
        else
            FLog("Series folder outside the series root left alone: " + old.folder);
    }
}

}  // namespace sources
