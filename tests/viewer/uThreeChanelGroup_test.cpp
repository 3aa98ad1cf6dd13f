/*
 * Tests how colour frames become 32-bit pixel words and then screen bytes, from RGB and YBR
 * samples, interleaved or planar, native or compressed. A test fills the fake port's record, calls
 * Build, then shows and delivers a frame, so record settings must come before Build. Words keep
 * red, green and blue in the upper three bytes and the file's bottom row first; the rendered
 * screen bytes are blue first in the same row order.
 */
#include "viewer/pixels/uThreeChanelGroup.h"

#include <gtest/gtest.h>

#include "dicom/codecs/uImageConverter.h"
#include "tests/viewer/PixelsBufferFixture.h"

namespace {

// The screen bytes of the last render, rows bottom first.
std::vector<uint8_t> ScreenBytes(const FakeShowPort& port) {
    // Rows follow each other without padding. The bytes are copied, so a later render cannot
    // change a result already taken.
    const uint8_t* bytes = port.screen.GetBytes();
    return std::vector<uint8_t>(bytes, bytes + size_t(port.screen.GetRenderedWidth()) *
                                                   size_t(port.screen.GetRenderedHeight()) *
                                                   size_t(port.screen.GetRenderedBytesPerPixel()));
}

// Reads a pixel as a native word; the byte order given in the tests holds on a little-endian host.
uint32_t WordAt(const FakeShowPort& port, size_t index) {
    return reinterpret_cast<const uint32_t*>(port.buffer->GetMainBuffer())[index];
}

}  // namespace

TEST(TyxThreeChanelGroup, PixelWordsScreenBytesInversionAndGrey) {
    // Four pixels of 10 20 30, interleaved and planar.
    const std::vector<uint8_t> interleaved{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30};
    const std::vector<uint8_t> planar{10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30};
    for (const int32_t configuration : {0, 1}) {
        FakeShowPort port(4, 1, 1, 1, kPhotometricRGB);
        port.record.PlanarConfiguration = configuration;
        port.Build();
        ASSERT_TRUE(port.ShowWith(configuration == 0 ? interleaved : planar));
        // Both layouts must build the same word: 30 is 0x1E in the top byte, and the lowest byte
        // stays 0.
        EXPECT_EQ(WordAt(port, 0), 0x1E140A00u) << configuration;  // bytes 0, 10, 20, 30
        EXPECT_EQ(port.buffer->GetBytesPerPixel(), 4);
        EXPECT_EQ(ScreenBytes(port), (std::vector<uint8_t>{30, 20, 10, 30, 20, 10, 30, 20, 10, 30, 20, 10}));
        // Inversion subtracts each sample from 255, so blue 30 becomes 225. The second Show needs
        // no new delivery.
        port.geometry->SetInvert(true);
        ASSERT_TRUE(port.Show(100, 100));
        EXPECT_EQ(ScreenBytes(port)[0], 225);
        EXPECT_EQ(ScreenBytes(port)[1], 235);
        EXPECT_EQ(ScreenBytes(port)[2], 245);
        EXPECT_EQ(port.buffer->GetPixelValue(0, 0), 1);
        // Colour has no single sample value to report, so the answer is 1 even for a position
        // outside the image.
        EXPECT_EQ(port.buffer->GetPixelValue(-7, 99), 1);
    }
    // An 8-bit screen shows trunc(0.299 R + 0.587 G + 0.114 B): 18; equal samples keep their grey.
    const int32_t depth = TyxDisplayTools::GetScreenDepth();
    // Set before Build and restored at the end, since the depth is shared by all tests in the
    // process.
    TyxDisplayTools::SetScreenDepth(8);
    FakeShowPort grey(4, 1, 1, 1, kPhotometricRGB);
    grey.Build();
    ASSERT_TRUE(grey.ShowWith({10, 20, 30, 200, 200, 200, 0, 0, 0, 255, 255, 255}));
    // The first pixel sums to 2.99 + 11.74 + 3.42 = 18.15, cut to 18. The weights add up to 1,
    // which is why 200 and 255 come through unchanged.
    EXPECT_EQ(ScreenBytes(grey), (std::vector<uint8_t>{18, 200, 0, 255}));
    TyxDisplayTools::SetScreenDepth(depth);
}

TEST(TyxThreeChanelGroup, YbrFullIsConvertedWithinTheByteRange) {
    // Results are held within 0 to 255: for 255, 128, 255 red would be about 433 and becomes 255,
    // while for 0, 0, 128 blue would be about -227 and becomes 0.
    const struct {
        uint8_t y, cb, cr, red, green, blue;
    } cases[] = {{128, 128, 128, 128, 128, 128}, {255, 128, 255, 255, 164, 255}, {0, 0, 128, 0, 44, 0},
                 {76, 85, 255, 254, 0, 0},       {0, 255, 255, 178, 0, 225}};
    for (const auto& c : cases) {
        const uint32_t word = TyxYBRFullBuffer::ToPixel(c.y, c.cb, c.cr);
        EXPECT_EQ(word, uint32_t(c.red) << 8 | uint32_t(c.green) << 16 | uint32_t(c.blue) << 24)
            << int(c.y) << " " << int(c.cb) << " " << int(c.cr);
    }
    // Through the buffer, planar, one pixel.
    FakeShowPort port(1, 1, 1, 1, kYBRFull);
    port.record.PlanarConfiguration = 1;
    port.Build();
    ASSERT_TRUE(port.ShowWith({255, 128, 255}));
    EXPECT_EQ(WordAt(port, 0), TyxYBRFullBuffer::ToPixel(255, 128, 255));
}

