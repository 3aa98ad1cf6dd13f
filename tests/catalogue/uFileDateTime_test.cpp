/*
 * Checks a file time packed into 32 bits, both built from numbers and read from a real file. The
 * date lies above the time of day, so an earlier day wins whatever the hour, and seconds count in
 * units of two.
 */
#include "catalogue/uFileDateTime.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "tests/support/TestSupport.h"

using namespace NUV_dicom;

using NUV_dicom::TurFileDateTime;
using namespace testsupport;

TEST(FileDateTime, EarlierComparesDateBeforeTime) {
    struct Case { uint32_t a, b; bool earlier; };
    const Case cases[] = {
        {TurFileDateTime::Pack(2006, 12, 31, 23, 59, 58), TurFileDateTime::Pack(2007, 1, 1, 0, 0, 0), true},
        {TurFileDateTime::Pack(2007, 1, 1, 0, 0, 0), TurFileDateTime::Pack(2006, 12, 31, 23, 59, 58), false},
        // 0 s and 1 s lie in the same two-second unit.
        {TurFileDateTime::Pack(2007, 1, 1, 0, 0, 0), TurFileDateTime::Pack(2007, 1, 1, 0, 0, 1), false},
        {TurFileDateTime::Pack(2007, 1, 1, 0, 0, 1), TurFileDateTime::Pack(2007, 1, 1, 0, 0, 2), true},
        {TurFileDateTime::Pack(2007, 2, 1, 0, 0, 0), TurFileDateTime::Pack(2007, 1, 31, 23, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurFileDateTime::IsEarlier(TurFileDateTime::FromPacked(c.a), TurFileDateTime::FromPacked(c.b)),
                  c.earlier)
            << std::hex << c.a << " " << c.b;
    // The year counts from 1980, so it adds 0; month 1 shifted by five bits gives 0x20 and day 1
    // makes it 0x21. That is the upper half, and midnight leaves the lower half zero.
    EXPECT_EQ(TurFileDateTime::Pack(1980, 1, 1, 0, 0, 0), 0x00210000u);
}

TEST(FileDateTime, ReadsTheLastWriteTimeOfAFile) {
    TempDir dir;
    const auto path = dir / "IM1";
    writeText(path, "x");
    std::tm local{};
    // The tm structure counts years from 1900 and months from 0, so month 11 is December.
    local.tm_year = 2006 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    // A negative value lets mktime work out whether summer time applies. The expected result is in
    // local time, like these fields.
    local.tm_isdst = -1;
    const struct timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const TurFileDateTime time(path.string());
    EXPECT_TRUE(time.IsValid());
    EXPECT_EQ(time.GetTime(), TurFileDateTime::Pack(2006, 12, 31, 23, 59, 58));

    const TurFileDateTime missing((dir / "missing").string());
    EXPECT_FALSE(missing.IsValid());
    // A missing file gives the value 0 along with the invalid state, and no exception.
    EXPECT_EQ(missing.GetTime(), 0u);
}
