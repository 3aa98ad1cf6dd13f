/*
 * Turns series IDs into folders, rewrites or deletes those folders and keeps the table in step.
 * GetSeriesFolder leaves the record it found as the table's current one, and UpdateRecord and
 * Delete act on that record, so nothing may move the table in between. An edit runs through
 * EditFolder: EditFiles saves new files, removes the old ones and fills FRenamed, from which
 * UpdateRecord then derives the record's new "FILE_NAME". Failures of single series are gathered
 * as text and do not stop the remaining IDs.
 */
#include "localdb/uLocalDBEditor.h"

#include <filesystem>
#include <set>

#include "catalogue/uDicomTextConversions.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/objects/uTags.h"
#include "platform/Text.h"
#include "localdb/TezLogFile.h"
#include "localdb/uIniDataSet.h"
#include "localdb/uLocalDBCatalogue.h"
#include "localdb/uLocalDBFolders.h"

namespace sources {

using namespace NUV_dicom;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFilePattern = "yyyymmddhhnnsszzz";

// Without a log manager the line is dropped; callers report the failure in their error text as
// well.
void LogLine(const std::string& caption, const std::string& text) {
    if (LogFileManager) LogFileManager->Write(caption, 1, text);
}

// An empty text adds nothing, so the result of a call that returns "" on success can be passed in
// unchecked. The line break goes only between two texts.
void Append(std::string& errors, const std::string& text) {
    if (text.empty()) return;
    if (!errors.empty()) errors += "\n";
    errors += text;
}

}  // namespace

std::string TLocalDBEditor::SetDataSet(TeqIniDataSet* table) {
    FTable = table;
    return "";
}

// The filter on the ID stays set on return: FNotFound reads its record count, and the caller's
// next step works on the filtered record. EditSeries and DeleteSeries clear it after their loops.
std::string TLocalDBEditor::GetSeriesFolder(const std::string& id) {
    if (!FTable) return "";
    FTable->ClearFilters();
    FTable->AddFilter("ID", "=", id);
    FTable->ApplyFilters();
    if (FTable->GetRecordCount() == 0) return "";
    FTable->First();
    return RecordSeriesFolder(FTable->FieldByName("ID"), FTable->FieldByName("FILE_NAME"));
}

// Relies on the filter GetSeriesFolder has just left: a count above zero means the record exists
// but its "FILE_NAME" holds no folder, zero means the ID is unknown.
std::string TLocalDBEditor::FNotFound(const std::string& id, const char* action) {
    const bool found = FTable && FTable->GetRecordCount() > 0;
    return (found ? "The record " + id + " of the local database names no file: nothing was "
                  : "The series " + id + " is not in the local database: nothing was ") +
           action;
}

std::string TLocalDBEditor::FSeriesTree(const std::string& folder) { return SeriesTreeOf(SeriesRoot, folder); }

std::string TLocalDBEditor::EditSeries(const std::vector<std::string>& ids, const TeqEditContainer& edit) {
    if (!edit.AnyChanged()) return "No value of the series was changed";
    std::string errors;
    for (const auto& id : ids) {
        const std::string folder = GetSeriesFolder(id);
        if (folder.empty()) {
            Append(errors, FNotFound(id, "changed"));
            continue;
        }
        Append(errors, EditFolder(folder, edit));
    }
    // Otherwise the table would stay narrowed to the last ID.
    if (FTable) FTable->ClearFilters();
    return errors;
}

std::string TLocalDBEditor::DeleteSeries(const std::vector<std::string>& ids) {
    std::string errors;
    for (const auto& id : ids) {
        const std::string folder = GetSeriesFolder(id);
        if (folder.empty()) {
            Append(errors, FNotFound(id, "deleted"));
            continue;
        }
        // The tree is the entry directly below the root, so the whole series goes even when the
        // record names a file in a sub-folder.
        const std::string tree = FSeriesTree(folder);
        if (!tree.empty()) {
            FFileManager.DeleteFolder(tree);
        } else if (PathExists(folder)) {
            // FSeriesTree is also empty for a folder that no longer exists; only one that is still
            // there is reported.
            const std::string text = "Series folder outside the series root left alone: " + folder;
            LogLine("LocalDB editor", text);
            Append(errors, text);
        }
        // The record goes also when its folder is missing or was left alone.
        if (!FTable->Delete()) Append(errors, "Cannot delete the record " + id);
    }
    if (FTable) FTable->ClearFilters();
    return errors;
}