TEST(TyxThreeChanelGroup, ZoomTwoBlendsEachSampleWithItsNeighbours) {
    // 2 x 2 pixels, file rows: (R 100, 0) (R 200, 40) / (R 0, 80) (R 50, 120) in red and green; blue 7.
    FakeShowPort port(2, 2, 1, 1, kPhotometricRGB);
    port.Build();
    port.geometry->SetZoom(2.0f);
    // The frame has not arrived yet, so Show reports false; delivering the bytes then renders at
    // the zoom already set.
    ASSERT_FALSE(port.Show(100, 100));
    ASSERT_TRUE(port.Deliver({100, 0, 7, 200, 40, 7, 0, 80, 7, 50, 120, 7}));
    ASSERT_EQ(port.screen.GetRenderedWidth(), 4);
    ASSERT_EQ(port.screen.GetRenderedHeight(), 4);
    const std::vector<uint8_t> bytes = ScreenBytes(port);
    // Bottom screen row = file row 1 (red 0, 50), blended with the row above (file row 0).
    auto red = [&](int row, int column) { return int(bytes[size_t(row * 4 + column) * 3 + 2]); };
    // Pixels are three bytes with blue first and red at offset 2: row 1, column 1 starts at byte
    // (4 + 1) x 3 = 15.
    auto blue = [&](int row, int column) { return int(bytes[size_t(row * 4 + column) * 3]); };
    EXPECT_EQ(red(0, 0), 0);
    EXPECT_EQ(red(0, 1), 25);    // half of 0 and 50
    EXPECT_EQ(red(0, 2), 50);
    EXPECT_EQ(red(0, 3), 25);    // 50 blended with 0 beyond the row
    EXPECT_EQ(red(1, 0), 50);    // half of 0 and 100 (the row above)
    // The sum is 350, and 87.5 is truncated, not rounded.
    EXPECT_EQ(red(1, 1), 87);    // (0 + 50 + 100 + 200) / 4
    EXPECT_EQ(red(3, 2), 100);   // 200 blended with 0 above the top row
    EXPECT_EQ(blue(1, 1), 7);
    // Three of the four blended samples lie beyond the image at this corner and count as 0.
    EXPECT_EQ(blue(3, 3), 1);    // 7 / 4, truncated
}

TEST(TyxThreeChanelGroup, CompressedColourFramesDecodeOrShowBlack) {
    const NUV_dicom::TojImageConverter& converter = SharedImageConverter();
    const int32_t w = 9, h = 5;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    // The pattern wraps at 256, so byte 20 holds 260 - 256 = 4, and neighbouring samples differ.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 13);
    for (const auto codec : {NUV_dicom::TojFrameCodec::RLE, NUV_dicom::TojFrameCodec::LosslessJPEG}) {
        const auto format = NUV_dicom::TojFrameFormat::RGB(w, h);
        std::vector<uint8_t> stream(size_t(NUV_dicom::TojImageConverter::EncodeCapacity(codec, format)));
        const int64_t size = converter.EncodeFrame(codec, format, rgb.data(), rgb.size(), stream.data(), stream.size());
        ASSERT_GT(size, 0);
        // The stream was allocated for the worst case; cutting it to the encoded size delivers no
        // unused tail.
        stream.resize(size_t(size));
        FakeShowPort port(w, h, 1, 1, kPhotometricRGB);
        port.record.Compression = codec == NUV_dicom::TojFrameCodec::RLE ? kCompressionRLE : kLosslessJPEG;
        port.Build();
        ASSERT_TRUE(port.ShowWith(stream));
        // Memory row 0 holds the bottom file row.
        for (int x = 0; x < w; ++x) {
            // The bottom file row starts at pixel 4 x 9 = 36, so its first red sample is byte 108.
            const size_t p = size_t(h - 1) * w + x;
            EXPECT_EQ(WordAt(port, size_t(x)),
                      uint32_t(rgb[3 * p]) << 8 | uint32_t(rgb[3 * p + 1]) << 16 | uint32_t(rgb[3 * p + 2]) << 24);
        }
        // Broken, short and overlong frames show black.
        for (const size_t bad : {size_t(0), size_t(5), size_t(w * h * 4 * 4 + 64 * 1024 + 1)}) {
            // Uses YBR so that a failed decode is checked on this buffer too. Zero YBR samples
            // would not convert to black, so black has to be set as such.
            FakeShowPort broken(w, h, 1, 1, kYBRFull);
            broken.record.Compression = port.record.Compression;
            broken.Build();
            EXPECT_FALSE(broken.Show(100, 100));
            // The longest frame is 720 + 65536 + 1 = 66257 bytes. All three sizes must leave a
            // black image, not remains of a partial decode.
            broken.Deliver(std::vector<uint8_t>(bad, 0x5A));
            EXPECT_TRUE(broken.buffer->IsBlack()) << bad;
            // The nine-pixel image renders eight pixels wide here, giving 8 x 5 x 3 = 120 zero
            // bytes.
            EXPECT_EQ(ScreenBytes(broken), std::vector<uint8_t>(size_t(8) * h * 3, 0));
        }
    }
    // A native frame of another planar configuration renders its bytes as they are.
    FakeShowPort odd(4, 1, 1, 1, kPhotometricRGB);
    odd.record.PlanarConfiguration = 7;
    odd.Build();
    EXPECT_TRUE(odd.ShowWith(std::vector<uint8_t>(12, 1)));
}
