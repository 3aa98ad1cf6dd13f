// Encapsulated frames come from files we did not write.
#include "tests/fuzz/FrameFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzframe::FuzzDecoder(NUV_dicom::TojFrameCodec::BaselineJPEG, data, size);
    return 0;
}
