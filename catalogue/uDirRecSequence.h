#pragma once
// One DICOMDIR in memory: its file meta information, its File-set ID and its
// directory information (the three root elements and the record tree).
//
//   TurDicomFileObject file;
//   if (file.Load(name).empty()) {
//       TurDicomDirObject dicomdir(file, {});        // reads the record tree
//       for (TurPatientIE* patient : *dicomdir.FPatients) ...
//       dicomdir.Save(otherName);                     // every offset worked out anew
//   }
//
// Reading follows the offsets of the file when they form a sound tree; when
// they do not, the records are read in their stored order, each record
// taking the records after it whose types it accepts. A save writes the tree
// depth-first, every element in explicit VR little endian.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uDirectoryRecord.h"

namespace NUV_dicom {

class TurDicomFileObject;

// Called while a record tree is read: user data, 0, position, count.
using TDirProgressFunction = int32_t (*)(void* userData, int32_t zero, int32_t position, int32_t count);

struct TDirProgress {
    TDirProgressFunction function = nullptr;
    void* userData = nullptr;
    bool IsSet() const { return function != nullptr; }
    void operator()(uint32_t position, uint32_t count) const {
        if (function != nullptr) function(userData, 0, static_cast<int32_t>(position), static_cast<int32_t>(count));
    }
};

// The Directory Record Sequence (0004,1220) and the three root lists.
class TurDirRecSequence {
public:
    // An empty sequence of defined length.
    TurDirRecSequence();
    // Takes the sequence out of the file's data set and reads the tree. A
    // data set without it gives an empty tree and a new sequence.
    TurDirRecSequence(TurDicomFileObject& file, TDirProgress progress);
    ~TurDirRecSequence();
    TurDirRecSequence(const TurDirRecSequence&) = delete;
    TurDirRecSequence& operator=(const TurDirRecSequence&) = delete;

    // Detaches the items from the sequence (a Sequence Delimitation Item
    // stays) and deletes every record.
    void Clear();
    bool IsEmpty() const { return FPatients.IsEmpty() && FTopics.IsEmpty() && FPrivates.IsEmpty(); }
    // Lays the tree into the sequence, fills in every offset and appends
    // the sequence to the file's data set, which must hold everything that
    // goes before it.
    void Save(TurDicomFileObject& file);

    // The file position of the first item of a sequence appended to the
    // file's data set as it now stands.
    uint32_t FirstItemPosition(const TurDicomFileObject& file) const;

    template <class F>
    void ForEachList(F&& f) {
        f(FPatients);
        f(FTopics);
        f(FPrivates);
    }

    iDDE* FSequence = nullptr;
    TurDDESet<iDDE>* FItems = nullptr;
    TDirProgress FProgress;
    TurIESet<TurPatientIE> FPatients;
    TurIESet<TurTopicIE> FTopics;
    TurIESet<TurPrivateIE> FPrivates;

private:
    void FRead(TurDicomFileObject& file, iDDE* stored, uint32_t firstItem);
};

// (0002,0002), (0002,0003) and (0002,0013) of the file meta information.
class TurFileMetaInfo {
public:
    // A new DICOMDIR's.
    TurFileMetaInfo();
    explicit TurFileMetaInfo(TurDicomFileObject& file);
    // Puts the seven elements of the meta group into the file object.
    void Save(TurDicomFileObject& file) const;
    // The Media Storage SOP Instance UID of a new DICOMDIR saved at the
    // given local time: root.yyyymmdd.hhnnss.zzz, no component with a
    // leading zero, at most 64 characters.
    static std::string NewInstanceUID(const std::string& root, int year, int month, int day, int hour, int minute,
                                      int second, int millisecond);

    bool FIsDicomDir = true;
    std::string FInstanceUID;
    std::string FVersionName;
};

// The File-set ID (0004,1130).
class TurFileSetIdentification {
public:
    TurFileSetIdentification();
    // Takes the element out of the file's data set; made anew when absent.
    explicit TurFileSetIdentification(TurDicomFileObject& file);
    ~TurFileSetIdentification();
    TurFileSetIdentification(const TurFileSetIdentification&) = delete;
    TurFileSetIdentification& operator=(const TurFileSetIdentification&) = delete;
    void Save(TurDicomFileObject& file);

