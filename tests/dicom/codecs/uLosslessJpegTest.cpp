/*
 * Checks the lossless JPEG coder from two sides: frames it encodes must decode to the same bytes,
 * and streams written by hand must give exact samples or a stated result code. The hand-written
 * streams come from StreamBuilder, whose calls append in stream order: Frame writes the start of
 * image, frame header and code table, Scan the scan header, Diffs the coded bits, and the next
 * Marker completes the last byte. The decode helper runs a stream, checks its result code and
 * hands back the samples. On both sides a sample is two little-endian bytes, whatever the
 * precision.
 */
#include "dicom/codecs/uLosslessJpeg.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/dicom/codecs/CodecTestFrames.h"

namespace {

using namespace codectest;
using NUV_dicom::DecodeLosslessFrame;
using NUV_dicom::EncodeLosslessFrame;
using NUV_dicom::LosslessEncodeCapacity;
using NUV_dicom::LosslessSelectionValue;
using NUV_dicom::TojLosslessResult;
using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// Puts the low byte first, the order the encoder takes, so 0x0102 becomes 02 01. The header fields
// of the stream itself are the other way round, see StreamBuilder::Word.
Bytes toBytes(const Words& words) {
    Bytes b;
    for (uint16_t w : words) {
        b.push_back(uint8_t(w));
        b.push_back(uint8_t(w >> 8));
    }
    return b;
}

// Writes lossless streams by hand with one simple table: category k is the
// 5-bit code k.
class StreamBuilder {
public:
    // Completes the coded bits before the marker, since a marker has to start on a byte boundary.
    // Word and Byte do not do this, so after Diffs the next call that is not a difference must be
    // Marker or something that starts with it, such as Scan.
    StreamBuilder& Marker(uint8_t m) {
        FlushBits();
        bytes.push_back(0xFF);
        bytes.push_back(m);
        return *this;
    }
    // High byte first, as JPEG header fields are stored.
    StreamBuilder& Word(unsigned w) {
        bytes.push_back(uint8_t(w >> 8));
        bytes.push_back(uint8_t(w));
        return *this;
    }
    StreamBuilder& Byte(unsigned b) {
        bytes.push_back(uint8_t(b));
        return *this;
    }
    // The header length 8 + 3n counts its own two bytes, precision, height, width, the component
    // count and three bytes a component; one component gives 11. Components are numbered from 1,
    // and Scan must name them by these numbers.
    StreamBuilder& Frame(uint8_t sof, int precision, int height, int width, int components) {
        Marker(0xD8).Marker(sof).Word(8 + 3 * unsigned(components)).Byte(unsigned(precision));
        Word(unsigned(height)).Word(unsigned(width)).Byte(unsigned(components));
        for (int c = 0; c < components; ++c) Byte(unsigned(c + 1)).Byte(0x11).Byte(0);
        // Table length 36: two length bytes, the class and number byte, 16 counts and 17 values.
        Marker(0xC4).Word(19 + 17).Byte(0);
        // All 17 codes have length 5. JPEG hands out codes of one length in counting order, so
        // with the values 0 to 16 listed in order, value k gets code k.
        for (int l = 1; l <= 16; ++l) Byte(l == 5 ? 17 : 0);
        for (int k = 0; k <= 16; ++k) Byte(unsigned(k));
        return *this;
    }
    // Here ss is the predictor and pt the point transform; the 0 between them is the end of the
    // spectral range, which lossless coding does not use.
    StreamBuilder& Scan(std::initializer_list<int> components, int ss, int pt = 0) {
        Marker(0xDA).Word(6 + 2 * unsigned(components.size())).Byte(unsigned(components.size()));
        for (int c : components) Byte(unsigned(c)).Byte(0);
        return Byte(unsigned(ss)).Byte(0).Byte(unsigned(pt));
    }
    StreamBuilder& Diff(int d) {
        const int magnitude = d < 0 ? -d : d;
        // The category is the number of bits the magnitude needs: 0 for 0, 2 for 3, 3 for 4. The
        // bound of 16 ends the search for 32768, which needs 16 bits.
        int category = 0;
        while (category < 16 && (1 << category) <= magnitude) ++category;
        Bits(uint32_t(category), 5);
        // A negative difference is stored as the low bits of d - 1: -28 has category 5, and -29
        // cut to five bits is 00011. A leading 0 thus marks a negative value. Categories 0 and 16
        // carry no further bits.
        if (category > 0 && category < 16) Bits(uint32_t(d > 0 ? d : d - 1) & ((1u << category) - 1), category);
        return *this;
    }
    StreamBuilder& Diffs(std::initializer_list<int> ds) {
        for (int d : ds) Diff(d);
        return *this;
    }
    Bytes bytes;

private:
    void Bits(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc_ = (acc_ << 1) | ((v >> i) & 1);
            if (++count_ == 8) Emit();
        }
    }
    // A coded byte 0xFF is followed by a 0, or the decoder would take it for the start of a
    // marker.
    void Emit() {
        bytes.push_back(uint8_t(acc_));
        if (uint8_t(acc_) == 0xFF) bytes.push_back(0);
        acc_ = 0;
        count_ = 0;
    }
    // Fills with 1 bits until Emit has reset the count; on a byte boundary it adds nothing.
    void FlushBits() {
        while (count_ != 0) Bits(1, 1);
    }
    // The bits of the byte in progress, first bit highest. Emit clears it at eight bits, so
    // between calls count_ is 0 to 7.
    uint32_t acc_ = 0;
    int count_ = 0;
};

