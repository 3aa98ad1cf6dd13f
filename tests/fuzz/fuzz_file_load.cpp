// Whole DICOM files from discs and folders we did not write: read them, and
// convert what reads to explicit little endian, which decodes any
// encapsulated frames.
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "tests/fuzz/FileFuzzInput.h"

using namespace NUV_dicom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzfile::MemoryFile input(data, size);
    TurDicomFileObject file;
    if (!file.Load(input.name()).empty()) return 0;
    TurIOD native;
    native.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian);
    const TurIODFactory target(TransferSyntax::ExplicitLittleEndian);
    target.GetFactory()->CopyIOD(&native, &file.DataSet);
    return 0;
}
