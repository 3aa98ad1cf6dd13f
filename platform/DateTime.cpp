/*
 * Converts between calendar fields and a single day count with a fraction, and builds text output,
 * text input, the clock and month arithmetic on that. encodeDate and encodeTime each give one
 * part, and callers add the two; decode splits a value again through whole milliseconds.
 * daysFromCivil and civilFromDays are inverse to each other and count from 1970, while kEpochDays
 * shifts that count to the 1899 origin of DateTime. The encoders throw on invalid fields, so
 * readDateTime checks its ranges first and returns false instead.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <ctime>

namespace platform {
namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// Days from 01/01/1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day at the very end: January and February
    // belong to the year before.
    year -= month <= 2;
    // Rounds down for negative years too, so that yearOfEra stays within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Days since 1 March, starting at 0. For 30 December the month index is 9, giving (153 * 9 +
    // 2) / 5 = 275, plus 29 = 304.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void civilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, the plain
    // quotient would be 400; corrected it is (146096 - 100 + 4 - 1) / 365 = 399.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp counts from March = 0, so 10 and 11 are January and February, for which the next line
    // adds the year back.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2));
}

// This is -25569, the origin of DateTime counted from 1970; subtracting it makes 01/01/1900 day 2.
const int64_t kEpochDays = daysFromCivil(1899, 12, 30);

// month indexes the table and must be 1 to 12; isValidDate tests the month before it calls this.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// minDigits only pads and never cuts: 7 with 2 gives "07", 123 with 2 gives "123". The sign stands
// before the zeros, as in "-05".
void appendNumber(std::string& out, int value, int minDigits) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

DateTime encodeDate(int year, int month, int day) {
    if (!isValidDate(year, month, day)) throw DateError(kInvalidDateEncode);
    return {static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                kEpochDays)};
}

DateTime encodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw DateError(kInvalidTimeEncode);
    // Summed in whole milliseconds and divided once, so rounding happens a single time: 18:00 is
    // 64800000 / 86400000 = 0.75.
    const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return {static_cast<double>(ms) / kMillisecondsPerDay};
}

DateTimeParts decode(DateTime value) {
    DateTimeParts parts;
    // Such values, NaN and infinity included, give the default parts, 30/12/1899 at midnight. The
    // bound also keeps the product below far inside the range of int64_t.
    if (!std::isfinite(value.value) || std::fabs(value.value) > 3.0e6) return parts;  // outside 1..9999
    const int64_t total = std::llround(value.value * kMillisecondsPerDay);
    // For -1.25 the total is -108000000 ms: days is -1 and the rest, made positive, is 21600000
    // ms, which reads as 29/12/1899 06:00.
    const int64_t days = total / kMillisecondsPerDay;  // toward zero, like the whole-day part
    int64_t ms = total % kMillisecondsPerDay;
    if (ms < 0) ms = -ms;
    civilFromDays(kEpochDays + days, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(ms / 3'600'000);
    parts.minute = static_cast<int>(ms / 60'000 % 60);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.millisecond = static_cast<int>(ms % 1000);
    return parts;
}

std::string formatDateTime(std::string_view pattern, DateTime value) {
    const DateTimeParts p = decode(value);
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '"' || c == '\'') {
            // Only the same kind of quote closes the text, so the other kind may stand inside it.
            // Without a closing quote the rest of the pattern is copied.
            const size_t close = pattern.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const char key = lower(c);
        size_t run = 1;
        while (i + run < pattern.size() && lower(pattern[i + run]) == key) ++run;
        // used is how much of the run this pass takes; what remains is read as a new run. "yyy"
        // gives the two-digit year twice, as "yy" and then "y".
        size_t used = run;
        switch (key) {
        case 'y':
            if (run >= 4) { appendNumber(out, p.year, 4); used = 4; }
            else { appendNumber(out, p.year % 100, 2); used = run >= 2 ? 2 : 1; }
            break;
        case 'm': used = run >= 2 ? 2 : 1; appendNumber(out, p.month, static_cast<int>(used)); break;
        case 'd': used = run >= 2 ? 2 : 1; appendNumber(out, p.day, static_cast<int>(used)); break;
        case 'h': used = run >= 2 ? 2 : 1; appendNumber(out, p.hour, static_cast<int>(used)); break;
        case 'n': used = run >= 2 ? 2 : 1; appendNumber(out, p.minute, static_cast<int>(used)); break;
        case 's': used = run >= 2 ? 2 : 1; appendNumber(out, p.second, static_cast<int>(used)); break;
        // "zz" counts as two single letters: 42 ms gives "4242", while "zzz" gives "042".
        case 'z': used = run >= 3 ? 3 : 1; appendNumber(out, p.millisecond, static_cast<int>(used)); break;
        default: used = 1; out += c; break;
        }
        i += used;
    }
    return out;
}

DateTime now() {
    using namespace std::chrono;
    // Read once, so that the seconds and the milliseconds belong to the same instant.
    const auto clock = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(clock);
    const int ms = static_cast<int>(duration_cast<milliseconds>(clock.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const DateTime date = encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second reads as the last second of its minute.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    const DateTime time = encodeTime(local.tm_hour, local.tm_min, second, ms < 0 ? 0 : ms);
    return {date.value + time.value};
}

bool readDateTime(const std::string& text, DateTime& value) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
    const std::string trimmed = text;
    // %n stores the number of characters read and does not count in the result, hence 3.
    if (std::sscanf(trimmed.c_str(), "%2d/%2d/%4d%n", &day, &month, &year, &used) != 3) return false;
    const std::string rest = trimmed.substr(static_cast<size_t>(used));
    if (!isValidDate(year, month, day)) return false;
    DateTime time{};
    if (!rest.empty()) {
        int consumed = 0;
        // consumed is set after the minutes and again after the seconds if they are there. For "
        // 14:30" it is 6, the whole rest; for " 14:30x" it falls short of the 7 characters and the
        // text is refused.
        const int read = std::sscanf(rest.c_str(), " %2d:%2d%n:%2d%n", &hour, &minute, &consumed, &second, &consumed);
        if (read < 2 || static_cast<size_t>(consumed) != rest.size()) return false;
        if (hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) return false;
        time = encodeTime(hour, minute, second, 0);
    }
    value.value = encodeDate(year, month, day).value + time.value;
    return true;
}

DateTime incMonth(DateTime value, int months) {
    const DateTimeParts p = decode(value);
    // Months are counted through from year 0, so a change of year needs no special case.
    // 31/01/2024 plus 1 gives 24289, that is year 2024 and month 2, and the day is clipped to 29.
    int total = p.year * 12 + (p.month - 1) + months;
    const int year = total / 12, month = total % 12 + 1;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = lengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    const int day = p.day < last ? p.day : last;
    // A result past the year 9999 gives the value back unchanged instead of letting encodeDate
    // throw.
    if (!isValidDate(year, month, day)) return value;
    return {encodeDate(year, month, day).value + encodeTime(p.hour, p.minute, p.second, p.millisecond).value};
}

}  // namespace platform
