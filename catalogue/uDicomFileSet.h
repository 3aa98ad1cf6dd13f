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
// and through which a folder of DICOM files becomes a file set:
//
//   TurDicomFileSet set(errorRoot);                // "" keeps refused files in place
//   set.CreateFromFolder(folder);                  // false when a file was refused
//   set.SaveDicomDir();
//   set.SaveStatInfo();
//   set.GetPatientList(list);
//
// A refused file is logged in "DicomkDirErrors.log" and moved into the error
// folder of the build: the error root followed by the catalogued folder's
// absolute path ("/data/in" with the root "/var/err" gives
// "/var/err/data/in"). The process's current folder is never changed.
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

using TFileAddedFunction = int32_t (*)(void* userData, int32_t count, int32_t added);

struct TFileAdded {
    TFileAddedFunction function = nullptr;
    void* userData = nullptr;
    bool IsSet() const { return function != nullptr; }
    void operator()(size_t count, size_t added) const {
        if (function != nullptr) function(userData, static_cast<int32_t>(count), static_cast<int32_t>(added));
    }
};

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

    // Catalogues every file below the folder (sub-folders included, in name
    // order) into a new DICOMDIR; the set is initialised once a file has
    // been added. FFolder and FFolderPath name the folder. True when no file
    // was refused; otherwise FErrorText is the last refusal and FRefusals
    // holds them all. With an error root, each refused file gets a line in
    // the error folder's "DicomkDirErrors.log" and is moved there under its
    // own name (".1", ".2", ... added when that is taken), but for the set's
    // own files ("DICOMDIR", "StatInfo.dat", "Okmera.dat"), which stay. The
    // builder's notes of files left out as duplicates go to the log too.
    bool CreateFromFolder(const std::string& folder);
    // Writes FFolderPath + "DICOMDIR". The old file is replaced only by a
    // complete new one; a set that is not initialised writes nothing
    // ("The structure 'Dicom File Set' is not initialized.").
    bool SaveDicomDir();
    // Writes FFolderPath + "StatInfo.dat": one record for each IMAGE record
    // in the order of the patient list (PATIENT, STUDY, SERIES, IMAGE), named
    // by its Referenced File ID as the DICOMDIR holds it. An image whose file
    // gives no valid record, or whose ID could name a file outside the set,
    // keeps its place with a record of presets and its name (and the result
    // is false, "Error of saving StatInfo.dat."), so that the series' first
    // record indexes stay right. The old file is replaced only by a complete
    // new one.
    bool SaveStatInfo();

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
    // The catalogued folder, without a trailing '/'.
    std::string FFolder;
    // Called with (user data, 0, position, count) while a DICOMDIR is read,
    // after each file of a build, each record of "StatInfo.dat" and once
    // when the DICOMDIR has been written.
    TDirProgress FProgress;
    // Called with (user data, files of the build, files added so far) after
    // each file that a build adds.
    TFileAdded FFileAdded;
    // The refusal texts of the last build, in the order of the files.
    std::vector<std::string> FRefusals;

    TurDicomDirObject* GetDicomDir() const { return FDicomDir.get(); }
    bool IsInitialized() const { return FInitialized; }
    const std::string& GetErrorRoot() const { return FErrorRoot; }

private:
    // What a series' files share and how each is named below it.
    struct TSeriesFiles;

    bool FBuild(const std::vector<std::string>& names);
    // The error folder of this build (made with its parents), or "" when
    // there is no error root or the folder cannot be made.
    std::string FErrorFolder() const;
    // Moves a refused file into the error folder under a free name; the
    // set's own files stay.
    void FMoveAside(const std::string& name, const std::string& errorFolder) const;
    // Appends one line "dd/mm/yyyy hh:nn:ss.zzz Error : message" (CR LF) to
    // the log; a log that cannot be opened loses the line.
    static void FLogError(const std::string& message, const std::string& logName);
    // Makes the folder with its parents; the path, or "" when it cannot be made.
    static std::string FForceFolder(const std::string& path);
    // The record of one IMAGE for "StatInfo.dat"; false (and a record of
    // presets with the name) when the file gives no valid one.
    bool FMakeStatRecord(const TurImageIE& image, std::vector<uint8_t>& bytes) const;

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