// The result code is checked without ending the test, and the words are returned even on a
// mismatch. Callers that expect a failure ignore them, as the buffer may then still hold its 0xEE
// filling.
Words decode(const Bytes& stream, int width, int height, int components, TojLosslessResult expected) {
    Bytes out(size_t(width * height * components) * 2, 0xEE);
    EXPECT_EQ(DecodeLosslessFrame(stream.data(), stream.size(), out.data(), out.size(), width, height, components),
              expected);
    Words words;
    for (size_t i = 0; i < out.size(); i += 2) words.push_back(uint16_t(out[i] | out[i + 1] << 8));
    return words;
}

TEST(LosslessJpeg, EncodedFramesDecodeExactlyForEveryPrecisionAndComponentCount) {
    for (int components : {1, 3})
        for (int precision = 2; precision <= 16; ++precision) {
            // This format only labels the trace. The samples below are made with 16 bits
            // allocated, so they already have the two bytes each that the coder wants.
            const auto format = Format(29, 11, components, precision > 8 ? 16 : 8, precision);
            SCOPED_TRACE(Describe(format));
            // The coder takes words; widen 8-bit frames.
            Bytes words;
            for (uint8_t b : MakeFrame(Format(29, 11, components, 16, precision), uint32_t(precision))) words.push_back(b);
            Bytes coded(LosslessEncodeCapacity(29, 11, components));
            const int64_t size = EncodeLosslessFrame(words.data(), coded.data(), coded.size(), 29, 11, precision,
                                                     components);
            ASSERT_GT(size, 0);
            // Sized from the input, so the comparison below covers the length as well as the
            // values.
            Bytes decoded(words.size());
            ASSERT_EQ(DecodeLosslessFrame(coded.data(), size_t(size), decoded.data(), decoded.size(), 29, 11,
                                          components),
                      TojLosslessResult::Decoded);
            EXPECT_EQ(decoded, words);
        }
}

