#pragma once
// Baseline JPEG frames of the image converter, on libjpeg. Encoding turns a
// colour frame into 8-bit grey and compresses that; decoding gives top-down
// samples, grey or RGB as the caller asks.
#include <cstddef>
#include <cstdint>

#include "dicom/codecs/uFrameFormat.h"

namespace NUV_dicom {

// The colour space of a three-component baseline JPEG stream: as libjpeg
// guesses it from the stream's markers, or as the caller knows it.
enum class TojJpegColour { Guess, RGB, YCbCr };

class TojRaw24bitToLossy8bitEngine {
public:
    static constexpr int kQuality = 90;

    // Grey value of a pixel: 0.299 R + 0.587 G + 0.114 B in double
    // precision, truncated toward zero.
    static uint8_t Grey(uint8_t r, uint8_t g, uint8_t b) { return uint8_t(0.114 * b + 0.587 * g + 0.299 * r); }

    // Interleaved RGB (height x width x 3 bytes, top row first) to a grey
    // baseline JPEG. Returns the bytes written, or -1 when the stream does not
    // fit outputSize (EncodeCapacity is always enough) or libjpeg fails.
    int64_t Compress(int32_t height, int32_t width, const uint8_t* rgb, uint8_t* output, size_t outputSize) const;
    // A baseline JPEG of exactly rows x columns to interleaved RGB, top row first.
    bool Decompress(int32_t rows, int32_t columns, size_t streamSize, const uint8_t* stream, uint8_t* output,
                    size_t outputSize) const;

    // The same with the colour space of the stream given: RGB takes the
    // components as red, green and blue without transform.
    bool DecompressRGB(int32_t rows, int32_t columns, const uint8_t* stream, size_t streamSize, TojJpegColour colour,
                       uint8_t* output, size_t outputSize) const;

    // 8-bit frames: grey frames are compressed as they are, colour frames
    // through Grey; decoding gives one sample per pixel for grey formats and
    // RGB (interleaved or planar) for colour formats.
    int64_t EncodeFrame(const TojFrameFormat& format, const uint8_t* input, size_t inputSize, uint8_t* output,
                        size_t outputSize) const;
    bool DecodeFrame(const TojFrameFormat& format, const uint8_t* stream, size_t streamSize, uint8_t* output,
                     size_t outputSize) const;
    static uint64_t EncodeCapacity(const TojFrameFormat& format);
};

}  // namespace NUV_dicom
