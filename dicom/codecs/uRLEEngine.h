#pragma once
// DICOM RLE frames: a 64-byte header of segment offsets followed by one
// PackBits-coded segment per byte plane of the frame (most significant byte
// of each sample first), as the DICOM RLE annex lays them out.
#include <cstddef>
#include <cstdint>

#include "dicom/codecs/uFrameFormat.h"

namespace NUV_dicom {

class TojRLEEngine {
public:
    static constexpr size_t kHeaderSize = 64;
    static constexpr int kMaxSegments = 15;

    // Sets the 64 header bytes to zero.
    static void ClearHeader(uint8_t* output);

    // Encodes one native frame (planar or interleaved as the format says).
    // Each row of each byte plane is coded on its own and every segment is
    // padded to even length. Returns the bytes written, header included, or -1
    // when the format is not valid, the input is short or the output cannot
    // hold EncodeCapacity bytes.
    int64_t EncodeFrame(const TojFrameFormat& format, const uint8_t* input, size_t inputSize, uint8_t* output,
                        size_t outputSize) const;
    // The most bytes EncodeFrame can write for a frame of this format.
    static uint64_t EncodeCapacity(const TojFrameFormat& format);

    // Decodes one frame into the native layout of the format. False when the
    // stream is short or corrupt or does not describe this frame.
    bool DecodeFrame(const TojFrameFormat& format, const uint8_t* input, size_t inputSize, uint8_t* output,
                     size_t outputSize) const;

    // Layout conversions of 8-bit colour frames; byteCount = width x height x 3.
    static void ToPlanar(const uint8_t* interleaved, size_t byteCount, uint8_t* planar);
    static void ToInterleaved(const uint8_t* planar, size_t byteCount, uint8_t* interleaved);
};

}  // namespace NUV_dicom