std::string TLocalDBEditor::EditFolder(const std::string& folder, const TeqEditContainer& edit) {
    const std::string tree = FSeriesTree(folder);
    if (tree.empty()) {
        const std::string text = "Series folder outside the series root left alone: " + folder;
        LogLine("LocalDB editor", text);
        return text;
    }
    std::string errors;
    // The record is touched only after EditFiles succeeded, because its new "FILE_NAME" comes from
    // the map that EditFiles fills.
    if (EditFiles(tree, edit, errors) && !UpdateRecord(edit)) Append(errors, "Cannot rewrite the record of " + tree);
    return errors;
}

std::vector<std::string> TLocalDBEditor::RemoveFileSetFiles(std::vector<std::string>& list) {
    std::vector<std::string> removed;
    // The match ignores case and looks anywhere in the name, so "sub/dicomdir" is taken out too.
    // The predicate also collects what it drops, which lets EditFiles delete these files later.
    std::erase_if(list, [&](const std::string& name) {
        const std::string upper = platform::upperCase1252(name);
        if (upper.find("DICOMDIR") == std::string::npos && upper.find("STATINFO.DAT") == std::string::npos)
            return false;
        removed.push_back(name);
        return true;
    });
    return removed;
}

bool TLocalDBEditor::EditFiles(const std::string& folder, const TeqEditContainer& edit, std::string& errors) {
    // Paths of a series edited earlier must not reach this record's "FILE_NAME".
    FRenamed.clear();
    std::vector<std::string> files;
    FFileManager.GetFileList(files, folder);
    const std::vector<std::string> fileSet = RemoveFileSetFiles(files);

    // The values the edit changes, in tag order; every other element stays.
    const std::pair<TDicomTag, int> fields[] = {
        {tags::AccessionNumber, TeqEditContainer::AccessionNumberField},
        {tags::ReferringPhysicianName, TeqEditContainer::ReferringPhysicianField},
        {tags::StudyDescription, TeqEditContainer::StudyDescriptionField},
        {tags::PatientName, TeqEditContainer::PatientNameField},
        {tags::PatientID, TeqEditContainer::PatientIDField},
        {tags::PatientBirthDate, TeqEditContainer::BirthDateField},
        {tags::PatientSex, TeqEditContainer::SexField},
    };
    // Holds just the fields marked as changed. A changed field may have an empty text, which the
    // loop below treats separately.
    std::vector<std::pair<TDicomTag, const std::string*>> values;
    for (const auto& [tag, index] : fields)
        if (edit.IsChanged(index)) values.emplace_back(tag, edit.GetField(index));
    // The new files, removed again on failure, and the old ones, removed only when the loop has
    // finished. Until then old and new files lie side by side.
    std::vector<std::string> saved, replaced;
    // Names given out in this run count as taken, in addition to those found on disk.
    std::set<std::string> planned;
    // Removes the new files made so far; the old ones have not been deleted at this point. It
    // returns false so that a failing step can leave with "return undo(...)".
    auto undo = [&](const std::string& why) {
        for (const auto& made : saved) FFileManager.DeleteFile(made);
        LogLine("LocalDB editor", why);
        Append(errors, why);
        return false;
    };
    for (const auto& name : files) {
        const std::string path = folder + platform::trim(name);
        TurDicomFileObject file;
        const std::string error = file.Load(path);
        if (!error.empty()) {
            LogLine("dfo->Initialization", error);
            // An unreadable file does not stop the edit: it is moved out of the series, reported,
            // and the loop goes on. When the move fails the file stays where it is and the text
            // names no target.
            const std::string aside = MoveAside(path, ErrorFilesFolder());
            Append(errors, aside.empty() ? "Cannot read " + path + ": " + error
                                         : "Cannot read " + path + ", moved to " + aside + ": " + error);
            continue;
        }
        // The factory is chosen by the file's own transfer syntax, so it is looked up anew for
        // each file.
        const TurDDEFactory holder(file.GetTransferSyntax());
        iDDEFactory* factory = holder.GetFactory();
        // Unlike an unreadable file, one that loads but cannot be written ends the whole edit.
        if (!factory) return undo("Cannot save file " + path);
        bool made = true;
        for (const auto& [tag, text] : values) {
            // A changed but empty text makes an element without a value, which clears the old text
            // in the file.
            iDDE* element = text->empty() ? factory->NewDDE(tag) : factory->NewDDE(tag, {*text});
            if (!element) {
                made = false;
                break;
            }
            // The old element is taken out first so that the tag does not end up in the data set
            // twice.
            file.DataSet.RemoveTag(tag);
            file.DataSet.Insert(element);
        }
        const std::string base = WithSlash(ParentFolderOf(path));
        // The new file goes beside the old one, so sub-folders keep their files. If the name
        // ending in 123 is in use, the one ending in 124 is tried.
        const std::string target = base + FreeTimeName(Clock, kFilePattern, [&](const std::string& candidate) {
                                       return PathExists(base + candidate) || planned.count(base + candidate);
                                   });
        planned.insert(target);
        if (!made || !file.Save(target, true)) {
            LogLine("dfo->save", "Cannot save file " + path);
            // This target is not yet in saved, so undo would miss it; whatever a failed save left
            // is removed here.
            FFileManager.DeleteFile(target);
            return undo("Cannot save file " + path);
        }
        saved.push_back(target);
        replaced.push_back(path);
        FRenamed[fs::weakly_canonical(path).string()] = target;
    }
    // Every file is saved: now the old ones and the old file set go.
    for (const auto& path : replaced) FFileManager.DeleteFile(path);
    for (const auto& name : fileSet) FFileManager.DeleteFile(folder + name);
    // A failed rebuild is reported, yet the result stays true: the old files are gone, so the
    // record must still be moved to the new names.
    Append(errors, RebuildFileSet(folder));
    return true;
}

