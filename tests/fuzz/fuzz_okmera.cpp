// "Okmera.dat" lung CAD results are plain text written by another program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/uDICOMFileInfo.h"
#include "catalogue/uOKMERAInfo.h"

using namespace NUV_dicom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TojOKMERAInfo> list;
    const std::string error = ReadOKMERAInfoList(data, size, list);
    // Every line is either read or named as skipped, and a result's key is
    // one word of one line.
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        if (data[i] == '\r' || data[i] == '\n') ++lines;
    }
    if (size > 0 && data[size - 1] != '\r' && data[size - 1] != '\n') ++lines;
    size_t skipped = error.empty() ? 0 : 1;
    for (char c : error) skipped += c == '\n';
    if (list.size() + skipped != lines) __builtin_trap();
    for (size_t i = 0; i < list.size() && i < 64; ++i) {
        const TojOKMERAInfo& record = list[i];
        if (record.Key.find_first_of(" \r\n") != std::string::npos) __builtin_trap();
        if (record.Key.empty() || record.Key.find_first_of("/\\") != std::string::npos) continue;
        TeqDICOMFileInfo file;
        file.FileName = "S1/" + record.Key;
        AttachOKMERAInfoList(list, file);
        if (file.OkmeraResults.empty()) __builtin_trap();  // a key marks its own file
    }
    return 0;
}
