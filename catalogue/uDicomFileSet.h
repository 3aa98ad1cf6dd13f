#pragma once
// A file set: a folder of DICOM files with its DICOMDIR and the record file
// "StatInfo.dat". The one object through which the sources read a disc's or
// a folder's DICOMDIR as a patient list:
//
//   TurDicomFileSet set("");                       // no error folder
//   if (set.OpenDicomDir(folder + "DICOMDIR"))     // folder ends with '/'
//       set.GetPatientListFiltered(list, filters); // dates as "yyyymmdd"
//   else
//       report(set.FErrorText);
//
// Operations return a success flag and leave the last error in FErrorText
// (empty when the operation succeeded).
//
// What a series node of the list holds (for every list kind):
//   - Folder: the deepest folder that holds every file of the series, the
//     file set's folder followed by the folders the series' Referenced File
//     IDs share (found on the disc without regard to letter case), ending in
//     '/';
//   - file names (records of list kinds 2 and 3, other file names of kinds 1
//     and 3): relative to Folder, sub-folders kept, joined by '/'; open them
//     with platform::resolveUnderRoot(Folder, name). A Referenced File ID that
//     could name a file outside the file set (absolute, with a drive or a
//     "..") gives an empty name and no say in Folder;
//   - FileSetRoot: the file set's folder, where "StatInfo.dat" lies; its
//     records name the files relative to it, as the DICOMDIR does;
//   - FirstRecordIndex: the index in "StatInfo.dat" of the series' first
//     record, the same with and without a filter; the series' records are
//     the next GetCountFiles() records from there.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uDirRecSequence.h"
#include "catalogue/uFiltersContainer.h"
#include "catalogue/uPatientList.h"

namespace NUV_dicom {

class TurDicomFileSet {
public:
    // The error root: the folder below which refused files are set aside
    // when a folder is catalogued; empty for none. Kept trimmed.
    explicit TurDicomFileSet(const std::string& errorRoot);
    ~TurDicomFileSet();
    TurDicomFileSet(const TurDicomFileSet&) = delete;
    TurDicomFileSet& operator=(const TurDicomFileSet&) = delete;

    // Loads the DICOMDIR of the given full name. True when it is one: the
    // set is then initialised and FFolderPath is the name's folder (up to
    // and including its last '/'; empty for a bare name). A file that does
    // not load leaves the set as it was but not initialised; a file that is
    // no DICOMDIR drops the DICOMDIR held and empties FFolderPath.
    bool OpenDicomDir(const std::string& name);

    // Appends one node per PATIENT record with its studies and series; the
    // list's kind says whether the series get their per-image records and
    // other file names. False, with "Dicom Directory Object isn't
    // initialized." and the list untouched, when no DICOMDIR is held.
    bool GetPatientList(TeqPatientList& list);
    // The same for the records that pass the filter: texts (trimmed, any
    // letter case) with '*' wildcards; a study passes when its Study Date
    // lies between the date-from and the date-to texts as they stand (byte
    // by byte), which the caller gives as "yyyymmdd" (an open end: "" for
    // the date-from, "99999999" for the date-to). Patients and studies left
    // without a series are left out.
    bool GetPatientListFiltered(TeqPatientList& list, const TeqFiltersContainer& filters);

    std::string FErrorText;
    // The folder put in front of "DICOMDIR" and "StatInfo.dat", ending in '/'.
    std::string FFolderPath;
    // Called with (user data, 0, position, count) while a DICOMDIR is read.
    TDirProgress FProgress;

    TurDicomDirObject* GetDicomDir() const { return FDicomDir.get(); }
    bool IsInitialized() const { return FInitialized; }
    const std::string& GetErrorRoot() const { return FErrorRoot; }

private:
    // What a series' files share and how each is named below it.
    struct TSeriesFiles;

    void FFillPatientList(TeqPatientList& list);
    void FFillPatientListFiltered(TeqPatientList& list, const TeqFiltersContainer& filters);
    // The series node of a SERIES record, its Modality joined to the study's
    // list; the running image index advances past its images.
    std::unique_ptr<TeqSeriesContainerNode> FMakeSeries(TurSeriesIE& record, TeqStudyContainerNode& study,
                                                         uint8_t kind, uint32_t& index);
    void FFillImages(TurSeriesIE& record, TeqSeriesContainerNode& node, const TSeriesFiles& files,
                     bool withRecords, uint32_t& index);
    void FFillOtherFiles(TurSeriesIE& record, TeqSeriesContainerNode& node, const TSeriesFiles& files,
                         bool withNames);
    static int32_t FGetImageCount(const TurSeriesIE& record);
    static int32_t FGetOtherCount(TurSeriesIE& record);

    std::unique_ptr<TurDicomDirObject> FDicomDir;
    std::string FErrorRoot;
    bool FInitialized = false;
};

}  // namespace NUV_dicom
