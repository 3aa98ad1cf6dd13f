#pragma once
// The edited patient and study texts of a selection of series: filled from
// the patient list, changed by the edit form, sent to a server field by
// field and read by name by the local database editor.
#include <cstdint>
#include <memory>
#include <string>

namespace NUV_dicom {

class TeqEditContainer {
public:
    static constexpr int kCountFields = 7;

    TeqEditContainer() { Clear(); }

    // Indexes of GetField.
    enum Field { PatientNameField, PatientIDField, BirthDateField, SexField, ReferringPhysicianField,
                 AccessionNumberField, StudyDescriptionField };
    static constexpr uint8_t kAllFields = (1u << kCountFields) - 1;

    // Every field "", every field to be written.
    void Clear();
    int GetCountFields() const { return kCountFields; }
    // The field of an index, in the order the message protocol walks them:
    // 0 patient name, 1 patient ID, 2 birth date, 3 sex, 4 referring
    // physician, 5 accession number, 6 study description. Indexes 4 and 5
    // are not in declaration order. Null for any other index.
    std::string* GetField(int index);
    const std::string* GetField(int index) const;
    std::unique_ptr<TeqEditContainer> Clone() const;

    // Which fields an edit writes: the edit form marks the values the user
    // changed; a container made anywhere else writes all seven. A field
    // that is not marked is left as each file holds it.
    bool IsChanged(int index) const { return index >= 0 && index < kCountFields && (Changed >> index) & 1u; }
    void SetChanged(int index, bool changed);
    bool AnyChanged() const { return Changed != 0; }

    std::string PatientName;
    std::string PatientID;
    std::string PatientBirthDate;  // "yyyymmdd" when written by the edit form
    std::string PatientSex;
    std::string AccessionNumber;
    std::string ReferringPhysician;
    std::string StudyDescription;
    uint8_t Changed = kAllFields;  // bit i: field index i
};

}  // namespace NUV_dicom