    iDDE* FFileSetID = nullptr;
};

// The root elements (0004,1200), (0004,1202), (0004,1212) and the tree.
class TurGeneralDirectoryInfo {
public:
    TurGeneralDirectoryInfo();
    TurGeneralDirectoryInfo(TurDicomFileObject& file, TDirProgress progress);
    ~TurGeneralDirectoryInfo();
    TurGeneralDirectoryInfo(const TurGeneralDirectoryInfo&) = delete;
    TurGeneralDirectoryInfo& operator=(const TurGeneralDirectoryInfo&) = delete;

    // Appends the root elements and the sequence to the file's data set and
    // fills in every offset.
    void Save(TurDicomFileObject& file);
    // True when the loaded file has a data set.
    static bool FHasDataSet(const TurDicomFileObject& file);

    // Catalogues the file `name` (relative to the file-set folder `folder`)
    // into the tree: its PATIENT, STUDY and SERIES found or inserted, its own
    // record placed among its siblings. An empty text on success, else why
    // the file was refused. A file that holds a SOP instance already in its
    // list is answered with success and leaves a note in FNotes.
    std::string AddFile(const std::string& folder, const std::string& name);
    // The time value of a TM text (TimeTextToValue).
    static double FTimeToValue(const std::string& text) { return TimeTextToValue(text); }

    TurPatientIE* FFindOrInsertPatient(TurIESet<TurPatientIE>& patients, TurDicomFileObject& file);
    TurStudyIE* FFindOrInsertStudy(TurIESet<TurStudyIE>& studies, TurDicomFileObject& file);
    TurSeriesIE* FFindOrInsertSeries(TurIESet<TurSeriesIE>& series, TurDicomFileObject& file);
    // Files the record of the file among the records of its kind in list.
    template <class T>
    void FAddInstance(TurIESet<T>& list, TurDicomFileObject& file, const std::string& folder,
                      const std::string& name);

    // Notes for the file set's log, one for each file left out of the
    // catalogue because its SOP instance is there already.
    std::vector<std::string> FNotes;
    iDDE* FFirstRecord = nullptr;
    iDDE* FLastRecord = nullptr;
    iDDE* FConsistencyFlag = nullptr;
    TurDirRecSequence FRecords;
};

class TurDicomDirObject {
public:
    // A new, empty DICOMDIR.
    TurDicomDirObject();
    // A DICOMDIR that the file object has loaded; the elements taken over
    // leave the file object's data set.
    TurDicomDirObject(TurDicomFileObject& file, TDirProgress progress);
    ~TurDicomDirObject();
    TurDicomDirObject(const TurDicomDirObject&) = delete;
    TurDicomDirObject& operator=(const TurDicomDirObject&) = delete;

    // Catalogues one DICOM file (TurGeneralDirectoryInfo::AddFile).
    std::string AddFile(const std::string& folder, const std::string& name);

    // Writes the DICOMDIR; an empty text on success, else "Can't save the
    // file \"<name>\"." (the old file then stays as it was).
    std::string Save(const std::string& fileName);

    bool FIsDicomDir = true;
    std::unique_ptr<TurFileMetaInfo> FMetaInfoObject;
    std::unique_ptr<TurFileSetIdentification> FFileSetIdentificationObject;
    std::unique_ptr<TurGeneralDirectoryInfo> FGeneralDirectoryInfoObject;
    TurFileMetaInfo* FMetaInfo = nullptr;
    TurFileSetIdentification* FFileSetIdentification = nullptr;
    TurGeneralDirectoryInfo* FGeneralDirectoryInfo = nullptr;
    TurIESet<TurPatientIE>* FPatients = nullptr;
    TurIESet<TurTopicIE>* FTopics = nullptr;
    TurIESet<TurPrivateIE>* FPrivates = nullptr;

private:
    void FLinkParts();
};

}  // namespace NUV_dicom
