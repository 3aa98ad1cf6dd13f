#pragma once
// The filter of a query: texts for patient, study and series fields and a
// date range, which the filter form fills, the sources pass on and the
// DICOMDIR fill applies to the records of a file set; and the two small value
// classes that compare a record's text with a filter's text.
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace NUV_dicom {

class TeqFiltersContainer {
public:
    // The twelve filter texts, by index.
    enum Field {
        PatientName,
        PatientID,
        PatientSex,
        DateFrom,
        DateTo,
        ModalityList,
        AccessionNumber,
        ReferringPhysician,
        StudyUID,
        StudyDescription,
        SeriesUID,
        Verify,
    };
    static constexpr int kCountFields = 12;

    // Keeps the default date-from, then SetDefault.
    explicit TeqFiltersContainer(std::string defaultDateFrom);

    // Every text to its default: empty, but the date-from (the default
    // date-from, or today as "dd/mm/yyyy" when that is empty) and the date-to
    // (today as "dd/mm/yyyy"), today being the local date.
    void SetDefault();
    int GetCountFields() const { return kCountFields; }
    // The text of a field, to read or assign; null for an index outside 0..11.
    std::string* GetField(int index);
    const std::string* GetField(int index) const;
    // A container with an empty default date-from and this one's twelve texts.
    std::unique_ptr<TeqFiltersContainer> Clone() const;
    // Copies the twelve texts of the other; the default date-from stays.
    void Assign(const TeqFiltersContainer& other);

    // The name of a field ("PATIENT_NAME", ...; the two dates share
    // "STUDY_DATE_TIME"); null for an index outside 0..11.
    static const char* GetFieldName(int index);

private:
    std::string FDefaultDateFrom;
    std::array<std::string, kCountFields> FFields;
};

// A text field compared with a filter text. Both are kept trimmed of blanks
// and control characters and in upper case (ASCII and Windows-1252 letters,
// whatever the locale), so that the match ignores letter case and blanks
// around either text.
class TeqStringFieldString {
public:
    explicit TeqStringFieldString(std::string_view text);
    const std::string& GetText() const { return FText; }

    // This object's text is the value, the argument the filter text. The
    // first two '*' of the filter are wildcards, later ones ordinary
    // characters: no star, the value equals the text; "ABC*", the value
    // starts with ABC; "*ABC", it ends with ABC; "*ABC*" (or "A*BC*"), it
    // holds ABC (resp. ABC). A star inside a text, as in "AB*C", compares
    // the value's first two characters with ABC and never matches. An
    // empty filter, "*" and "**" match every value.
    bool operator==(const TeqStringFieldString& pattern) const;

private:
    std::string FText;
};

// A date text compared with another written the same way (the DICOMDIR fill
// compares "yyyymmdd" texts): byte by byte, kept trimmed and in upper case
// like a text field. A value is in a range when value >= from and value <= to.
class TeqDateFieldString {
public:
    explicit TeqDateFieldString(std::string_view text);
    const std::string& GetText() const { return FText; }

    bool operator<=(const TeqDateFieldString& other) const { return FText <= other.FText; }
    bool operator>=(const TeqDateFieldString& other) const { return FText >= other.FText; }

private:
    std::string FText;
};

}  // namespace NUV_dicom
