// Random, truncated and damaged streams must fail cleanly (the sanitizers
// watch every access), never crash or read outside the buffers.
#include <gtest/gtest.h>

#include <random>

#include "dicom/codecs/uImageConverter.h"
#include "tests/dicom/codecs/CodecTestFrames.h"

namespace {

using namespace codectest;
using NUV_dicom::TojFrameCodec;
using NUV_dicom::TojImageConverter;
using Bytes = std::vector<uint8_t>;

struct Case {
    TojFrameCodec codec;
    TojFrameFormat format;
};

const Case kCases[] = {
    {TojFrameCodec::RLE, Format(24, 16, 1, 16, 16)},
    {TojFrameCodec::RLE, Format(24, 16, 3, 8, 8)},
    {TojFrameCodec::LosslessJPEG, Format(24, 16, 1, 16, 12)},
    {TojFrameCodec::LosslessJPEG, Format(24, 16, 3, 8, 8)},
    {TojFrameCodec::BaselineJPEG, Format(24, 16, 1, 8, 8)},
    {TojFrameCodec::BaselineJPEG, Format(24, 16, 3, 8, 8)},
};

TEST(CodecRobustness, RandomTruncatedAndDamagedStreamsFailCleanly) {
    TojImageConverter converter;
    std::mt19937 random(20240611);
    for (const auto& c : kCases) {
        SCOPED_TRACE(Describe(c.format) + " codec " + std::to_string(int(c.codec)));
        const Bytes frame = MakeFrame(c.format, 9);
        Bytes coded(TojImageConverter::EncodeCapacity(c.codec, c.format));
        const int64_t size = converter.EncodeFrame(c.codec, c.format, frame.data(), frame.size(), coded.data(),
                                                   coded.size());
        ASSERT_GT(size, 0);
        coded.resize(size_t(size));
        // Exactly sized buffers, so that any stray write is caught.
        const auto decode = [&](const Bytes& stream) {
            Bytes in(stream);
            Bytes out(frame.size());
            return converter.DecodeFrame(c.codec, c.format, in.data(), in.size(), out.data(), out.size());
        };
        ASSERT_TRUE(decode(coded));

        // Every cut that loses coded data fails; the baseline decoder may
        // still finish when only the end-of-image marker is cut.
        for (size_t keep = 0; keep + 2 < coded.size(); keep += 1 + keep / 16)
            EXPECT_FALSE(decode(Bytes(coded.begin(), coded.begin() + std::ptrdiff_t(keep)))) << "kept " << keep;

        for (int round = 0; round < 200; ++round) {
            Bytes damaged = coded;
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                damaged[random() % damaged.size()] ^= uint8_t(1 + random() % 255);
            decode(damaged);  // may succeed with other pixels; must not misbehave
            Bytes noise(random() % 300);
            for (auto& b : noise) b = uint8_t(random());
            if (!noise.empty() && round % 2) {
                // Give noise a valid start so that it reaches the deeper parsers.
                const size_t head = std::min(noise.size(), size_t(64 + random() % 64));
                std::copy(coded.begin(), coded.begin() + std::ptrdiff_t(std::min(head, coded.size())), noise.begin());
            }
            decode(noise);
        }
    }
}

}  // namespace
