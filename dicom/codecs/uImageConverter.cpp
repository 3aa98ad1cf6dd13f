/*
 * Routes a call about one frame to the engine that handles it, after turning away null buffers.
 * The two general calls pick the engine by a switch on the codec. The RLE shortcuts build a colour
 * format and go through those general calls, while the lossless and lossy shortcuts call their
 * engine directly and so repeat the null test. The work on pixels and the checks of sizes are left
 * to the engines, and no call here changes the converter's own state.
 */
#include "dicom/codecs/uImageConverter.h"

namespace NUV_dicom {

bool TojImageConverter::DecodeFrame(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* input,
                                    size_t inputSize, uint8_t* output, size_t outputSize) const {
    if (!input || !output) return false;
    switch (codec) {
        case TojFrameCodec::RLE: return FRLEEngine.DecodeFrame(format, input, inputSize, output, outputSize);
        case TojFrameCodec::LosslessJPEG:
            return FLosslessEngine.DecodeFrame(format, input, inputSize, output, outputSize);
        case TojFrameCodec::BaselineJPEG:
            return FLossyEngine.DecodeFrame(format, input, inputSize, output, outputSize);
    }
    // Reached only when codec holds a value outside the three enumerators, for example one cast
    // from an integer; the call then fails without touching the output.
    return false;
}

int64_t TojImageConverter::EncodeFrame(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* input,
                                       size_t inputSize, uint8_t* output, size_t outputSize) const {
    if (!input || !output) return -1;
    switch (codec) {
        case TojFrameCodec::RLE: return FRLEEngine.EncodeFrame(format, input, inputSize, output, outputSize);
        case TojFrameCodec::LosslessJPEG:
            return FLosslessEngine.EncodeFrame(format, input, inputSize, output, outputSize);
        case TojFrameCodec::BaselineJPEG:
            return FLossyEngine.EncodeFrame(format, input, inputSize, output, outputSize);
    }
    return -1;
}

// Static, so a caller can size its output buffer before it has a converter. A codec value outside
// the enumerators gives 0.
uint64_t TojImageConverter::EncodeCapacity(TojFrameCodec codec, const TojFrameFormat& format) {
    switch (codec) {
        case TojFrameCodec::RLE: return TojRLEEngine::EncodeCapacity(format);
        case TojFrameCodec::LosslessJPEG: return TojLosslessEngine::EncodeCapacity(format);
        case TojFrameCodec::BaselineJPEG: return TojRaw24bitToLossy8bitEngine::EncodeCapacity(format);
    }
    return 0;
}

// No input size is passed, so samples must cover the whole frame: width x height bytes up to 8
// bits stored, twice that above.
int64_t TojImageConverter::LossLessEncode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* input,
                                          uint8_t* output, size_t outputSize) const {
    if (!input || !output) return -1;
    return FLosslessEngine.Encode(width, height, bitsStored, input, output, outputSize);
}

bool TojImageConverter::LossLessDecode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* input,
                                       size_t inputSize, uint8_t* output, size_t outputSize) const {
    if (!input || !output) return false;
    return FLosslessEngine.Decode(width, height, bitsStored, input, inputSize, output, outputSize);
}

bool TojImageConverter::LossLessDecodeRGB(int32_t width, int32_t height, const uint8_t* input, size_t inputSize,
                                          uint8_t* output, size_t outputSize) const {
    if (!input || !output) return false;
    return FLosslessEngine.DecodeRGB(width, height, input, inputSize, output, outputSize);
}

int64_t TojImageConverter::RLEEncode(int32_t width, int32_t height, bool interleaved, const uint8_t* input,
                                     uint8_t* output, size_t outputSize) const {
    // The flag is turned round because the format records planar, not interleaved. The input size
    // is worked out from the format, so the caller must supply the full frame: 512 x 512 means
    // 786432 bytes.
    const TojFrameFormat format = TojFrameFormat::RGB(width, height, !interleaved);
    return EncodeFrame(TojFrameCodec::RLE, format, input, size_t(format.FrameBytes()), output, outputSize);
}

bool TojImageConverter::RLEDecode(int32_t width, int32_t height, bool interleave, const uint8_t* input,
                                  size_t inputSize, uint8_t* output, size_t outputSize) const {
    return DecodeFrame(TojFrameCodec::RLE, TojFrameFormat::RGB(width, height, !interleave), input, inputSize, output,
                       outputSize);
}

int64_t TojImageConverter::LossyEncode(int32_t width, int32_t height, const uint8_t* input, uint8_t* output,
                                       size_t outputSize) const {
    if (!input || !output) return -1;
    // This engine takes height before width. Both are plain integers, so the compiler would not
    // notice a swap.
    return FLossyEngine.Compress(height, width, input, output, outputSize);
}

bool TojImageConverter::LossyDecode(int32_t width, int32_t height, const uint8_t* input, size_t inputSize,
                                    uint8_t* output, size_t outputSize) const {
    if (!input || !output) return false;
    // Here too height comes first, and the input size stands before the input pointer.
    return FLossyEngine.Decompress(height, width, inputSize, input, output, outputSize);
}

}  // namespace NUV_dicom
