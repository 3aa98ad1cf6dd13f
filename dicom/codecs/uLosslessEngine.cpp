/*
 * Bridges native frames and the lossless coder, which works on interleaved 16-bit words.
 * EncodeFrame and DecodeFrame check the buffer size against the format, then either hand the
 * caller's buffer straight to the coder or go through a temporary array of words. The grey and RGB
 * shortcuts only build a format and call these two. The engine keeps no state between calls.
 */
#include "dicom/codecs/uLosslessEngine.h"

#include <vector>

#include "dicom/codecs/uLosslessJpeg.h"
#include "dicom/codecs/uLosslessJpegCommon.h"

namespace NUV_dicom {

using lossless::LoadSample;
using lossless::StoreSample;

namespace {

// The coder works on interleaved 16-bit words; native frames of bytes or of
// planes go through a temporary.
bool needsTemporary(const TojFrameFormat& format) {
    // Only 16-bit frames that are grey or interleaved already match the coder's layout and skip
    // the copy.
    return format.SampleBytes() == 1 || (format.samplesPerPixel > 1 && format.planar);
}

// Native sample i of component c as a word, from bytes or words, planes or pixels.
unsigned nativeSample(const TojFrameFormat& format, const uint8_t* native, size_t pixel, size_t c) {
    const size_t pixels = size_t(format.Pixels());
    const size_t spp = size_t(format.samplesPerPixel);
    // In a planar 4 x 2 colour frame, pixel 3 of component 2 lies at 2 * 8 + 3 = 19; interleaved
    // it lies at 3 * 3 + 2 = 11. storeNative must use the same rule, or a round trip would move
    // samples.
    const size_t index = format.planar && spp > 1 ? c * pixels + pixel : pixel * spp + c;
    return format.SampleBytes() == 1 ? native[index] : LoadSample(native, index);
}

void storeNative(const TojFrameFormat& format, uint8_t* native, size_t pixel, size_t c, unsigned value) {
    const size_t pixels = size_t(format.Pixels());
    const size_t spp = size_t(format.samplesPerPixel);
    const size_t index = format.planar && spp > 1 ? c * pixels + pixel : pixel * spp + c;
    // A stream may carry more bits than the byte frame holds: a decoded 0x0123 is stored as 0x23.
    if (format.SampleBytes() == 1) native[index] = uint8_t(value);  // the low byte
    else StoreSample(native, index, value);
}

}  // namespace

uint64_t TojLosslessEngine::EncodeCapacity(const TojFrameFormat& format) {
    if (!format.Valid()) return 0;
    return LosslessEncodeCapacity(format.width, format.height, format.samplesPerPixel);
}

int64_t TojLosslessEngine::EncodeFrame(const TojFrameFormat& format, const uint8_t* input, size_t inputSize,
                                       uint8_t* output, size_t outputSize) const {
    const uint64_t frameBytes = format.FrameBytes();
    // An invalid format has a frame size of 0, so this one test covers bad dimensions as well as a
    // short input, before a sample is read.
    if (frameBytes == 0 || inputSize < frameBytes) return -1;
    // The coder accepts precisions from 2 to 16, so frames with 1 bit stored are coded as 2-bit
    // samples.
    const int precision = format.bitsStored < 2 ? 2 : format.bitsStored;
    if (!needsTemporary(format))
        return EncodeLosslessFrame(input, output, outputSize, format.width, format.height, precision,
                                   format.samplesPerPixel);
    const size_t pixels = size_t(format.Pixels());
    const size_t spp = size_t(format.samplesPerPixel);
    // Two bytes for each sample whatever the native depth: a 512 x 512 RGB frame needs 1572864
    // bytes here.
    std::vector<uint8_t> words(pixels * spp * 2);
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < spp; ++c) StoreSample(words.data(), i * spp + c, nativeSample(format, input, i, c));
    return EncodeLosslessFrame(words.data(), output, outputSize, format.width, format.height, precision,
                               format.samplesPerPixel);
}

bool TojLosslessEngine::DecodeFrame(const TojFrameFormat& format, const uint8_t* stream, size_t streamSize,
                                    uint8_t* output, size_t outputSize) const {
    const uint64_t frameBytes = format.FrameBytes();
    if (frameBytes == 0 || outputSize < frameBytes) return false;
    // On this path the decoder writes rows straight into the caller's buffer, so a failed call can
    // leave part of a frame there.
    if (!needsTemporary(format))
        return DecodeLosslessFrame(stream, streamSize, output, outputSize, format.width, format.height,
                                   format.samplesPerPixel) == TojLosslessResult::Decoded;
    const size_t pixels = size_t(format.Pixels());
    const size_t spp = size_t(format.samplesPerPixel);
    std::vector<uint8_t> words(pixels * spp * 2);
    // On this path the output is still untouched when decoding fails, because samples are copied
    // only after the whole frame has been decoded.
    if (DecodeLosslessFrame(stream, streamSize, words.data(), words.size(), format.width, format.height,
                            format.samplesPerPixel) != TojLosslessResult::Decoded)
        return false;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < spp; ++c) storeNative(format, output, i, c, LoadSample(words.data(), i * spp + c));
    return true;
}

int64_t TojLosslessEngine::Encode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* samples,
                                  uint8_t* output, size_t outputSize) const {
    // The depth decides how many bytes are read: 8 bits stored means one byte a pixel, 12 means
    // two. A depth outside 1 to 16 gives a frame size of 0 and so -1.
    const TojFrameFormat format = TojFrameFormat::Grey(width, height, bitsStored);
    return EncodeFrame(format, samples, size_t(format.FrameBytes()), output, outputSize);
}

bool TojLosslessEngine::Decode(int32_t width, int32_t height, int8_t bitsStored, const uint8_t* stream,
                               size_t streamSize, uint8_t* output, size_t outputSize) const {
    return DecodeFrame(TojFrameFormat::Grey(width, height, bitsStored), stream, streamSize, output, outputSize);
}

bool TojLosslessEngine::DecodeRGB(int32_t width, int32_t height, const uint8_t* stream, size_t streamSize,
                                  uint8_t* output, size_t outputSize) const {
    // RGB defaults to interleaved bytes, so this goes through the temporary.
    return DecodeFrame(TojFrameFormat::RGB(width, height), stream, streamSize, output, outputSize);
}

}  // namespace NUV_dicom
