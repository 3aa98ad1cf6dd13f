// Catalogue scans read only the header of each file.
#include "dicom/factories/uFileObject.h"
#include "tests/fuzz/FileFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzfile::MemoryFile input(data, size);
    NUV_dicom::TurDicomFileObject file;
    file.LoadHeader(input.name());
    return 0;
}
