// "StatInfo.dat" record files come from discs we did not write.
#include <cstddef>
#include <cstdint>

#include "catalogue/uDICOMFileWriteRead.h"

using namespace NUV_dicom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TeqDICOMFileWriteRead reader;
    auto records = reader.ReadAll(data, size);
    for (const auto& record : records)
        if (reader.EncodeRecord(*record).empty() && record->FrameCount > 0) __builtin_trap();
    return 0;
}
