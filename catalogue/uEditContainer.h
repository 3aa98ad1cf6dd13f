#pragma once
// The edited patient and study texts of a selection of series: filled from
// the patient list, changed by the edit form, sent to a server field by
// field and read by name by the local database editor.
#include <memory>
#include <string>

namespace NUV_dicom {

class TeqEditContainer {
public:
    static constexpr int kCountFields = 7;

    TeqEditContainer() { Clear(); }

    // Every field "".
    void Clear();
    int GetCountFields() const { return kCountFields; }
    // The field of an index, in the order the message protocol walks them:
    // 0 patient name, 1 patient ID, 2 birth date, 3 sex, 4 referring
    // physician, 5 accession number, 6 study description. Indexes 4 and 5
    // are not in declaration order. Null for any other index.
    std::string* GetField(int index);
    const std::string* GetField(int index) const;
    std::unique_ptr<TeqEditContainer> Clone() const;

    std::string PatientName;
    std::string PatientID;
    std::string PatientBirthDate;  // "yyyymmdd" when written by the edit form
    std::string PatientSex;
    std::string AccessionNumber;
    std::string ReferringPhysician;
    std::string StudyDescription;
};

}  // namespace NUV_dicom
