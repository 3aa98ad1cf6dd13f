// The DICOMDIR builder: one DICOM file at a time into the record tree of a
// TurGeneralDirectoryInfo. Every look-up scans its list from the front;
// the orders and tie-breaks of the lists follow from those scans.
#include <filesystem>

#include "catalogue/uDICOMFileInfo.h"
#include "catalogue/uDirRecSequence.h"
#include "catalogue/uFileDateTime.h"
#include "catalogue/uReestr.h"
#include "catalogue/uStrinUID.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/objects/uValueInterface.h"
#include "platform/RootedName.h"
#include "platform/Text.h"

namespace NUV_dicom {

namespace {

constexpr const char* kMediaStorageDirectoryStorage = "1.2.840.10008.1.3.10";
// Stands for the date of a study or series record that has none.
constexpr const char* kDefaultDate = "99991231";

std::string TextOf(const TurDDESet<iDDE>& set, TDicomTag tag) {
    const iDDE* element = set.Find(tag);
    return element != nullptr ? element->GetText() : std::string();
}

std::string DateOrDefault(const std::string& date) { return date.empty() ? kDefaultDate : date; }

// The Referenced File ID of a name relative to the file set: its
// components joined by "\", whatever the platform's separator.
std::string FileIDOf(const std::string& name) {
    std::string id;
    for (const auto& part : std::filesystem::path(name)) {
        const std::string component = part.string();
        if (component.empty() || component == "/") continue;
        id += (id.empty() ? "" : "\\") + component;
    }
    return id;
}

// The name relative to the file set that a Referenced File ID stands for.
std::string NameOfFileID(std::string id) {
    for (char& c : id)
        if (c == '\\') c = '/';
    return id;
}

// Why a name relative to the file set cannot be kept as a Referenced File ID
// that reads back as the same file (the reader splits the ID at every
// backslash, trims its ends and refuses what could lead out of the folder, and a
// per-image record holds kFileNameSize - 1 bytes of it); empty when it can.
std::string FileIDRefusal(const std::string& name) {
    if (!name.empty() && name.front() == '/') return "the name is not relative to the folder";
    for (const auto& part : std::filesystem::path(name)) {
        const std::string component = part.string();
        if (component == "..") return "the name leads out of the folder";
        if (component.find('\\') != std::string::npos) return "a part of the name holds a backslash";
    }
    const std::string id = FileIDOf(name);
    std::vector<std::string> components;
    if (platform::trim(id) != id || !platform::splitUnderRoot(id, components).empty())
        return "the name cannot be kept as a Referenced File ID";
    if (id.size() > TeqDICOMFileInfo::kFileNameSize - 1)
        return "the name is longer than the " + std::to_string(TeqDICOMFileInfo::kFileNameSize - 1) +
               " bytes a record holds";
    return std::string();
}

std::string Joined(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string TurGeneralDirectoryInfo::AddFile(const std::string& folder, const std::string& name) {
    // A name the catalogue cannot keep as it is would name another file.
    if (const std::string refusal = FileIDRefusal(name); !refusal.empty())
        return "The file \"" + name + "\" is not catalogued: " + refusal + ".";
    TurDicomFileObject file;
    const std::string error = file.LoadHeader(Joined(folder, name));
    if (!error.empty()) return error;
    if (TextOf(file.MetaGroup, tags::MediaStorageSOPClassUID) == kMediaStorageDirectoryStorage)
        return "The file \"" + name + "\" is Dicom Directory File.";
    if (!FHasDataSet(file)) return "A content of the file \"" + name + "\" is empty.";
    const uint8_t code = TurReestrSOPClassUID(file).GetRecordType();
    if (code < 9 || code > 22) return "Unsupported Information Entity for the file\"" + name + "\".";

    TurPatientIE* patient = FFindOrInsertPatient(FRecords.FPatients, file);
    TurStudyIE* study = FFindOrInsertStudy(patient->FStudy, file);
    TurSeriesIE* series = FFindOrInsertSeries(study->FSeries, file);
    // The codes 9 to 22 name the fourteen instance-level lists in member order.
    uint8_t index = 9;
    series->ForEachInstanceList([&](auto& list) {
        if (index++ == code) FAddInstance(list, file, folder, name);
    });
    return std::string();
}

TurPatientIE* TurGeneralDirectoryInfo::FFindOrInsertPatient(TurIESet<TurPatientIE>& patients,
                                                            TurDicomFileObject& file) {
    const std::string name = TextOf(file.DataSet, tags::PatientName);
    const std::string key = TextOf(file.DataSet, tags::PatientID);
    for (uint32_t i = 0; i < patients.GetCount(); ++i) {
        TurPatientIE* record = patients.GetAt(i);
        // Without a Patient ID, a patient is the one of the same name without one.
        if (key.empty() ? record->GetPatientID().empty() && record->GetPatientName() == name
                        : record->GetPatientID() == key)
            return record;
        if (record->GetPatientName() > name) return patients.InsertNew(i, file);
    }
    return patients.AppendNew(file);
}

TurStudyIE* TurGeneralDirectoryInfo::FFindOrInsertStudy(TurIESet<TurStudyIE>& studies, TurDicomFileObject& file) {
    TurIOD& data = file.DataSet;
    data.FCurrent = 0;
    const iDDE* dateElement = data.FindNext(tags::StudyDate);
    const iDDE* timeElement = data.FindNext(tags::StudyTime);
    const iDDE* uidElement = data.FindNext(tags::StudyInstanceUID);
    const std::string date = dateElement != nullptr ? dateElement->GetText() : std::string();
    const std::string time = timeElement != nullptr ? timeElement->GetText() : std::string();
    const std::string uid = uidElement != nullptr ? uidElement->GetText() : std::string();
    for (uint32_t i = 0; i < studies.GetCount(); ++i) {
        TurStudyIE* record = studies.GetAt(i);
        if (record->GetStudyInstanceUID() == uid) return record;
        const std::string recordDate = DateOrDefault(record->GetStudyDate());
        if (!date.empty() && recordDate < date) return studies.InsertNew(i, file);
        if (recordDate == date && !time.empty() &&
            FTimeToValue(record->GetStudyTime()) <= FTimeToValue(time))
            return studies.InsertNew(i, file);
    }
    return studies.AppendNew(file);
}

TurSeriesIE* TurGeneralDirectoryInfo::FFindOrInsertSeries(TurIESet<TurSeriesIE>& series, TurDicomFileObject& file) {
    TurIOD& data = file.DataSet;
    data.FCurrent = 0;
    auto next = [&](TDicomTag tag) {
        const iDDE* element = data.FindNext(tag);
        return element != nullptr ? element->GetText() : std::string();
    };
    const std::string date = next(tags::SeriesDate);
    const std::string time = next(tags::SeriesTime);
    const std::string modality = next(tags::Modality);
    const std::string uid = next(tags::SeriesInstanceUID);
    const int32_t number = TurStr2Int(next(tags::SeriesNumber)).ToInt();
    const uint32_t count = series.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        TurSeriesIE* record = series.GetAt(i);
        if (record->GetSeriesInstanceUID() == uid) return record;
        if (record->GetModality() != modality) continue;  // another modality's group
        const std::string recordDate = DateOrDefault(record->GetSeriesDate());
        if (record->GetSeriesNumber() > number) return series.InsertNew(i, file);
        if (!date.empty() && recordDate > date) return series.InsertNew(i, file);
        if (recordDate == date && FTimeToValue(record->GetSeriesTime()) > FTimeToValue(time))
            return series.InsertNew(i, file);
        // The end of the modality's group.
        if (i + 1 < count && series.GetAt(i + 1)->GetModality() != modality) return series.InsertNew(i + 1, file);
    }
    return series.AppendNew(file);
}

template <class T>
void TurGeneralDirectoryInfo::FAddInstance(TurIESet<T>& list, TurDicomFileObject& file, const std::string& folder,
                                           const std::string& name) {
    const std::string fileID = FileIDOf(name);
    const T probe(file, fileID);
    const std::string sopClass = probe.GetReferencedSOPClassUID();
    const std::string instance = probe.GetReferencedSOPInstanceUID();
    const double created = FTimeToValue(probe.GetInstanceCreationTime());
    const int32_t number = probe.GetNumber();
    const uint32_t count = list.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        T* record = list.GetAt(i);
        if (!instance.empty() && record->GetReferencedSOPInstanceUID() == instance) {
            // One record of a SOP instance: the later-written file's, the one
            // already there when both were written at the same time. The
            // other file stays on the disc, out of the catalogue.
            const std::string old = NameOfFileID(record->GetReferencedFileID());
            if (TurFileDateTime::IsEarlier(TurFileDateTime(Joined(folder, old)),
                                           TurFileDateTime(Joined(folder, name)))) {
                FNotes.push_back("The file \"" + old + "\" holds the same SOP instance as \"" + name +
                                 "\"; it is left out of the catalogue.");
                list.DeleteAt(i);
                list.InsertNew(i, file, fileID);
            } else {
                FNotes.push_back("The file \"" + name + "\" holds the same SOP instance as \"" + old +
                                 "\"; it is left out of the catalogue.");
            }
            return;
        }
        if (record->GetReferencedSOPClassUID() != sopClass) continue;
        const int32_t recordNumber = record->GetNumber();
        const double recordCreated = FTimeToValue(record->GetInstanceCreationTime());
        if (recordNumber > number || (recordNumber == number && recordCreated > created) ||
            (recordNumber == number && recordCreated == created &&
             TurStrinUID::IsGreater(record->GetReferencedSOPInstanceUID(), instance))) {
            list.InsertNew(i, file, fileID);
            return;
        }
        // The end of the class's run.
        if (i + 1 < count && list.GetAt(i + 1)->GetReferencedSOPClassUID() != sopClass) {
            list.InsertNew(i + 1, file, fileID);
            return;
        }
    }
    list.AppendNew(file, fileID);
}

std::string TurDicomDirObject::AddFile(const std::string& folder, const std::string& name) {
    return FGeneralDirectoryInfo->AddFile(folder, name);
}

}  // namespace NUV_dicom
