#pragma once
// DICOM text values turned into what the screens show: person names as plain
// text, Specific Character Set as a font character set, DA and TM values as
// "dd/mm/yyyy" and "HH:nn:ss". Stateless; make one on the spot.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace NUV_dicom {

// Font character sets of the name and description labels.
inline constexpr uint8_t kDefaultCharSet = 1;
inline constexpr uint8_t kHebrewCharSet = 177;
inline constexpr uint8_t kCyrillicCharSet = 204;

class TeqCleanPatientName {
public:
    // ' ` ^ = and " become blanks, then both ends are trimmed.
    std::string Clean(std::string_view name) const;

private:
    // Every occurrence of the character becomes a blank; each time at most the
    // 200 characters after it are kept (a person name has at most 194).
    static std::string FReplace(std::string text, char pattern);
};

class TeqConvertCharSet {
public:
    // Exact comparison: "ISO_IR 138" Hebrew, "ISO_IR 144" Cyrillic, else default.
    uint8_t GetCharSet(std::string_view specificCharacterSet) const;
};

class TeqConvertDateTimeDicomLibrary {
public:
    // A DICOM date "yyyymmdd" (or a text already "dd/mm/yyyy") formatted by the
    // pattern of platform::formatDateTime; empty in, empty out.
    // Throws platform::DateError when the pieces form no valid date.
    std::string DicomDateToString(std::string_view date, std::string_view format) const;
    // 0 for an empty text; throws platform::DateError for an invalid date.
    platform::DateTime DicomDateToDateTime(std::string_view text) const;
    // A DICOM time "hhmmss.frac" (or "hh:mm:ss") as "HH:nn:ss"; empty in, empty out.
    std::string DicomTimeToString(std::string_view time) const;
    // The time of day; parts out of range or unreadable count as 0, so it never fails.
    platform::DateTime DicomTimeToDateTime(std::string_view text) const;

private:
    platform::DateTime FFormattedDateToDateTime(std::string_view text) const;
};

}  // namespace NUV_dicom
