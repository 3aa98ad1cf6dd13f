// Encapsulated frames come from files we did not write.
#include "dicom/codecs/uImageConverter.h"
#include "tests/fuzz/FrameFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first call and kept for the later ones, so no run pays for it again.
    static const NUV_dicom::TojImageConverter converter;
    fuzzframe::DecodeTwice(data, size, [](const NUV_dicom::TojFrameFormat& format, const uint8_t* input,
                                          size_t inputSize, uint8_t* output, size_t outputSize) {
        // The codec is fixed here, not read from the input.
        return converter.DecodeFrame(NUV_dicom::TojFrameCodec::RLE, format, input, inputSize, output, outputSize);
    });
    return 0;
}
