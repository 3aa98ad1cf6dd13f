#pragma once
// A file's last-write date and time in the packed MS-DOS layout, for putting
// files in the order they were written:
//   bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours,
//   bits 16-20 day, 21-24 month, 25-31 years since 1980.
#include <cstdint>
#include <string>

namespace NUV_dicom {

class TurFileDateTime {
public:
    // Reads the file's last-write time as local time. Not valid (time 0) when
    // the file cannot be opened or its time lies outside 1980-2107.
    explicit TurFileDateTime(const std::string& fileName);
    // A time given in the packed layout, marked valid.
    static TurFileDateTime FromPacked(uint32_t packed);
    // Packs a local date and time (seconds are kept in two-second units).
    static uint32_t Pack(int year, int month, int day, int hour, int minute, int second);

    // True when a is earlier than b, by year, month, day, hour, minute and
    // two-second unit; the valid flags are not looked at.
    static bool IsEarlier(const TurFileDateTime& a, const TurFileDateTime& b);

    uint32_t GetTime() const { return FTime; }
    bool IsValid() const { return FValid; }

private:
    TurFileDateTime() = default;

    uint32_t FTime = 0;
    bool FValid = false;
};

}  // namespace NUV_dicom
