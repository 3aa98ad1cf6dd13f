/*
 * Reaches the text members by index through one table of member pointers, which Clear and both
 * GetField overloads use, while a bit mask over the same indexes records which fields an edit
 * writes. The table's order ties an index to its member, so the table, the Field enum and the mask
 * bits must stay in step.
 */
#include "catalogue/uEditContainer.h"

namespace NUV_dicom {

namespace {

// The members in field index order.
constexpr std::string TeqEditContainer::* kFieldsByIndex[TeqEditContainer::kCountFields] = {
    &TeqEditContainer::PatientName,        &TeqEditContainer::PatientID,       &TeqEditContainer::PatientBirthDate,
    &TeqEditContainer::PatientSex,         &TeqEditContainer::ReferringPhysician,
    &TeqEditContainer::AccessionNumber,    &TeqEditContainer::StudyDescription,
};

}  // namespace

void TeqEditContainer::Clear() {
    for (auto field : kFieldsByIndex) (this->*field).clear();
    Changed = kAllFields;
}

// Out-of-range indexes are ignored. Index 2 has bit 4, so unmarking it turns a full mask of 127
// into 123.
void TeqEditContainer::SetChanged(int index, bool changed) {
    if (index < 0 || index >= kCountFields) return;
    const auto bit = static_cast<uint8_t>(1u << index);
    Changed = changed ? static_cast<uint8_t>(Changed | bit) : static_cast<uint8_t>(Changed & ~bit);
}

std::string* TeqEditContainer::GetField(int index) {
    return index >= 0 && index < kCountFields ? &(this->*kFieldsByIndex[index]) : nullptr;
}

const std::string* TeqEditContainer::GetField(int index) const {
    return index >= 0 && index < kCountFields ? &(this->*kFieldsByIndex[index]) : nullptr;
}

// The copy takes the marks along with the texts.
std::unique_ptr<TeqEditContainer> TeqEditContainer::Clone() const { return std::make_unique<TeqEditContainer>(*this); }

}  // namespace NUV_dicom
