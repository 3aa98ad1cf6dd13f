/*
 * Sends generated frames through TurPixelDataCompressor and compares what comes back. Lossless
 * frames are encoded and decoded with the same image parameters, and buffer sizes are checked
 * along with the samples; a refused frame must leave the outputs as they were. Lossy frames are
 * judged by nearness instead. Two further tests read the lossy state from a factory's data set, or
 * through its callback when none is attached, and map transfer syntax codes to codecs.
 */
#include "dicom/factories/uPixelDataCompressor.h"

#include <gtest/gtest.h>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

// A frame of the format with steps, ramps and both extremes.
std::vector<uint8_t> FrameOf(const TojFrameFormat& format) {
    std::vector<uint8_t> bytes(size_t(format.FrameBytes()));
    const unsigned top = (1u << format.bitsStored) - 1;
    for (size_t i = 0; i < bytes.size() / format.SampleBytes(); ++i) {
        // The remainder keeps the value within the stored bits. With 8 bits, top is 255: sample 6
        // is 222 + 11 = 233, and sample 7 is 259 + 11 = 270, which wraps to 14 and gives a sharp
        // step.
        const unsigned value = (i * 37 + (i / 5) * 11) % (top + 1);
        if (format.SampleBytes() == 2) {
            bytes[2 * i] = uint8_t(value);
            bytes[2 * i + 1] = uint8_t(value >> 8);
        } else {
            bytes[i] = uint8_t(value);
        }
    }
    return bytes;
}

// Turns three planes lying one after another into sample triples. For six bytes, plane is 2, so
// planar[3], the second sample of the second plane, goes to out[4]. If the length is not a
// multiple of 3, the bytes left over stay zero.
std::vector<uint8_t> Interleaved(const std::vector<uint8_t>& planar) {
    std::vector<uint8_t> out(planar.size());
    const size_t plane = planar.size() / 3;
    for (size_t i = 0; i < plane; ++i)
        for (size_t c = 0; c < 3; ++c) out[3 * i + c] = planar[c * plane + i];
    return out;
}

TEST(PixelDataCompressor, FramesRoundTripWithBuffersOfTheFrameAndCodecSizes) {
    struct Case {
        const char* photometric;
        int bitsStored, bitsAllocated, planar;
        TojFrameCodec codec;
        uint32_t decodedSize;  // 0: the operations refuse, allocating nothing
    };
    // 13 by 7 gives 91 samples, an odd count, so a decoder that padded its output to an even
    // length would miss the expected size.
    const int columns = 13, rows = 7;
    const Case cases[] = {
        {"MONOCHROME2", 12, 16, 0, TojFrameCodec::LosslessJPEG, 13 * 7 * 2},
        {"MONOCHROME2", 8, 8, 0, TojFrameCodec::LosslessJPEG, 13 * 7},
        {"MONOCHROME1", 8, 0, 0, TojFrameCodec::RLE, 13 * 7},
        {"MONOCHROME2", 8, 16, 0, TojFrameCodec::LosslessJPEG, 13 * 7 * 2},  // words, as allocated
        {"MONOCHROME2", 16, 16, 0, TojFrameCodec::RLE, 13 * 7 * 2},
        {"RGB", 8, 8, 0, TojFrameCodec::RLE, 13 * 7 * 3},
        {"RGB", 8, 8, 1, TojFrameCodec::RLE, 13 * 7 * 3},  // planes in, interleaved out
        {"RGB", 8, 8, 1, TojFrameCodec::LosslessJPEG, 13 * 7 * 3},
        {"MONOCHROME2 ", 8, 8, 0, TojFrameCodec::LosslessJPEG, 0},  // callers trim
        {"PALETTE COLOR", 8, 8, 0, TojFrameCodec::RLE, 0},
        {"YBR_FULL", 8, 8, 0, TojFrameCodec::RLE, 0},
        {"RGB", 12, 16, 0, TojFrameCodec::RLE, 0},
        {"MONOCHROME2", 8, 8, 0, TojFrameCodec::BaselineJPEG, 0},  // not a lossless codec
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.photometric) + " stored " + std::to_string(c.bitsStored) + " planar " +
                     std::to_string(c.planar) + " codec " + std::to_string(int(c.codec)));
        const TurImageParameters image{columns, rows, c.bitsStored, c.bitsAllocated, c.photometric, c.planar, 1};
        const TurPixelDataCompressor compressor;
        TojFrameFormat format = TojFrameFormat::Grey(columns, rows, c.bitsStored);
        if (std::string(c.photometric) == "RGB") format = TojFrameFormat::RGB(columns, rows, c.planar != 0);
        // A case with 0 bits allocated keeps the format's own default, while the image still
        // carries the 0; the MONOCHROME1 case then expects one byte per sample.
        if (c.bitsAllocated != 0) format.bitsAllocated = c.bitsAllocated;
        const std::vector<uint8_t> frame = FrameOf(format);

        std::vector<uint8_t> encoded;
        // An arbitrary value, so that a refusal that wrote to the size, even a zero, would show.
        uint32_t encodedSize = 12345;
        const bool madeIt = compressor.LossLessEncode(c.codec, frame.data(), uint32_t(frame.size()), encoded,
                                                      encodedSize, image);
        if (c.decodedSize == 0) {
            EXPECT_FALSE(madeIt);
            EXPECT_TRUE(encoded.empty());
            EXPECT_EQ(encodedSize, 12345u);
            std::vector<uint8_t> out;
            uint32_t outSize = 0;
            EXPECT_FALSE(compressor.LossLessDecode(c.codec, frame.data(), uint32_t(frame.size()), out, outSize, image));
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_TRUE(madeIt);
        // The buffer keeps its full capacity and the true length comes back in encodedSize, so the
        // decoder below is handed encodedSize and not encoded.size().
        EXPECT_EQ(encoded.size(), TojImageConverter::EncodeCapacity(c.codec, format));
        EXPECT_GT(encodedSize, 0u);
        EXPECT_LE(encodedSize, encoded.size());

        std::vector<uint8_t> decoded;
        uint32_t decodedSize = 0;
        ASSERT_TRUE(compressor.LossLessDecode(c.codec, encoded.data(), encodedSize, decoded, decodedSize, image));
        EXPECT_EQ(decodedSize, c.decodedSize);
        EXPECT_EQ(decoded.size(), c.decodedSize);
        EXPECT_EQ(decoded, c.planar != 0 ? Interleaved(frame) : frame);

        // A frame short of its size is not read past its end.
        EXPECT_FALSE(compressor.LossLessEncode(c.codec, frame.data(), uint32_t(frame.size() - 1), encoded,
                                               encodedSize, image));
        // The other codec cannot decode it.
        const TojFrameCodec other = c.codec == TojFrameCodec::RLE ? TojFrameCodec::LosslessJPEG : TojFrameCodec::RLE;
        EXPECT_FALSE(compressor.LossLessDecode(other, encoded.data(), encodedSize, decoded, decodedSize, image));
    }
}

