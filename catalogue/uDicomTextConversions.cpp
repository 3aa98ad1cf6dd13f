/*
 * Turns raw DICOM values into display text and date or time values by reading fixed character
 * positions. The two string functions for dates and times return early on empty input, then format
 * what their DateTime counterparts parse. Dates and times treat bad input differently: an
 * unreadable date piece becomes 0 and is left for encodeDate to reject, while a bad time part
 * simply counts as 0. No state is kept between calls.
 */
#include "catalogue/uDicomTextConversions.h"

#include "platform/Text.h"

namespace NUV_dicom {

namespace {

constexpr size_t kReplaceTailLimit = 200;

// The piece of `text` at [first, first + count), read as a decimal number;
// 0 when it is missing or not a number.
int pieceOrZero(std::string_view text, size_t first, size_t count) {
    // A short date such as "202403" gives day 0 here instead of letting substr throw.
    if (text.size() < first + count) return 0;
    return platform::parseInt32Or(text.substr(first, count), 0);
}

// A two-character time part at i, 0 when unreadable or above `max`.
int timePart(std::string_view text, size_t i, int max) {
    // The -1 fallback sends unreadable text down the same path as a negative number. Callers must
    // check that two characters exist at i.
    const int value = platform::parseInt32Or(text.substr(i, 2), -1);
    return value < 0 || value > max ? 0 : value;
}

}  // namespace

std::string TeqCleanPatientName::Clean(std::string_view name) const {
    std::string text(name);
    for (char pattern : {'\'', '`', '^', '=', '"'}) text = FReplace(std::move(text), pattern);
    // Trimming comes last because trailing separators have only now become blanks: "DOE^JOHN^^"
    // ends as "DOE JOHN". Inner runs of blanks stay.
    return platform::trim(text);
}

std::string TeqCleanPatientName::FReplace(std::string text, char pattern) {
    // The cut happens only on a match: '^' at index 4 of 300 characters leaves 4 + 1 + 200 = 205.
    for (size_t p = text.find(pattern); p != std::string::npos; p = text.find(pattern, p + 1))
        text = text.substr(0, p) + ' ' + text.substr(p + 1, kReplaceTailLimit);
    return text;
}

uint8_t TeqConvertCharSet::GetCharSet(std::string_view value) const {
    if (value == "ISO_IR 138") return kHebrewCharSet;
    if (value == "ISO_IR 144") return kCyrillicCharSet;
    return kDefaultCharSet;
}

std::string TeqConvertDateTimeDicomLibrary::DicomDateToString(std::string_view date, std::string_view format) const {
    if (date.empty()) return {};
    return platform::formatDateTime(format, DicomDateToDateTime(date));
}

platform::DateTime TeqConvertDateTimeDicomLibrary::DicomDateToDateTime(std::string_view text) const {
    if (text.empty()) return {};
    // The size test guards text[5]. "05/03/2024" takes this branch, day first.
    if (text.size() >= 6 && text[2] == '/' && text[5] == '/') return FFormattedDateToDateTime(text);
    return platform::encodeDate(pieceOrZero(text, 0, 4), pieceOrZero(text, 4, 2), pieceOrZero(text, 6, 2));
}

platform::DateTime TeqConvertDateTimeDicomLibrary::FFormattedDateToDateTime(std::string_view text) const {
    if (text.empty()) return {};
    return platform::encodeDate(pieceOrZero(text, 6, 4), pieceOrZero(text, 3, 2), pieceOrZero(text, 0, 2));
}

std::string TeqConvertDateTimeDicomLibrary::DicomTimeToString(std::string_view time) const {
    if (time.empty()) return {};
    return platform::formatDateTime("HH:nn:ss", DicomTimeToDateTime(time));
}

platform::DateTime TeqConvertDateTimeDicomLibrary::DicomTimeToDateTime(std::string_view text) const {
    size_t i = 0;
    int hour = 0, minute = 0, second = 0;
    if (text.size() >= i + 2) {
        hour = timePart(text, i, 23);
        i += 2;
    }
    // Colons are optional, so "093015.25" and "09:30:15" both give 9, 30, 15.
    if (i < text.size() && text[i] == ':') ++i;
    if (text.size() >= i + 2) {
        minute = timePart(text, i, 59);
        i += 2;
    }
    if (i < text.size() && text[i] == ':') ++i;
    // "0930" ends before this point and keeps second 0; a fraction is never read.
    if (text.size() >= i + 2) second = timePart(text, i, 59);
    return platform::encodeTime(hour, minute, second, 0);
}

}  // namespace NUV_dicom
