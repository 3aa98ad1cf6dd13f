#pragma once
// Turns one baseline JPEG frame into samples with the library's libjpeg
// engine: grey frames into one byte a pixel, colour frames into RGB. The
// compressed bytes stay the caller's.
#include <cstddef>
#include <cstdint>

#include "dicom/codecs/uRaw24bitToLossy8bitEngine.h"

namespace viewer {

class TukJEPGDecompression {
public:
    // columns x rows grey samples, top row first, into output (at least that
    // many bytes). False when the stream is broken or of another size.
    bool Decode(const uint8_t* data, size_t size, int32_t columns, int32_t rows, uint8_t* output,
                size_t outputSize) const;

    // columns x rows RGB pixels (three bytes each), top row first; the
    // stream's components taken as the colour space says.
    bool DecodeRGB(const uint8_t* data, size_t size, int32_t columns, int32_t rows, NUV_dicom::TojJpegColour colour,
                   uint8_t* output, size_t outputSize) const;

private:
    NUV_dicom::TojRaw24bitToLossy8bitEngine FEngine;
};

}  // namespace viewer