std::string TLocalDBEditor::RebuildFileSet(const std::string& folder) {
    // The list is only needed for the call and is dropped; what counts are the two files written
    // into the folder.
    TeqPatientList list(kListFileInfosAndOtherFiles);
    return CatalogueFolder(WithSlash(folder), ArchiveErrorsFolder(), true, list);
}

bool TLocalDBEditor::UpdateRecord(const TeqEditContainer& edit) {
    // Valid record numbers run from 0 to the count less one, so an empty table is refused as well.
    if (!FTable || FTable->GetRecNo() < 0 || FTable->GetRecNo() >= FTable->GetRecordCount()) return false;
    TeqConvertDateTimeDicomLibrary converter;
    std::string birth;
    try {
        birth = converter.DicomDateToString(edit.PatientBirthDate, "dd/mm/yyyy");
    } catch (const platform::DateError&) {
        // With an empty text, take below leaves the birthday already in the record.
        birth.clear();
    }
    // Both lists follow the order of GetFieldNames, as one value per field is handed to
    // AppendRecord.
    std::vector<std::string> values, old;
    for (const auto& field : FTable->GetFieldNames()) {
        std::string value = FTable->FieldByName(field);
        // A changed value that is not empty; the record keeps its own otherwise.
        auto take = [&](int index, const std::string& text) {
            if (edit.IsChanged(index) && !text.empty()) value = text;
        };
        if (field == "PATIENT_ID") take(TeqEditContainer::PatientIDField, edit.PatientID);
        else if (field == "PATIENT_NAME") take(TeqEditContainer::PatientNameField, edit.PatientName);
        else if (field == "PATIENT_BIRTHDAY") take(TeqEditContainer::BirthDateField, birth);
        else if (field == "PATIENT_SEX") take(TeqEditContainer::SexField, edit.PatientSex);
        else if (field == "STUDY_DESCRIPTION") take(TeqEditContainer::StudyDescriptionField, edit.StudyDescription);
        else if (field == "STUDY_ACCESSNUMBER") take(TeqEditContainer::AccessionNumberField, edit.AccessionNumber);
        else if (field == "STUDY_REFERRINGPHYSICIAN")
            take(TeqEditContainer::ReferringPhysicianField, edit.ReferringPhysician);
        else if (field == "FILE_NAME") value = FRewrittenFileName(value);
        old.push_back(FTable->FieldByName(field));
        values.push_back(value);
    }
    // The rewritten section moves to the end of the file; should the table
    // refuse it, the old values go back.
    if (!FTable->Delete()) return false;
    if (FTable->AppendRecord(values)) return true;
    FTable->AppendRecord(old);
    return false;
}

std::string TLocalDBEditor::FRewrittenFileName(const std::string& stored) const {
    // The rewrite map holds the files as the series tree reached them, links
    // resolved; the record may name them through a relative or linked root.
    std::error_code error;
    const std::string key = fs::weakly_canonical(stored, error).string();
    if (!error) {
        const auto found = FRenamed.find(key);
        if (found != FRenamed.end()) {
            // Rewritten beside the old file: the record keeps its own way there.
            const std::string& target = found->second;
            // For example, stored "db/7/a" with the rewritten file "/data/db/7/b" gives "db/7/b".
            return WithSlash(ParentFolderOf(stored)) + target.substr(target.find_last_of('/') + 1);
        }
    }
    // A file that still exists was not replaced, and without rewritten files there is nothing to
    // point to instead.
    if (PathExists(stored) || FRenamed.empty()) return stored;
    // The named file is gone (set aside, or missing before): the middle one
    // of the rewritten files.
    auto middle = FRenamed.begin();
    // The map is not empty here and is sorted by old path; four or five files both give the third.
    std::advance(middle, FRenamed.size() / 2);
    return middle->second;
}

}  // namespace sources
