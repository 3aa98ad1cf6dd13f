/*
 * Checks dates held as a number of days, with the time of day as the fraction, so a full value is
 * the sum of encodeDate and encodeTime. Encoding and decoding are compared with fixed day numbers,
 * and parts out of range have to throw DateError. Reading text and stepping by months are checked
 * through formatDateTime, so a fault in the formatting shows up in those tests too.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(DateTime, DayCountFrom30December1899) {
    struct Case { int year, month, day; double value; };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1899, 12, 29, -1},
        {2006, 12, 31, 39082}, {2000, 2, 29, 36585}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        // Whole days are exact in a double, so plain equality will do; decoding the same number
        // must give the three parts back.
        EXPECT_EQ(encodeDate(c.year, c.month, c.day).value, c.value) << c.year << '-' << c.month << '-' << c.day;
        const DateTimeParts p = decode({c.value});
        EXPECT_EQ(p.year, c.year);
        EXPECT_EQ(p.month, c.month);
        EXPECT_EQ(p.day, c.day);
    }
}

TEST(DateTime, InvalidPartsRaiseTheEncodeErrors) {
    // 1900 can be divided by 100 but not by 400, so it has no 29 February, while 2000 in the table
    // above has one.
    const int dates[][3] = {{0, 1, 1}, {10000, 1, 1}, {2006, 0, 1}, {2006, 13, 1}, {2006, 4, 31},
                            {1900, 2, 29}, {2001, 2, 29}, {2006, 1, 0}};
    for (const auto& d : dates)
        EXPECT_THROW(encodeDate(d[0], d[1], d[2]), DateError) << d[0] << '-' << d[1] << '-' << d[2];
    const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times) EXPECT_THROW(encodeTime(t[0], t[1], t[2], t[3]), DateError);
    try {
        encodeDate(2006, 12, 32);
    } catch (const DateError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
}

TEST(DateTime, FormatsByFixedPatterns) {
    const DateTime value{encodeDate(2006, 3, 7).value + encodeTime(9, 5, 4, 21).value};
    // The single-digit parts and the 21 milliseconds tell padded from short forms: 07 against 7,
    // 021 against 21. Minutes are n because m is the month, and text in either kind of quotes is
    // copied, so 'h' gives a letter and not the hour.
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yyyy", "07/03/2006"},
        {"HH:nn:ss", "09:05:04"},
        {"yyyymmdd", "20060307"},
        {"hhnnsszzz", "090504021"},
        {"dd/mm/yyyy hh:nn:ss.zzz", "07/03/2006 09:05:04.021"},
        {"d.m.yy h:n:s z", "7.3.06 9:5:4 21"},
        {"\"at\" hh'h'", "at 09h"},
    };
    for (const auto& [pattern, text] : cases) EXPECT_EQ(formatDateTime(pattern, value), text) << pattern;
    EXPECT_EQ(formatDateTime("dd/mm/yyyy HH:nn:ss", {0.0}), "30/12/1899 00:00:00");
    // Rounding to the millisecond carries into the next day.
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn:ss.zzz", {1.0 - 1e-10}), "31/12/1899 00:00:00.000");
    // Before 30/12/1899 the fraction is still the time of day.
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn", {-1.25}), "29/12/1899 06:00");
}

TEST(DateTime, NowIsAPlausibleLocalTime) {
    // The clock cannot be fixed here, so only bounds are checked.
    const DateTimeParts p = decode(now());
    EXPECT_GE(p.year, 2024);
    EXPECT_LE(p.hour, 23);
}

TEST(DateTime, ReadsTheSettingsDatesAndStepsByMonths) {
    struct Case {
        const char* text;
        const char* read;  // null: unreadable
    };
    // The day comes first, and the time and its seconds may be left out. The whole text has to
    // fit, so a trailing x is refused just like a day or an hour that does not exist.
    const Case cases[] = {{"31/05/2026", "31/05/2026 00:00:00"}, {"1/2/2005 7:05", "01/02/2005 07:05:00"},
                          {"01/02/2005 07:05:09", "01/02/2005 07:05:09"}, {"31/02/2005", nullptr},
                          {"2005-02-01", nullptr}, {"01/02/2005 25:00", nullptr}, {"", nullptr},
                          {"01/02/2005x", nullptr}};
    for (const Case& c : cases) {
        DateTime value{};
        EXPECT_EQ(readDateTime(c.text, value), c.read != nullptr) << c.text;
        if (c.read) {
            EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn:ss", value), c.read) << c.text;
        }
    }
    const DateTime may31{encodeDate(2024, 5, 31).value + encodeTime(13, 0, 0, 0).value};
    // Three months before May is February, which has no 31st, so the day drops to its last, 29 in
    // the leap year 2024; the time is kept.
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn", incMonth(may31, -3)), "29/02/2024 13:00");
    // Twelve months back is May 2023 and five more give December 2022, which has a 31st, so the
    // day stays.
    EXPECT_EQ(formatDateTime("dd/mm/yyyy", incMonth(may31, -17)), "31/12/2022");
}