TEST(PixelDataCompressor, LossyFramesAreGreyOnTheWayInAndRGBOnTheWayOut) {
    const TurPixelDataCompressor compressor;
    const TurImageParameters rgb{16, 8, 8, 8, "RGB", 0, 1};
    std::vector<uint8_t> frame(16 * 8 * 3, 0);
    for (size_t i = 0; i < frame.size(); i += 3) frame[i] = 200;  // red: grey 59
    std::vector<uint8_t> encoded;
    const int64_t size = compressor.LossyEncode(frame.data(), uint32_t(frame.size()), encoded, rgb);
    ASSERT_GT(size, 0);
    std::vector<uint8_t> decoded;
    uint32_t decodedSize = 0;
    ASSERT_TRUE(compressor.LossyDecode(16, 8, encoded.data(), uint32_t(size), decoded, decodedSize));
    ASSERT_EQ(decodedSize, 16u * 8 * 3);
    // The three channels agree because the encoded frame was grey. The tolerance of 3 admits 56 to
    // 62, since lossy coding need not return the exact value.
    for (uint8_t sample : decoded) EXPECT_NEAR(sample, 59, 3);
    EXPECT_FALSE(compressor.LossyDecode(17, 8, encoded.data(), uint32_t(size), decoded, decodedSize));

    // Only 8-bit grey or RGB frames can be made lossy.
    const TurImageParameters grey12{16, 8, 12, 16, "MONOCHROME2", 0, 1};
    std::vector<uint8_t> untouched;
    // The 384 bytes passed are more than the 256 that a 16 by 8 frame of words needs, so the
    // refusal cannot be put down to a short buffer.
    EXPECT_EQ(compressor.LossyEncode(frame.data(), uint32_t(frame.size()), untouched, grey12), -1);
    EXPECT_TRUE(untouched.empty());
}

TEST(PixelDataCompressor, LossyStateIsLossyImageCompressionOfTheSourceReadingZeroOne) {
    struct Case {
        const char* value;  // null: no element
        bool lossy;
    };
    // Blanks around the value are ignored, but the rest must be exactly 01: a lone 1 does not
    // count as lossy.
    for (const Case c : {Case{"01", true}, Case{"01 ", true}, Case{" 01", true}, Case{"00", false},
                         Case{"1", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        TurExplicitDDEFactory<TurLEV> factory;
        TurDDESet<iDDE> set(0, VR::Item);
        if (c.value != nullptr) set.Insert(factory.NewDDE(0x0028, 0x2110, {c.value}));
        factory.FDataSet = &set;
        EXPECT_EQ(TurPixelDataCompressor::IsLossy(&factory), c.lossy);

        // Without an attached set the owner's source data set answers.
        struct Owner {
            TurDDESet<iDDE>* source;
            bool askedForTarget = false;
            void Get(uint32_t tag, iDDE*& element, bool target) {
                // Once set, the flag stays set, so a single request for the target element among
                // several calls is caught.
                askedForTarget |= target;
                element = source->Find(tag);
            }
        } owner{&set};
        // The attached set has to be cleared first, or it would answer and the callback would go
        // untested.
        factory.FDataSet = nullptr;
        factory.FOnGetDDE.Set<&Owner::Get>(&owner);
        EXPECT_EQ(TurPixelDataCompressor::IsLossy(&factory), c.lossy);
        EXPECT_FALSE(owner.askedForTarget);
    }
}

TEST(PixelDataCompressor, CodecsFollowTransferSyntaxCodes) {
    EXPECT_EQ(TurPixelDataCompressor::CodecOf(TransferSyntax::JpegLossless), TojFrameCodec::LosslessJPEG);
    EXPECT_EQ(TurPixelDataCompressor::CodecOf(TransferSyntax::Rle), TojFrameCodec::RLE);
    EXPECT_EQ(TurPixelDataCompressor::CodecOf(TransferSyntax::JpegBaseline), TojFrameCodec::BaselineJPEG);
    // Codes 1 to 3 are uncompressed syntaxes, and 0, 4 and 8 belong to no known UID; none of them
    // has a codec.
    for (uint8_t code : {0, 1, 2, 3, 4, 8})
        EXPECT_EQ(TurPixelDataCompressor::CodecOf(code), std::nullopt) << int(code);
}

}  // namespace
}  // namespace factories_test
