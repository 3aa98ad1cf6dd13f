#pragma once
// The one front door to the pixel codecs: it owns one engine of each kind and
// turns a call about one frame into the right engine call, converting between
// 8- and 16-bit samples and between interleaved and planar colour on the way.
//
// Buffers belong to the caller. Every operation is told the size of its input
// and of its output buffer and fails (false, or -1 for an encoder) rather than
// read or write outside them. A grey sample of more than 8 bits is a
// little-endian 16-bit word; a colour pixel is three bytes, interleaved
// (R G B R G B ...) or planar (all R, then all G, then all B).
#include <cstddef>
#include <cstdint>

#include "dicom/codecs/uFrameFormat.h"
#include "dicom/codecs/uLosslessEngine.h"
#include "dicom/codecs/uPaletteColorEngine.h"
#include "dicom/codecs/uRLEEngine.h"
#include "dicom/codecs/uRaw24bitToLossy8bitEngine.h"

namespace NUV_dicom {

class TojImageConverter {
public:
    // The codec comes from the transfer syntax of the data.
    bool DecodeFrame(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* input, size_t inputSize,
                     uint8_t* output, size_t outputSize) const;
    // Returns the encoded size, or -1. An output of EncodeCapacity bytes
    // always holds the frame, however badly it compresses.
    int64_t EncodeFrame(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* input, size_t inputSize,
                        uint8_t* output, size_t outputSize) const;
    static uint64_t EncodeCapacity(TojFrameCodec codec, const TojFrameFormat& format);

    // Grey lossless JPEG; samples of 8 bits stored or fewer are one byte a
    // pixel (the low byte of each decoded sample), others 16-bit words.
    int64_t LossLessEncode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* input, uint8_t* output,
                           size_t outputSize) const;
    bool LossLessDecode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* input, size_t inputSize,
                        uint8_t* output, size_t outputSize) const;
    // Colour lossless JPEG of three components to interleaved bytes.
    bool LossLessDecodeRGB(int32_t width, int32_t height, const uint8_t* input, size_t inputSize, uint8_t* output,
                           size_t outputSize) const;
    // 8-bit colour RLE; `interleaved` says how the input lies, `interleave`
    // how the output should (planar when false).
    int64_t RLEEncode(int32_t width, int32_t height, bool interleaved, const uint8_t* input, uint8_t* output,
                      size_t outputSize) const;
    bool RLEDecode(int32_t width, int32_t height, bool interleave, const uint8_t* input, size_t inputSize,
                   uint8_t* output, size_t outputSize) const;
    // Interleaved RGB to a grey baseline JPEG, and a baseline JPEG to interleaved RGB.
    int64_t LossyEncode(int32_t width, int32_t height, const uint8_t* input, uint8_t* output,
                        size_t outputSize) const;
    bool LossyDecode(int32_t width, int32_t height, const uint8_t* input, size_t inputSize, uint8_t* output,
                     size_t outputSize) const;

    const TojPaletteColorEngine& PaletteColorEngine() const { return FPaletteColorEngine; }

private:
    TojRLEEngine FRLEEngine;
    TojRaw24bitToLossy8bitEngine FLossyEngine;
    TojLosslessEngine FLosslessEngine;
    TojPaletteColorEngine FPaletteColorEngine;
};

}  // namespace NUV_dicom
