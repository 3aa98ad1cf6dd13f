#pragma once
// Frame-decoder harnesses read their input as an 8-byte frame description
// followed by the encoded stream:
//   0-1 columns (LE), 2-3 rows (LE), 4 samples per pixel (1 or 3),
//   5 bits stored, 6 planar flag, 7 unused.
// Frames are kept small so that each run stays fast.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "dicom/codecs/uImageConverter.h"

namespace fuzzframe {

constexpr size_t kDescriptionSize = 8;
constexpr int32_t kMaxSide = 256;

inline std::optional<NUV_dicom::TojFrameFormat> ReadDescription(const uint8_t* data, size_t size) {
    if (size < kDescriptionSize) return std::nullopt;
    uint16_t columns, rows;
    std::memcpy(&columns, data, 2);
    std::memcpy(&rows, data + 2, 2);
    const int spp = data[4] == 3 ? 3 : 1;
    const int bitsStored = data[5] == 0 ? 8 : (data[5] > 16 ? 16 : data[5]);
    if (columns == 0 || rows == 0 || columns > kMaxSide || rows > kMaxSide) return std::nullopt;
    if (spp == 3) return NUV_dicom::TojFrameFormat::RGB(columns, rows, data[6] & 1);
    return NUV_dicom::TojFrameFormat::Grey(columns, rows, bitsStored);
}

// Decodes the stream into an output of exactly the frame's size, then once
// more into one byte too few, which must fail rather than overrun.
template <typename Decode>
void DecodeTwice(const uint8_t* data, size_t size, Decode decode) {
    const auto format = ReadDescription(data, size);
    if (!format) return;
    const size_t frameBytes = static_cast<size_t>(format->FrameBytes());
    std::vector<uint8_t> output(frameBytes);
    decode(*format, data + kDescriptionSize, size - kDescriptionSize, output.data(), output.size());
    std::vector<uint8_t> tooSmall(frameBytes - 1);
    if (decode(*format, data + kDescriptionSize, size - kDescriptionSize, tooSmall.data(), tooSmall.size()))
        __builtin_trap();
}

// One run of a frame-decoder harness for the codec its transfer syntax names.
inline void FuzzDecoder(NUV_dicom::TojFrameCodec codec, const uint8_t* data, size_t size) {
    static const NUV_dicom::TojImageConverter converter;
    DecodeTwice(data, size, [codec](const NUV_dicom::TojFrameFormat& format, const uint8_t* input, size_t inputSize,
                                    uint8_t* output, size_t outputSize) {
        return converter.DecodeFrame(codec, format, input, inputSize, output, outputSize);
    });
}

}  // namespace fuzzframe
