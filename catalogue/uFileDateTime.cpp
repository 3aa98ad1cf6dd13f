/*
 * Packs a file's last-write time into one 32-bit number, so that files can be put in order by a
 * single integer comparison.
 */
#include "catalogue/uFileDateTime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace NUV_dicom {

TurFileDateTime::TurFileDateTime(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    std::tm local{};
    if (::fstat(fd, &info) == 0 && localtime_r(&info.st_mtime, &local)) {
        const int year = local.tm_year + 1900;
        // The year has seven bits: 1980 + 127 = 2107 is the last that fits.
        if (year >= 1980 && year <= 2107) {
            FTime = Pack(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            FValid = true;
        }
    }
    ::close(fd);
}

TurFileDateTime TurFileDateTime::FromPacked(uint32_t packed) {
    TurFileDateTime time;
    time.FTime = packed;
    time.FValid = true;
    return time;
}

// Each value is masked to its width so that it cannot spill into its neighbour; a year of 2108
// would wrap to 1980. 2024-03-15 10:30:45 gives 44, 3, 15, 10, 30 and 22, packed 1483690966.
uint32_t TurFileDateTime::Pack(int year, int month, int day, int hour, int minute, int second) {
    const auto field = [](int value, int bits) { return static_cast<uint32_t>(value) & ((1u << bits) - 1); };
    return field(year - 1980, 7) << 25 | field(month, 4) << 21 | field(day, 5) << 16 | field(hour, 5) << 11 |
           field(minute, 6) << 5 | field(second / 2, 5);
}

// An unreadable file has time 0 and so sorts before later times.
bool TurFileDateTime::IsEarlier(const TurFileDateTime& a, const TurFileDateTime& b) {
    // The fields lie from most to least significant, so the packed numbers
    // compare as year, month, day, hour, minute, two-second unit.
    return a.FTime < b.FTime;
}

}  // namespace NUV_dicom
