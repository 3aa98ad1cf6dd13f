#pragma once
// A small file set for the browser's tests: a DICOMDIR of two patients (a CT
// study with an axial and a localizer series, an MR study) and an empty
// "StatInfo.dat" beside it, so that the folder is the program's own source.
// The images are catalogued only; the browser lists them without reading them.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/uDirRecSequence.h"
#include "dicom/objects/uTags.h"
#include "tests/support/TestSupport.h"

namespace browsertest {

inline constexpr const char* kFirstPatient = "ALPHA^ANN";
inline constexpr const char* kSecondPatient = "BETA^BEN";

namespace detail {

using Keys = std::vector<std::pair<NUV_dicom::TDicomTag, std::string>>;

template <class T>
T* Add(NUV_dicom::TurIESet<T>& list, const Keys& keys) {
    T* record = list.Append(new T());
    record->SetRecordType(T::kTypeText);
    for (const auto& [tag, text] : keys) record->FKeys->Insert(NUV_dicom::NewDirectoryElement(tag, {text}));
    return record;
}

inline void Series(NUV_dicom::TurStudyIE* study, const std::string& uid, const std::string& modality,
                   const std::string& description, int images) {
    using namespace NUV_dicom;
    TurSeriesIE* series = Add(study->FSeries, {{tags::Modality, modality},
                                               {tags::SeriesDescription, description},
                                               {tags::SeriesInstanceUID, uid}});
    for (int i = 0; i < images; ++i)
        Add(series->FImage, {})->SetReferencedFileID(uid + "\\IM" + std::to_string(i));
}

}  // namespace detail

// Writes the file set into the folder; an error text, empty on success.
inline std::string MakeBrowserFileSet(const std::filesystem::path& folder) {
    using namespace NUV_dicom;
    using detail::Add;
    TurDicomDirObject dicomdir;
    TurPatientIE* first =
        Add(*dicomdir.FPatients, {{tags::PatientName, kFirstPatient}, {tags::PatientID, "P1"}, {tags::PatientSex, "F"}});
    TurStudyIE* ct = Add(first->FStudy, {{tags::StudyDate, "20240102"},
                                         {tags::StudyDescription, "Chest"},
                                         {tags::StudyInstanceUID, "1.2.1"}});
    detail::Series(ct, "1.2.1.1", "CT", "Axial", 3);
    detail::Series(ct, "1.2.1.2", "CT", "Localizer", 1);
    TurPatientIE* second =
        Add(*dicomdir.FPatients, {{tags::PatientName, kSecondPatient}, {tags::PatientID, "P2"}, {tags::PatientSex, "M"}});
    TurStudyIE* mr = Add(second->FStudy, {{tags::StudyDate, "20240203"},
                                          {tags::StudyDescription, "Head"},
                                          {tags::StudyInstanceUID, "1.2.2"}});
    detail::Series(mr, "1.2.2.1", "MR", "T1", 2);
    const std::string error = dicomdir.Save((folder / "DICOMDIR").string());
    if (error.empty()) testsupport::writeText(folder / "StatInfo.dat", "");
    return error;
}

}  // namespace browsertest
