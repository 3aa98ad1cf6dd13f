/*
 * Copies a folder holding a DICOM series below the series root and adds one record for it to the
 * table. AddSeries drives the job: it catalogues the source, picks a free name, copies, checks the
 * copy and calls AddRecord last, so that no record is written for an incomplete folder. The folder
 * name is also the record's ID, which ties the two together. The descriptive values come from the
 * first series of the first study of the first patient, while the file count covers the whole
 * list.
 */
#include "localdb/uLoadOneRecordIntoLocalDB.h"

#include <cstdio>
#include <map>
#include <sys/stat.h>

#include "dicom/factories/uFileObject.h"
#include "platform/Text.h"
#include "localdb/uIniDataSet.h"
#include "localdb/uLocalDBCatalogue.h"
#include "localdb/uLocalDBFolders.h"

namespace sources {

using namespace NUV_dicom;

namespace {

// Here nn is the minutes, as in the time text of AddRecord, because mm is the month.
constexpr const char* kFolderPattern = "yymmddhhnnsszzz";

// The path of `folder` relative to `base` (both ending in '/'), ending in
// '/' or empty; empty too when `folder` does not lie below `base`.
std::string RelativeFolder(const std::string& folder, const std::string& base) {
    // The '/' at the end of `base` keeps a sibling from matching: below "/in/a/", "/in/a/b/" gives
    // "b/", but "/in/ab/" gives nothing.
    if (folder.size() <= base.size() || folder.compare(0, base.size(), base) != 0) return "";
    return WithSlash(folder.substr(base.size()));
}

std::string DateText(const TeqConvertDateTimeDicomLibrary& converter, const std::string& date) {
    // A date that cannot be converted leaves the field empty instead of stopping the import. Other
    // exceptions pass through.
    try {
        return converter.DicomDateToString(date, "dd/mm/yyyy");
    } catch (const platform::DateError&) {
        return "";
    }
}

// Loads the file twice, once to filter and once to bring all records back. The caller's filter
// rows and position are lost, and IDs are compared without regard to case.
bool TableHoldsId(TeqIniDataSet& table, const std::string& id) {
    table.ClearFilters();
    table.AddFilter("ID", "=", id);
    table.ApplyFilters();
    const bool found = table.GetRecordCount() > 0;
    table.ClearFilters();
    table.Load();
    return found;
}

}  // namespace

TLoadOneRecordIntoLocalDB::TLoadOneRecordIntoLocalDB() : FWorkLog(std::make_unique<TezLogFile>()) {
    FWorkLog->Name = "LocalDB";
    FWorkLog->Folder = LocalDBWorkLogFolder();
    FWorkLog->FileCountLimit = 10000;
}

TLoadOneRecordIntoLocalDB::~TLoadOneRecordIntoLocalDB() = default;

// Failures are written whatever LogEnabled says; that switch governs only the success line in
// AddRecord.
void TLoadOneRecordIntoLocalDB::FLogFailure(const std::string& text) { FWorkLog->Write("LocalDB error:", 1, text); }

std::unique_ptr<TeqPatientList> TLoadOneRecordIntoLocalDB::BuildPatientList(const std::string& folder,
                                                                            std::string& error) {
    auto list = std::make_unique<TeqPatientList>(kListFileInfosAndOtherFiles);
    error = CatalogueFolder(folder, ArchiveErrorsFolder(), true, *list);
    // nullptr means that cataloguing failed. A list without patients is still returned, and
    // AddSeries tests for it.
    if (!error.empty()) return nullptr;
    return list;
}

bool TLoadOneRecordIntoLocalDB::AddSeries(const std::string& sourceFolder, const std::string& status,
                                          std::string* seriesFolderOut) {
    const std::string source = WithSlash(sourceFolder);
    // The root must exist already, since the mkdir further down makes one level only.
    if (!Table || SeriesRoot.empty() || !PathExists(SeriesRoot)) {
        FLogFailure("No series root to add " + source + " to");
        return false;
    }
    std::string error;
    auto list = BuildPatientList(source, error);
    if (!list) {
        FLogFailure(error);
        return false;
    }
    if (list->Patients.empty() || list->Patients[0]->Studies.empty() ||
        list->Patients[0]->Studies[0]->Series.empty()) {
        FLogFailure("No series in " + source);
        return false;
    }

    std::vector<std::string> files;
    // Listed after cataloguing, because that step can set files aside or write its own into the
    // folder. The copy and its check both use this list.
    const int64_t bytes = FFileManager.GetFileList(files, source);
    const float sizeMiB = static_cast<float>(static_cast<double>(bytes) / 1048576.0);

    const std::string root = WithSlash(SeriesRoot);
    // A name is free only if neither a folder nor a record has it. A leftover folder would mix its
    // files with the new ones, and for a known ID AppendRecord would rewrite the old record. The
    // folder test comes first because it spares reading the table.
    const std::string name = FreeTimeName(Clock, kFolderPattern, [&](const std::string& candidate) {
        return PathExists(root + candidate) || TableHoldsId(*Table, candidate);
    });
    const std::string seriesFolder = root + name + "/";

    // Returns false, so a failing step can log, clean up and leave in one statement.
    auto removePartial = [&](const std::string& why) {
        FLogFailure(why);
        if (IsInsideSeriesRoot(root, seriesFolder)) FFileManager.DeleteFolder(seriesFolder);
        return false;
    };
    if (::mkdir(seriesFolder.c_str(), 0755) != 0) return removePartial("Cannot make the series folder " + seriesFolder);
    for (const auto& file : files)
        if (!FFileManager.CopyFile(source + file, seriesFolder + file))
            return removePartial("Cannot copy " + source + file + " to " + seriesFolder + file);
    // The copy is checked before anything relies on it.
    std::vector<std::string> copied;
    FFileManager.GetFileList(copied, seriesFolder);
    // The count shows files missing or added, the loop below files cut short. Sizes are compared,
    // not contents.
    if (copied.size() != files.size()) return removePartial("Incomplete copy of " + source + " in " + seriesFolder);
    for (const auto& file : files) {
        // With an error code file_size does not throw but returns the largest value. If both calls
        // failed the sizes would look equal, so the codes are tested as well.
        std::error_code a, b;
        if (std::filesystem::file_size(source + file, a) != std::filesystem::file_size(seriesFolder + file, b) || a ||
            b)
            return removePartial("Incomplete copy of " + source + file + " in " + seriesFolder);
    }
    if (!AddRecord(*list, source, seriesFolder, sizeMiB, status))
        return removePartial("Cannot write the record of " + seriesFolder + " into " + Table->GetFileName());
    // Set on success only; after a failure the caller's string is unchanged.
    if (seriesFolderOut) *seriesFolderOut = seriesFolder;
    return true;
}

std::pair<int32_t, int32_t> TLoadOneRecordIntoLocalDB::CountFiles(TeqPatientContainerNode& patient) {
    int32_t files = 0;
    for (auto& study : patient.Studies)
        for (auto& series : study->Series)
            files += static_cast<int32_t>(series->FileInfos.size() + series->OtherFiles.size());
    return {files, 0};
}

std::string TLoadOneRecordIntoLocalDB::MiddleFileName(TeqSeriesContainerNode& series) {
    const size_t n = series.FileInfos.size();
    // Integer division picks index 2 of 4 or 5 files and index 0 of a single one. Other files are
    // used only when the series has no FileInfos.
    if (n > 0) return series.FileInfos[n / 2]->FileName;
    if (series.OtherFiles.empty()) return "";
    return series.OtherFiles[series.OtherFiles.size() / 2];
}

// `sourceFolder` serves only to find the sub-folder of the series within the copy; the files are
// read from `seriesFolder`.
bool TLoadOneRecordIntoLocalDB::AddRecord(TeqPatientList& list, const std::string& sourceFolder,
                                          const std::string& seriesFolder, float sizeMiB, const std::string& status) {
    if (!Table || list.Patients.empty()) return false;
    TeqPatientContainerNode& p = *list.Patients[0];
    if (p.Studies.empty() || p.Studies[0]->Series.empty()) return false;
    TeqStudyContainerNode& s = *p.Studies[0];
    TeqSeriesContainerNode& e = *s.Series[0];

    // The series' files lie in the same sub-folder of the copy as of the source.
    const std::string folder = WithSlash(seriesFolder) + RelativeFolder(e.Folder, WithSlash(sourceFolder));
    // The first file is what FileMatchesReference reads, while the middle one goes into FILE_NAME.
    // Without FileInfos they are the same file.
    const std::string firstFile = folder + (e.FileInfos.empty() ? MiddleFileName(e) : e.FileInfos[0]->FileName);
    const std::string middleFile = folder + MiddleFileName(e);

    int32_t files = 0, localizers = 0;
    for (auto& patient : list.Patients) {
        auto [f, l] = CountFiles(*patient);
        files += f;
        localizers += l;
    }

    // The clock is read once, so all time fields of the record agree.
    const platform::DateTime now = Clock ? Clock() : platform::now();
    const std::string nowText = platform::formatDateTime("dd/mm/yyyy HH:nn:ss", now);
    // The date must stay first and as "dd/mm/yyyy", because RebuildDate cuts STUDY_DATE_TIME by
    // position when filtering. A missing date leaves the blank and the time.
    const std::string studyTime = DateText(FDateConverter, s.GetField(TeqStudyContainer::StudyDate)) + " " +
                                  FDateConverter.DicomTimeToString(s.GetField(TeqStudyContainer::StudyTime));
    const std::string seriesTime = DateText(FDateConverter, e.GetField(TeqSeriesContainer::SeriesDate)) + " " +
                                   FDateConverter.DicomTimeToString(e.GetField(TeqSeriesContainer::SeriesTime));
    char size[32];
    // Three decimals: 1572864 bytes arrive as 1.5 and are stored as "1.500".
    std::snprintf(size, sizeof size, "%.3f", static_cast<double>(sizeMiB));
    std::string id = WithSlash(seriesFolder);
    id.pop_back();
    // The last part of the path: "/db/series/name1/" gives "name1". It is trimmed because
    // AppendRecord trims the ID for the section name, and the two must agree.
    id = platform::trim(id.substr(id.find_last_of('/') + 1));

    std::map<std::string, std::string> v = {
        {"ID", id},
        {"PATIENT_ID", p.GetField(TeqPatientContainer::PatientID)},
        {"PATIENT_NAME", p.GetField(TeqPatientContainer::PatientName)},
        {"PATIENT_SEX", p.GetField(TeqPatientContainer::Sex)},
        {"PATIENT_BIRTHDAY", DateText(FDateConverter, p.GetField(TeqPatientContainer::BirthDate))},
        {"STUDY_ID", s.GetField(TeqStudyContainer::StudyID)},
        {"STUDY_MODALITYLIST", s.GetField(TeqStudyContainer::Modalities)},
        {"STUDY_DESCRIPTION", s.GetField(TeqStudyContainer::StudyDescription)},
        {"STUDY_UID", s.GetField(TeqStudyContainer::StudyInstanceUID)},
        {"STUDY_ACCESSNUMBER", s.GetField(TeqStudyContainer::AccessionNumber)},
        {"STUDY_REFERRINGPHYSICIAN", s.GetField(TeqStudyContainer::ReferringPhysician)},
        {"STUDY_DATE_TIME", studyTime},
        {"SERIES_NUMBER", e.GetField(TeqSeriesContainer::SeriesNumber)},
        {"SERIES_UID", e.GetField(TeqSeriesContainer::SeriesInstanceUID)},
        {"SERIES_MODALITY", e.GetField(TeqSeriesContainer::Modality)},
        {"SERIES_DESCRIPTION", e.GetField(TeqSeriesContainer::SeriesDescription)},
        {"INSTITUTION_NAME", e.GetField(TeqSeriesContainer::InstitutionName)},
        {"SERIES_DATE_TIME", seriesTime},
        {"SERIES_COUNTFILES", std::to_string(files)},
        {"SERIES_COUNTLOCALIZER", std::to_string(localizers)},
        {"FILE_NAME", middleFile},
        {"FILE_OFFSETICON", "-1"},
        {"CHECKED", "0"},
        {"SIZE_SERIES", size},
        {"CHARSET", platform::trim(e.GetField(TeqSeriesContainer::CharacterSet).substr(0, 20))},
        {"RECORD_DATE_TIME", nowText},
    };
    // Case does not matter, so "old" is taken too. Any other status is stored unchanged in VERIFY,
    // and only then is the first file opened for the comparison.
    if (platform::upperCase1252(status) == "OLD") {
        v["RECORD_STATUS"] = "2";
        v["MEDIA_ID"] = "Backup_old";
        v["SET_RECORD_STATUS_TIME"] = nowText;
        v["BACKUP_DATE"] = nowText;
        v["VERIFY"] = "NotVerified";
    } else {
        v["RECORD_STATUS"] = FileMatchesReference(firstFile) ? "10" : "0";
        v["MEDIA_ID"] = "";
        v["SET_RECORD_STATUS_TIME"] = nowText;
        v["BACKUP_DATE"] = "";
        v["VERIFY"] = status;
    }

    // A fresh read gets the field names as the file has them now. AppendRecord takes values by
    // position, so they are lined up in that order; a name the table lacks is dropped, and a field
    // without a value here stays empty.
    Table->ClearFilters();
    Table->Load();
    std::vector<std::string> values;
    for (const auto& field : Table->GetFieldNames()) {
        auto found = v.find(field);
        values.push_back(found != v.end() ? found->second : "");
    }
    if (!Table->AppendRecord(values)) return false;
    // Read back: the record must be there as written.
    if (Table->FieldByName("ID") != id || Table->FieldByName("FILE_NAME") != middleFile) return false;

    FWorkLog->Level = static_cast<uint32_t>(LogLevel);
    if (LogEnabled != 0)
        FWorkLog->Write("Add into LocalDB:", 1,
                        "Patient ID = " + v["PATIENT_ID"] + "   Patient = " + v["PATIENT_NAME"] +
                            "   Count Files = " + v["SERIES_COUNTFILES"] + "   Modality = " + v["SERIES_MODALITY"] +
                            "   Path = " + middleFile);
    return true;
}

bool TLoadOneRecordIntoLocalDB::FileMatchesReference(const std::string& path) {
    TurDicomFileObject file;
    const std::string error = file.LoadHeader(path);
    // An unreadable header does not stop the import: the file is copied aside and the record gets
    // status "0".
    if (!error.empty()) {
        if (LogFileManager) LogFileManager->Write("dfo->Initialization", 1, error);
        if (CopyAside(path, LocalDBErrorFilesFolder()).empty()) FLogFailure("Cannot set aside " + path);
        return false;
    }
    // Without this test an empty list would skip the loop and count as a match.
    if (ReferenceTags.empty()) return false;
    for (size_t i = 0; i < ReferenceTags.size(); ++i) {
        iDDE* element = file.DataSet.Find(ReferenceTags[i]);
        if (!element) return false;
        // Each tag must be present and contain its text in any case: "north" matches "Clinic
        // North". A tag without a text of its own gets an empty one, which any value contains, so
        // its presence is enough.
        const std::string text = i < ReferenceTexts.size() ? platform::upperCase1252(ReferenceTexts[i]) : "";
        if (platform::upperCase1252(element->GetText()).find(text) == std::string::npos) return false;
    }
    return true;
}

}  // namespace sources
