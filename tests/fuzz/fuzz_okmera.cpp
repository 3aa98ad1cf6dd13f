// "Okmera.dat" lung CAD results are plain text written by another program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalogue/uOKMERAInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TojOKMERAInfo> list;
    const std::string error = ReadOKMERAInfoList(data, size, list);
    if (!error.empty() && !list.empty()) __builtin_trap();  // a bad file gives no list
    return 0;
}
