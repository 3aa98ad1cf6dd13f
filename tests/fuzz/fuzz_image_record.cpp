// Image files from discs we did not write: the per-image record filled from
// them, and the DICOMDIR builder adding them. A valid record must place
// every frame inside the file.
#include <string>

#include "catalogue/uDirRecSequence.h"
#include "catalogue/uImageDicomFileInfo.h"
#include "tests/fuzz/FileFuzzInput.h"

using namespace NUV_dicom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzfile::MemoryFile input(data, size);
    const std::string path = input.name();
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    const TurImageDicomFileInfo record(folder, name);
    if (record.FValid) {
        if (record.FrameOffsets.size() != static_cast<size_t>(record.FrameCount) ||
            record.FrameLengths.size() != record.FrameOffsets.size())
            __builtin_trap();
        for (size_t i = 0; i < record.FrameOffsets.size(); ++i)
            if (record.FrameOffsets[i] < 0 || record.FrameLengths[i] < 0 ||
                static_cast<uint64_t>(record.FrameOffsets[i]) + static_cast<uint64_t>(record.FrameLengths[i]) > size)
                __builtin_trap();
    }
    TurDicomDirObject dicomdir;
    dicomdir.AddFile(folder, name);
    return 0;
}