TEST(LosslessJpeg, EncoderPicksTheCheapestPredictorAndCodesFramesThatDoNotCompress) {
    const struct {
        const char* what;
        int width, height;
        std::function<uint16_t(int x, int y)> sample;
        // The predictor the stream should name, or 0 to leave it unchecked, as for the noise. For
        // vertical stripes the sample above is exact after the first row. Left plus above minus
        // corner is just as exact there, so expecting 2 also settles the tie; the flat frame
        // likewise expects the lowest number.
        int selectionValue;
    } cases[] = {
        {"flat", 16, 16, [](int, int) { return uint16_t(77); }, 1},
        {"vertical stripes", 16, 16, [](int x, int) { return uint16_t(x % 3 * 5000); }, 2},
        {"horizontal stripes", 16, 16, [](int, int y) { return uint16_t(y % 3 * 5000); }, 1},
        {"one pixel", 1, 1, [](int, int) { return uint16_t(40000); }, 1},
        {"noise", 64, 64, [](int x, int y) { return uint16_t((x * 7919 + y * 104729) * 2654435761u >> 16); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Words samples;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) samples.push_back(c.sample(x, y));
        const Bytes input = toBytes(samples);
        Bytes coded(LosslessEncodeCapacity(c.width, c.height, 1));
        const int64_t size = EncodeLosslessFrame(input.data(), coded.data(), coded.size(), c.width, c.height, 16, 1);
        // Must stop the test here: a size of -1 would turn into a huge length in the resize below.
        ASSERT_GT(size, 0);
        coded.resize(size_t(size));
        if (c.selectionValue) {
            EXPECT_EQ(LosslessSelectionValue(coded.data(), coded.size()), c.selectionValue);
        }
        EXPECT_EQ(decode(coded, c.width, c.height, 1, TojLosslessResult::Decoded), samples);
        // One byte less than the stream needs must give -1, not a stream cut short.
        Bytes tooSmall(size_t(size - 1));
        EXPECT_EQ(EncodeLosslessFrame(input.data(), tooSmall.data(), tooSmall.size(), c.width, c.height, 16, 1), -1);
    }
}

TEST(LosslessJpeg, EncodedStreamHasOneFrameTableAndScanWithoutRestarts) {
    // 2 x 2 flat 8-bit frame: every difference is 0, so the table holds one
    // code "0" and the coded data is four 0 bits completed with ones.
    const Bytes input = toBytes(Words(4, 128));
    Bytes coded(LosslessEncodeCapacity(2, 2, 1));
    const int64_t size = EncodeLosslessFrame(input.data(), coded.data(), coded.size(), 2, 2, 8, 1);
    ASSERT_GT(size, 0);
    coded.resize(size_t(size));
    // The first prediction is 2^(8-1) = 128, equal to the samples, which is why even the first
    // difference is 0. The encoder numbers its component 0, while StreamBuilder starts at 1, so
    // the decoder has to follow the number in the frame header.
    const Bytes expected = {
        0xFF, 0xD8,                                                        // SOI
        0xFF, 0xC3, 0, 11, 8, 0, 2, 0, 2, 1, 0, 0x11, 0,                   // SOF3: P 8, 2 x 2, component 0
        0xFF, 0xC4, 0, 20, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // DHT table 0: one code, value 0
        0xFF, 0xDA, 0, 8, 1, 0, 0x00, 1, 0, 0,                             // SOS: Ss 1, Se 0, Al 0
        0x0F,                                                              // coded data
        0xFF, 0xD9,                                                        // EOI
    };
    EXPECT_EQ(coded, expected);

    // Sizes beyond the 16-bit fields of the frame header are refused and said so.
    const Bytes wide = toBytes(Words(65536, 0));
    testing::internal::CaptureStderr();
    // The output still has the 50 bytes of the stream above, so -1 alone could also mean too
    // little room. The captured message shows that the width was the reason.
    EXPECT_EQ(EncodeLosslessFrame(wide.data(), coded.data(), coded.size(), 65536, 1, 8, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Maximum image dimension for JFIF is 65535 pixels\n");
}

TEST(LosslessJpeg, CategorySixteenMeans32768WithoutFurtherBits) {
    // Prediction 100 (the left sample), then category 16: 100 + 32768.
    StreamBuilder s;
    // The first prediction at 16 bits is 32768, so 100 - 32768 gives 100. The last difference is
    // 25536, and 32868 + 25536 = 58404.
    s.Frame(0xC3, 16, 1, 3, 1).Scan({1}, 1).Diffs({100 - 32768, 32768, -40000 + 65536}).Marker(0xD9);
    EXPECT_EQ(decode(s.bytes, 3, 1, 1, TojLosslessResult::Decoded), (Words{100, 32868, 58404}));
}

TEST(LosslessJpeg, RestartIntervalsStartEachIntervalAfresh) {
    // 2 x 4, P = 8, restart every 2 rows (4 pixels), predictor 2 (above).
    const auto build = [](int secondMarker) {
        StreamBuilder s;
        // Marker 0xDD sets the restart interval: length 4, then the number of pixels between
        // restarts. It has to come before the scan it applies to.
        s.Frame(0xC3, 8, 4, 2, 1).Marker(0xDD).Word(4).Word(4).Scan({1}, 2);
        // 128 - 28 = 100. The first row has nothing above it and predicts from the left, so 1
        // gives 101; the second row adds 2 and 0 to the row above.
        s.Diffs({-28, 1, 2, 0});  // 100 101 / 102 101
        s.Marker(0xD0);
        s.Diffs({-118, 0, 5, 5});  // 10 10 / 15 15: restart row from 128, then above
        s.Marker(uint8_t(secondMarker));
        return s;
    };
    EXPECT_EQ(decode(build(0xD9).bytes, 2, 4, 1, TojLosslessResult::Decoded),
              (Words{100, 101, 102, 101, 10, 10, 15, 15}));
    StreamBuilder wrongMarker;
    // Restart markers count from 0xD0, so 0xD1 after the first interval means one was lost.
    wrongMarker.Frame(0xC3, 8, 4, 2, 1).Marker(0xDD).Word(4).Word(4).Scan({1}, 2).Diffs({0, 0, 0, 0}).Marker(0xD1);
    wrongMarker.Diffs({0, 0, 0, 0});
    decode(wrongMarker.bytes, 2, 4, 1, TojLosslessResult::Corrupt);
    StreamBuilder partRow;  // 3 pixels is not a whole number of rows
    partRow.Frame(0xC3, 8, 4, 2, 1).Marker(0xDD).Word(4).Word(3).Scan({1}, 2).Diffs({0, 0, 0, 0, 0, 0, 0, 0});
    decode(partRow.bytes, 2, 4, 1, TojLosslessResult::Corrupt);
}

TEST(LosslessJpeg, FrameAndScanVariants) {
    StreamBuilder sof0;  // SOF0 with lossless content reads as lossless
    // First prediction 128: 128 + 3 = 131, then 131 + 4 = 135.
    sof0.Frame(0xC0, 8, 1, 2, 1).Scan({1}, 1).Diffs({3, 4}).Marker(0xD9);
    EXPECT_EQ(decode(sof0.bytes, 2, 1, 1, TojLosslessResult::Decoded), (Words{131, 135}));

    StreamBuilder interleaved;  // three components in one scan: R G B order of the scan
    interleaved.Frame(0xC3, 8, 1, 2, 3).Scan({1, 2, 3}, 1).Diffs({1, 2, 3, 1, 1, 1}).Marker(0xD9);
    EXPECT_EQ(decode(interleaved.bytes, 2, 1, 3, TojLosslessResult::Decoded), (Words{129, 130, 131, 130, 131, 132}));

    StreamBuilder separate;  // one scan per component
    separate.Frame(0xC3, 8, 1, 2, 3);
    // Each scan starts again from 128, giving 129 130, then 130 132, then 131 134. The output
    // still has the three components pixel by pixel.
    separate.Scan({1}, 1).Diffs({1, 1}).Scan({2}, 1).Diffs({2, 2}).Scan({3}, 1).Diffs({3, 3}).Marker(0xD9);
    EXPECT_EQ(decode(separate.bytes, 2, 1, 3, TojLosslessResult::Decoded), (Words{129, 130, 131, 130, 132, 134}));

    StreamBuilder pointTransform;  // Pt = 2: first prediction 2^(8-2-1), samples scaled back by 4
    // The prediction starts at 32, so the differences give 33 and 34, and times 4 these are 132
    // and 136.
    pointTransform.Frame(0xC3, 8, 1, 2, 1).Scan({1}, 1, 2).Diffs({1, 1}).Marker(0xD9);
    EXPECT_EQ(decode(pointTransform.bytes, 2, 1, 1, TojLosslessResult::Decoded), (Words{132, 136}));
}

TEST(LosslessJpeg, StreamsThatAreNotThisFrameOrAreBrokenFail) {
    StreamBuilder good;
    good.Frame(0xC3, 8, 2, 2, 1).Scan({1}, 1).Diffs({1, 1, 1, 1}).Marker(0xD9);
    decode(good.bytes, 2, 2, 1, TojLosslessResult::Decoded);
    // A sound stream whose height or component count differs from what the caller asked for is
    // told apart from a corrupt one.
    decode(good.bytes, 2, 1, 1, TojLosslessResult::NotThisFrame);
    decode(good.bytes, 2, 2, 3, TojLosslessResult::NotThisFrame);

    // Markers before the frame header: skipped, ignored, refused, or ending the tables.
    const struct {
        const char* what;
        Bytes segment;
        TojLosslessResult result;
    } beforeFrame[] = {
        {"APP0", {0xFF, 0xE0, 0, 4, 'J', 'F'}, TojLosslessResult::Decoded},
        {"DAC", {0xFF, 0xCC, 0, 4, 0, 0}, TojLosslessResult::Decoded},
        {"RST3 and TEM", {0xFF, 0xD3, 0xFF, 0x01}, TojLosslessResult::Decoded},
        {"DQT", {0xFF, 0xDB, 0, 2}, TojLosslessResult::Corrupt},
        {"JPG", {0xFF, 0xC8, 0, 2}, TojLosslessResult::NotThisFrame},
        {"SOF2", {0xFF, 0xC2, 0, 2}, TojLosslessResult::NotThisFrame},
    };
    for (const auto& c : beforeFrame) {
        SCOPED_TRACE(c.what);
        Bytes stream = good.bytes;
        // Offset 2 is right behind the start-of-image marker, so each segment comes before the
        // frame header.
        stream.insert(stream.begin() + 2, c.segment.begin(), c.segment.end());
        decode(stream, 2, 2, 1, c.result);
    }

    Bytes noScan(good.bytes.begin(), good.bytes.begin() + 2 + 13 + 38);  // SOI, SOF3, DHT
    decode(noScan, 2, 2, 1, TojLosslessResult::NotThisFrame);

    // Each difference of 1 takes six bits, 00001 and 1, so the four fill exactly three bytes.
    // Cutting four bytes removes the end marker and two of those, which leaves one whole
    // difference.
    const Bytes truncated(good.bytes.begin(), good.bytes.end() - 4);  // entropy data cut short
    decode(truncated, 2, 2, 1, TojLosslessResult::Corrupt);

    const struct {
        const char* what;
        // Offsets into the good stream: the frame header marker is at 2, its length at 4, the
        // precision at 6, the component at 12. The table marker is at 15 with its class and number
        // at 19, the scan marker at 53 with its component at 58. A change to Frame or Scan moves
        // them.
        size_t at;
        uint8_t value;
    } corruptions[] = {
        {"no SOI", 1, 0xD9},
        {"precision 1", 6, 1},
        {"precision 17", 6, 17},
        {"sampling factor 2", 13, 0x21},
        {"AC table", 19, 0x10},
        {"table number 4", 19, 0x04},
        {"scan of an unknown component", 58, 9},
        {"frame header length", 5, 12},
    };
    for (const auto& c : corruptions) {
        Bytes bad = good.bytes;
        bad[c.at] = c.value;
        decode(bad, 2, 2, 1, TojLosslessResult::Corrupt);
        // decode only records a mismatch, so the name of the row is added here and the loop ends
        // at the first one.
        if (testing::Test::HasFailure()) FAIL() << c.what;
    }
}

}  // namespace
