/*
 * Exercises the converter's methods for single codecs together with the general EncodeFrame. The
 * calls follow one pattern: allocate by EncodeCapacity, encode, then decode with the returned
 * size, since the buffer beyond it holds no coded data. Failure shows as -1 from an encoder and
 * false from a decoder.
 */
#include "dicom/codecs/uImageConverter.h"

#include <gtest/gtest.h>

#include "tests/dicom/codecs/CodecTestFrames.h"

namespace {

using namespace codectest;
using NUV_dicom::TojFrameCodec;
using NUV_dicom::TojImageConverter;
using NUV_dicom::TojRaw24bitToLossy8bitEngine;
using Bytes = std::vector<uint8_t>;

TEST(ImageConverter, GreyLosslessFramesKeepTheirSampleWidth) {
    TojImageConverter converter;
    for (int bits : {1, 7, 8, 12, 16}) {
        SCOPED_TRACE(bits);
        // Up to 8 bits a sample takes one byte and above that two, so the 23x9 frame has 207 or
        // 414 bytes.
        const auto format = Format(23, 9, 1, bits > 8 ? 16 : 8, bits);
        const Bytes frame = MakeFrame(format, 5);
        Bytes coded(TojImageConverter::EncodeCapacity(TojFrameCodec::LosslessJPEG, format));
        const int64_t size = converter.LossLessEncode(23, 9, int8_t(bits), frame.data(), coded.data(), coded.size());
        ASSERT_GT(size, 0);
        Bytes decoded(frame.size());
        ASSERT_TRUE(converter.LossLessDecode(23, 9, int8_t(bits), coded.data(), size_t(size), decoded.data(),
                                             decoded.size()));
        EXPECT_EQ(decoded, frame);
        // A failed decode leaves the output as it was.
        Bytes untouched(frame.size(), 0x5A);
        EXPECT_FALSE(converter.LossLessDecode(23, 9, int8_t(bits), coded.data(), size_t(size) / 2, untouched.data(),
                                              untouched.size()));
        // For 12 and 16 bits just the failure itself is required, so callers should not rely on
        // the output being kept at those widths.
        if (bits <= 8) {
            EXPECT_EQ(untouched, Bytes(frame.size(), 0x5A));
        }
        // The stream is complete here; an output buffer one byte too short is enough for a
        // refusal.
        EXPECT_FALSE(converter.LossLessDecode(23, 9, int8_t(bits), coded.data(), size_t(size), decoded.data(),
                                              decoded.size() - 1));
    }
}

TEST(ImageConverter, ColourFramesMoveBetweenInterleavedAndPlanar) {
    TojImageConverter converter;
    const auto interleaved = Format(13, 5, 3, 8, 8);
    const auto planar = Format(13, 5, 3, 8, 8, true);
    const Bytes pixels = MakeFrame(interleaved, 2);
    Bytes planes(pixels.size());
    NUV_dicom::TojRLEEngine::ToPlanar(pixels.data(), pixels.size(), planes.data());

    Bytes coded(TojImageConverter::EncodeCapacity(TojFrameCodec::RLE, interleaved));
    const int64_t size = converter.RLEEncode(13, 5, true, pixels.data(), coded.data(), coded.size());
    ASSERT_GT(size, 0);
    Bytes out(pixels.size());
    ASSERT_TRUE(converter.RLEDecode(13, 5, true, coded.data(), size_t(size), out.data(), out.size()));
    EXPECT_EQ(out, pixels);
    // The same coded bytes serve both calls: the flag selects the layout of the output, true for
    // interleaved and false for planar.
    ASSERT_TRUE(converter.RLEDecode(13, 5, false, coded.data(), size_t(size), out.data(), out.size()));
    EXPECT_EQ(out, planes);

    // Lossless colour: the same pixels whichever layout went in.
    Bytes jpeg(TojImageConverter::EncodeCapacity(TojFrameCodec::LosslessJPEG, planar));
    const int64_t jpegSize = converter.EncodeFrame(TojFrameCodec::LosslessJPEG, planar, planes.data(), planes.size(),
                                                   jpeg.data(), jpeg.size());
    ASSERT_GT(jpegSize, 0);
    // Until this call out still holds the planar result, so the match with the interleaved pixels
    // cannot be left over from an earlier step.
    ASSERT_TRUE(converter.LossLessDecodeRGB(13, 5, jpeg.data(), size_t(jpegSize), out.data(), out.size()));
    EXPECT_EQ(out, pixels);
}

TEST(ImageConverter, BaselineEncodingMakesGreyFromRGBOfAnyWidth) {
    // These fit the usual weights 0.299, 0.587 and 0.114: 255 * 0.587 = 149.685 becomes 149. White
    // must give 255, while the three truncated parts add up to 254, so truncation may happen only
    // after summing.
    EXPECT_EQ(TojRaw24bitToLossy8bitEngine::Grey(255, 0, 0), 76);
    EXPECT_EQ(TojRaw24bitToLossy8bitEngine::Grey(0, 255, 0), 149);  // truncated, not rounded
    EXPECT_EQ(TojRaw24bitToLossy8bitEngine::Grey(0, 0, 255), 29);
    EXPECT_EQ(TojRaw24bitToLossy8bitEngine::Grey(255, 255, 255), 255);

    TojImageConverter converter;
    // Widths 1 and 510 leave a partial 8-pixel block and 512 fills its blocks. The rows take 3,
    // 1530 and 1536 bytes, of which only the last is a multiple of 4.
    for (int width : {1, 510, 512}) {
        SCOPED_TRACE(width);
        const int height = 16;
        Bytes rgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Equal components make the grey conversion leave the value alone, so the decoded
                // picture can be compared with the source.
                rgb.push_back(uint8_t(y * 8));  // rows darken to the top: orientation shows
                rgb.push_back(uint8_t(y * 8));
                rgb.push_back(uint8_t(y * 8));
            }
        const auto format = Format(width, height, 3, 8, 8);
        Bytes coded(TojImageConverter::EncodeCapacity(TojFrameCodec::BaselineJPEG, format));
        const int64_t size = converter.LossyEncode(width, height, rgb.data(), coded.data(), coded.size());
        ASSERT_GT(size, 0);
        Bytes out(rgb.size());
        ASSERT_TRUE(converter.LossyDecode(width, height, coded.data(), size_t(size), out.data(), out.size()));
        for (size_t i = 0; i < out.size(); i += 3) {
            // Neighbouring rows differ by 8, so a tolerance of 4 absorbs coding loss but still
            // exposes a picture that is flipped or shifted by one row.
            ASSERT_NEAR(out[i], rgb[i], 4) << "byte " << i;
            ASSERT_EQ(out[i], out[i + 1]);
            ASSERT_EQ(out[i], out[i + 2]);
        }
        EXPECT_FALSE(converter.LossyDecode(width + 1, height, coded.data(), size_t(size), out.data(), out.size()));
        // Comes last because it uses coded as its output again, and the decodes above need the
        // stream intact.
        EXPECT_EQ(converter.LossyEncode(width, height, rgb.data(), coded.data(), 100), -1) << "does not fit";
    }
}

}  // namespace
