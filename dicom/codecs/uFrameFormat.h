#pragma once
// What a codec needs to know about one frame: its size and sample layout,
// and which codec its transfer syntax names.
#include <cstdint>

namespace NUV_dicom {

// The codec of a frame follows from the transfer syntax of the data,
// never from its photometric interpretation.
enum class TojFrameCodec {
    RLE,           // RLE Lossless
    LosslessJPEG,  // JPEG Lossless, process 14 (any selection value)
    BaselineJPEG,  // JPEG Baseline, process 1
};

struct TojFrameFormat {
    int32_t width = 0;           // columns
    int32_t height = 0;          // rows
    int32_t samplesPerPixel = 1;  // 1 grey, 3 colour
    int32_t bitsAllocated = 8;    // 8 or 16: bytes of one native sample
    int32_t bitsStored = 8;       // 1..16: precision of lossless JPEG
    bool planar = false;          // native colour samples lie in planes (planar configuration 1)

    // Grey frame: one byte a sample up to 8 bits stored, else one 16-bit word.
    static TojFrameFormat Grey(int32_t width, int32_t height, int bitsStored) {
        return {width, height, 1, bitsStored > 8 ? 16 : 8, bitsStored, false};
    }
    // Colour frame of three 8-bit samples a pixel.
    static TojFrameFormat RGB(int32_t width, int32_t height, bool planar = false) {
        return {width, height, 3, 8, 8, planar};
    }

    bool Valid() const {
        return width > 0 && height > 0 && (samplesPerPixel == 1 || samplesPerPixel == 3) &&
               (bitsAllocated == 8 || bitsAllocated == 16) && bitsStored >= 1 && bitsStored <= bitsAllocated;
    }
    uint64_t SampleBytes() const { return bitsAllocated > 8 ? 2 : 1; }
    uint64_t Pixels() const { return uint64_t(uint32_t(width)) * uint64_t(uint32_t(height)); }
    // Bytes of the native frame; 0 when the format is not valid.
    uint64_t FrameBytes() const {
        return Valid() ? Pixels() * uint64_t(samplesPerPixel) * SampleBytes() : 0;
    }
};

}  // namespace NUV_dicom
