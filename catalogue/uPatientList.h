#pragma once
// The patient list: the catalogue's in-memory answer to a query. Patients,
// their studies and their series, each level a fixed array of texts addressed
// by index, with parent links upward (plain back pointers) and owning child
// lists downward. Series nodes also carry what viewing needs to fetch the
// images: per-image records, the names of the other instance files, a buffer
// object, counts, a folder and a location status.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uBufferObject.h"
#include "catalogue/uDICOMFileInfo.h"

namespace NUV_dicom {

// The text that every new container puts into its Specific Character Set
// field (its last field). Empty until the program sets it once at start.
std::string& GlobalCharSet();

// A fixed array of N texts; the last one is the Specific Character Set.
template <int N>
class TeqFieldContainer {
public:
    TeqFieldContainer() { FFields[N - 1] = GlobalCharSet(); }

    int GetCountFields() const { return N; }
    // A copy of the field; "0" for an index outside the array.
    std::string GetField(int index) const { return index >= 0 && index < N ? FFields[index] : std::string("0"); }
    // An index outside the array changes nothing.
    void SetField(int index, std::string text) {
        if (index >= 0 && index < N) FFields[index] = std::move(text);
    }
    // The font character set of the Specific Character Set field.
    uint8_t GetFontCharSet() const;

protected:
    void CopyFieldsFrom(const TeqFieldContainer& other) {
        for (int i = 0; i < other.GetCountFields(); ++i) SetField(i, other.GetField(i));
    }

private:
    std::array<std::string, N> FFields;
};

class TeqPatientContainer : public TeqFieldContainer<5> {
public:
    enum Field { PatientID, PatientName, BirthDate, Sex, CharacterSet };
    std::unique_ptr<TeqPatientContainer> Clone() const;
};

class TeqStudyContainer : public TeqFieldContainer<9> {
public:
    enum Field {
        StudyID,
        StudyInstanceUID,
        StudyDate,
        StudyTime,
        Modalities,  // the series' Modality texts joined by ","
        StudyDescription,
        AccessionNumber,
        ReferringPhysician,
        CharacterSet
    };
    std::unique_ptr<TeqStudyContainer> Clone() const;
};

class TeqSeriesContainer : public TeqFieldContainer<8> {
public:
    enum Field {
        SeriesNumber,
        SeriesInstanceUID,
        SeriesDate,
        SeriesTime,
        Modality,
        SeriesDescription,
        InstitutionName,
        CharacterSet
    };
    std::unique_ptr<TeqSeriesContainer> Clone() const;
};

class TeqStudyContainerNode;
class TeqPatientContainerNode;

// Location status of a series node.
enum : int32_t { kLocationLocal = 0, kLocationOnLine = 1, kLocationFar = 2, kLocationOffLine = 3 };

class TeqSeriesContainerNode : public TeqSeriesContainer {
public:
    // The counts the source announced before any record or name is loaded.
    TeqSeriesContainerNode(int32_t countFiles, int32_t countOtherFiles)
        : FCountFiles(countFiles), FCountOtherFiles(countOtherFiles) {}
    TeqSeriesContainerNode(const TeqSeriesContainerNode&) = delete;
    TeqSeriesContainerNode& operator=(const TeqSeriesContainerNode&) = delete;

    // The number of records once any is held (the announced count is then
    // dropped for good), else the announced count.
    int32_t GetCountFiles();
    // The same rule for the other file names.
    int32_t GetCountOtherFiles();

    // Takes the buffer over (null allowed), deleting the one held before.
    void SetBufferObject(std::unique_ptr<TurBufferObject> buffer) { FBufferObject = std::move(buffer); }
    TurBufferObject* GetBufferObject() const { return FBufferObject.get(); }

    // Appends a record and points its owner at this node.
    TeqDICOMFileInfo* AddFileInfo(std::unique_ptr<TeqDICOMFileInfo> record);

    // A deep copy: fields, parent, folder, file-set root, first record
    // index, location status, a copy of the buffer, plain copies of the
    // records (owned by the copy) and the other file names. The announced counts are taken through
    // GetCountFiles and GetCountOtherFiles.
    std::unique_ptr<TeqSeriesContainerNode> Clone();

    TeqStudyContainerNode* Parent = nullptr;
    std::vector<std::unique_ptr<TeqDICOMFileInfo>> FileInfos;
    std::vector<std::string> OtherFiles;  // the series' instance files that are not images
    std::string Folder;                   // put directly in front of each file name
    // The folder of the "StatInfo.dat" that holds the series' records
    // (ending in '/'); empty: the series' own folder. The names in that
    // file are relative to it, not to Folder.
    std::string FileSetRoot;
    // Of the series' first record in the folder's "StatInfo.dat"; 32 bits, so
    // the indexes of a file set of more than 65535 images do not wrap.
    uint32_t FirstRecordIndex = 0;
    int32_t LocationStatus = kLocationOnLine;

private:
    int32_t FCountFiles;
    int32_t FCountOtherFiles;
    std::unique_ptr<TurBufferObject> FBufferObject;
};

class TeqStudyContainerNode : public TeqStudyContainer {
public:
    TeqStudyContainerNode() = default;
    TeqStudyContainerNode(const TeqStudyContainerNode&) = delete;
    TeqStudyContainerNode& operator=(const TeqStudyContainerNode&) = delete;

    // Appends a series node and points its parent at this node.
    TeqSeriesContainerNode* AddSeries(std::unique_ptr<TeqSeriesContainerNode> series);
    // A deep copy with every series node cloned; the parent is the source's.
    std::unique_ptr<TeqStudyContainerNode> Clone() const;

    TeqPatientContainerNode* Parent = nullptr;
    std::vector<std::unique_ptr<TeqSeriesContainerNode>> Series;
};

class TeqPatientContainerNode : public TeqPatientContainer {
public:
    TeqPatientContainerNode() = default;
    TeqPatientContainerNode(const TeqPatientContainerNode&) = delete;
    TeqPatientContainerNode& operator=(const TeqPatientContainerNode&) = delete;

    // Appends a study node and points its parent at this node.
    TeqStudyContainerNode* AddStudy(std::unique_ptr<TeqStudyContainerNode> study);
    // A deep copy with every study node cloned.
    std::unique_ptr<TeqPatientContainerNode> Clone() const;

    std::vector<std::unique_ptr<TeqStudyContainerNode>> Studies;
};

// What a DICOMDIR fill puts into each series node.
enum : uint8_t { kListPlain = 0, kListOtherFiles = 1, kListFileInfos = 2, kListFileInfosAndOtherFiles = 3 };

class TeqPatientList {
public:
    explicit TeqPatientList(uint8_t kind) : Kind(kind) {}
    TeqPatientList(const TeqPatientList&) = delete;
    TeqPatientList& operator=(const TeqPatientList&) = delete;

    TeqPatientContainerNode* AddPatient(std::unique_ptr<TeqPatientContainerNode> patient);
    // Deletes every patient node with everything below it.
    void Clear() { Patients.clear(); }

    uint8_t Kind;
    std::vector<std::unique_ptr<TeqPatientContainerNode>> Patients;
};

}  // namespace NUV_dicom
