/*
 * Holds the texts of a query filter behind index-checked access and matches a record's text with a
 * filter text. A container starts with its defaults, and callers then read or change its texts
 * through the pointers that GetField returns. The two value classes normalise in their
 * constructors, so their comparisons can work on plain bytes.
 */
#include "catalogue/uFiltersContainer.h"

#include "platform/DateTime.h"
#include "platform/Text.h"

namespace NUV_dicom {

namespace {

// Indexed by TeqFiltersContainer::Field, so the order must follow the enum; DateFrom (3) and
// DateTo (4) both give STUDY_DATE_TIME.
constexpr const char* kFieldNames[TeqFiltersContainer::kCountFields] = {
    "PATIENT_NAME",       "PATIENT_ID",         "PATIENT_SEX",              "STUDY_DATE_TIME",
    "STUDY_DATE_TIME",    "STUDY_MODALITYLIST", "STUDY_ACCESSNUMBER",       "STUDY_REFERRINGPHYSICIAN",
    "STUDY_UID",          "STUDY_DESCRIPTION",  "SERIES_UID",               "VERIFY",
};

bool ValidIndex(int index) { return index >= 0 && index < TeqFiltersContainer::kCountFields; }

std::string Normalised(std::string_view text) { return platform::upperCase1252(platform::trim(text)); }

}  // namespace

TeqFiltersContainer::TeqFiltersContainer(std::string defaultDateFrom) : FDefaultDateFrom(std::move(defaultDateFrom)) {
    SetDefault();
}

void TeqFiltersContainer::SetDefault() {
    // The clock is read once for both dates, so they cannot fall on different days around
    // midnight.
    const std::string today = platform::formatDateTime("dd/mm/yyyy", platform::now());
    for (std::string& field : FFields) field.clear();
    FFields[DateFrom] = FDefaultDateFrom.empty() ? today : FDefaultDateFrom;
    FFields[DateTo] = today;
}

std::string* TeqFiltersContainer::GetField(int index) { return ValidIndex(index) ? &FFields[index] : nullptr; }

const std::string* TeqFiltersContainer::GetField(int index) const {
    return ValidIndex(index) ? &FFields[index] : nullptr;
}

std::unique_ptr<TeqFiltersContainer> TeqFiltersContainer::Clone() const {
    // With the empty date passed here, a later SetDefault on the clone starts its range at today,
    // even where this container has a default date-from.
    auto copy = std::make_unique<TeqFiltersContainer>(std::string());
    copy->Assign(*this);
    return copy;
}

void TeqFiltersContainer::Assign(const TeqFiltersContainer& other) { FFields = other.FFields; }

const char* TeqFiltersContainer::GetFieldName(int index) { return ValidIndex(index) ? kFieldNames[index] : nullptr; }

TeqStringFieldString::TeqStringFieldString(std::string_view text) : FText(Normalised(text)) {}

bool TeqStringFieldString::operator==(const TeqStringFieldString& pattern) const {
    const std::string& value = FText;
    std::string text = pattern.FText;
    // Positions from 1 of the first star and of the next one in the text
    // without the first; 0 for none.
    size_t first = text.find('*');
    if (first != std::string::npos) text.erase(first, 1);
    size_t second = first == std::string::npos ? std::string::npos : text.find('*');
    if (second != std::string::npos) text.erase(second, 1);
    const size_t p1 = first == std::string::npos ? 0 : first + 1;
    const size_t p2 = second == std::string::npos ? 0 : second + 1;

    if (text.empty()) return true;
    if (p1 == 0) return value == text;
    if (p2 != 0) return value.find(text) != std::string::npos;
    // "ABC*" has p1 = 4, so the value's first 3 characters are compared with ABC.
    if (p1 >= 2) return value.compare(0, p1 - 1, text) == 0;
    // Only a star at position 1 gets here; the size test keeps the subtraction from wrapping on a
    // value shorter than the text.
    return value.size() >= text.size() && value.compare(value.size() - text.size(), text.size(), text) == 0;
}

TeqDateFieldString::TeqDateFieldString(std::string_view text) : FText(Normalised(text)) {}

}  // namespace NUV_dicom
