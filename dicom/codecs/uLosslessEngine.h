#pragma once
// Lossless JPEG frames of the image converter: native frames of 8- or 16-bit
// samples, grey or colour, coded through the lossless JPEG decoder and encoder.
#include <cstddef>
#include <cstdint>

#include "dicom/codecs/uFrameFormat.h"

namespace NUV_dicom {

class TojLosslessEngine {
public:
    // One grey frame; samples of 8 bits or fewer are one byte per pixel,
    // others one 16-bit word. Returns the encoded size or -1.
    int64_t Encode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* samples, uint8_t* output,
                   size_t outputSize) const;
    bool Decode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* stream, size_t streamSize,
                uint8_t* output, size_t outputSize) const;
    // One colour frame of three components into interleaved bytes.
    bool DecodeRGB(int32_t width, int32_t height, const uint8_t* stream, size_t streamSize, uint8_t* output,
                   size_t outputSize) const;

    // Any native frame; precision is the bits stored (at least 2).
    int64_t EncodeFrame(const TojFrameFormat& format, const uint8_t* input, size_t inputSize, uint8_t* output,
                        size_t outputSize) const;
    bool DecodeFrame(const TojFrameFormat& format, const uint8_t* stream, size_t streamSize, uint8_t* output,
                     size_t outputSize) const;
    static uint64_t EncodeCapacity(const TojFrameFormat& format);
};

}  // namespace NUV_dicom
