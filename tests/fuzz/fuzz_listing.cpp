// The file-information panel lists every element of a file as text.
#include "dicom/factories/uDicomFileObjectInfo.h"
#include "dicom/factories/uFileObject.h"
#include "tests/fuzz/FileFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzfile::MemoryFile input(data, size);
    NUV_dicom::TurDicomFileObject file;
    if (!file.Load(input.name()).empty()) return 0;
    NUV_dicom::TurDicomFileObjectInfo info;
    file.FillInfo(info);
    (void)NUV_dicom::ListingLines(info);
    return 0;
}
