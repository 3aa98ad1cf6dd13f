#pragma once
// Calendar dates and times of day as one number: whole days since 30/12/1899
// plus the elapsed fraction of the day, the date-time value that the record
// files and the lists of the catalogue exchange. Formatting uses fixed
// patterns passed by the caller; nothing here reads or changes process-wide
// settings, so it is safe on any thread.
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
    double value = 0.0;  // days since 30/12/1899; the fraction is the time of day
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Raised when year, month, day (or hour, minute, second, millisecond) do not
// form a valid date (or time of day). what() is the system's own message.
class DateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidDateEncode = "Invalid argument to date encode";
inline constexpr const char* kInvalidTimeEncode = "Invalid argument to time encode";

bool isLeapYear(int year);
// Years 1 to 9999, months 1 to 12, days within the month.
bool isValidDate(int year, int month, int day);

// Throws DateError(kInvalidDateEncode) for an invalid date.
DateTime encodeDate(int year, int month, int day);
// Hours 0-23, minutes and seconds 0-59, milliseconds 0-999; throws
// DateError(kInvalidTimeEncode) otherwise. The result holds only the fraction.
DateTime encodeTime(int hour, int minute, int second, int millisecond);

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
// Rounds to the nearest millisecond. A negative value keeps its whole days
// before 30/12/1899 and reads its fraction as the time of that day.
DateTimeParts decode(DateTime value);

// Formats by a pattern of these letter runs (upper or lower case):
//   yyyy year, yy two-digit year, mm/m month, dd/d day,
//   hh/h hour, nn/n minute, ss/s second, zzz/z millisecond.
// Text in double or single quotes is copied without its quotes; every other
// character (among them '/', ':', '.', ' ') is copied as it is.
// Examples: "dd/mm/yyyy", "HH:nn:ss", "yyyymmdd", "hhnnsszzz".
std::string formatDateTime(std::string_view pattern, DateTime value);

// The local date and time of the clock.
DateTime now();

// Reads "dd/mm/yyyy" with an optional "hh:nn[:ss]"; false when the text is
// neither, and then `value` is left as it was.
bool readDateTime(const std::string& text, DateTime& value);
// The same time of day `months` months later (earlier when negative), the
// day clipped to the month's length.
DateTime incMonth(DateTime value, int months);

}  // namespace platform
