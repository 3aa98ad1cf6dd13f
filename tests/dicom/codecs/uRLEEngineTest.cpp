/*
 * Checks the RLE engine in both directions: encoded frames are compared byte for byte with streams
 * put together by hand, frames of several layouts must survive a round trip, and damaged streams
 * must be refused. A stream is a 64-byte header, made by header(), followed by its segments, which
 * join() appends. Encoding returns the size written or -1, decoding returns true or false.
 */
#include "dicom/codecs/uRLEEngine.h"

#include <gtest/gtest.h>

#include "tests/dicom/codecs/CodecTestFrames.h"

namespace {

using namespace codectest;
using NUV_dicom::TojRLEEngine;
using Bytes = std::vector<uint8_t>;

// Sixteen little-endian 32-bit fields: the number of segments, then the offset of each from the
// start of the stream, the rest 0. There is room for no more than 16 words. {1, 64} means one
// segment directly behind the header.
Bytes header(std::initializer_list<uint32_t> words) {
    Bytes h(64, 0);
    size_t i = 0;
    for (uint32_t w : words) {
        for (int b = 0; b < 4; ++b) h[i + size_t(b)] = uint8_t(w >> (8 * b));
        i += 4;
    }
    return h;
}

Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RLEEngine, RowsEncodeAsPackBitsRunsInEvenSegments) {
    const struct {
        const char* what;
        Bytes row;
        // A control byte n below 0x80 is followed by n + 1 literal bytes; above 0x80 the next byte
        // is repeated 257 - n times. So 0xFF repeats twice and 0x81 the longest run of 128, and
        // the 129th equal byte becomes a literal of its own.
        Bytes segment;
    } cases[] = {
        {"single byte", {7}, {0x00, 7}},
        {"literal then pair", {1, 2, 2}, {0x00, 1, 0xFF, 2}},
        {"two equal", {9, 9}, {0xFF, 9}},
        {"128 equal", Bytes(128, 5), {0x81, 5}},
        {"129 equal", Bytes(129, 5), {0x81, 5, 0x00, 5}},
        {"odd coded length is padded", {1, 2, 3, 4}, {0x03, 1, 2, 3, 4, 0x00}},
    };
    TojRLEEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto format = Format(int(c.row.size()), 1, 1, 8, 8);
        Bytes out(TojRLEEngine::EncodeCapacity(format));
        const int64_t size = engine.EncodeFrame(format, c.row.data(), c.row.size(), out.data(), out.size());
        // Ends the test on a wrong size, so that the resize below never sees -1.
        ASSERT_EQ(size, int64_t(64 + c.segment.size()));
        out.resize(size_t(size));
        EXPECT_EQ(out, join(header({1, 64}), c.segment));
    }
}

TEST(RLEEngine, RunsNeverCrossRowsAndWordsGiveTwoSegmentsHighByteFirst) {
    // 2 x 2 pixels of 16 bits: 0x0102 0x0102 / 0x0102 0x0304.
    const Bytes frame = {0x02, 0x01, 0x02, 0x01, 0x02, 0x01, 0x04, 0x03};
    TojRLEEngine engine;
    const auto format = Format(2, 2, 1, 16, 16);
    Bytes out(TojRLEEngine::EncodeCapacity(format));
    const int64_t size = engine.EncodeFrame(format, frame.data(), frame.size(), out.data(), out.size());
    out.resize(size_t(size));
    // The high bytes are 1 1 / 1 3. The three equal ones are not joined over the row end, so the
    // first row is a pair and the second a literal. That is five bytes, padded to six, which puts
    // the low bytes at 64 + 6 = 70.
    const Bytes high = {0xFF, 1, 0x01, 1, 3, 0x00};  // row by row, padded to even
    const Bytes low = {0xFF, 2, 0x01, 2, 4, 0x00};
    EXPECT_EQ(out, join(join(header({2, 64, 70}), high), low));
}

TEST(RLEEngine, FramesRoundTripInEveryLayout) {
    // 300 pixels a row exceed the 128 bytes one control byte can cover, and the odd widths and
    // heights give 8-bit planes of odd size. The colour layouts appear with and without the last
    // flag, at 8 and 16 bits.
    const TojFrameFormat formats[] = {
        Format(31, 7, 1, 8, 8),  Format(300, 5, 1, 16, 12), Format(31, 7, 1, 16, 16),
        Format(31, 7, 3, 8, 8),  Format(31, 7, 3, 8, 8, true), Format(9, 4, 3, 16, 16, true),
        Format(9, 4, 3, 16, 16),
    };
    TojRLEEngine engine;
    for (const auto& format : formats) {
        SCOPED_TRACE(Describe(format));
        const Bytes frame = MakeFrame(format, 3);
        Bytes coded(TojRLEEngine::EncodeCapacity(format));
        const int64_t size = engine.EncodeFrame(format, frame.data(), frame.size(), coded.data(), coded.size());
        ASSERT_GT(size, 0);
        Bytes decoded(frame.size());
        ASSERT_TRUE(engine.DecodeFrame(format, coded.data(), size_t(size), decoded.data(), decoded.size()));
        EXPECT_EQ(decoded, frame);
    }
}

TEST(RLEEngine, DecodingSkipsNoOpsCutsOverlongRunsAndReadsTheOldOneSegmentColourForm) {
    TojRLEEngine engine;
    // Grey 4 x 1: a no-op byte, then a replicate run longer than the row.
    const Bytes grey = join(header({1, 64}), {0x80, 0x00, 9, 0xFD, 7});
    Bytes out(4);
    ASSERT_TRUE(engine.DecodeFrame(Format(4, 1, 1, 8, 8), grey.data(), grey.size(), out.data(), out.size()));
    EXPECT_EQ(out, (Bytes{9, 7, 7, 7}));

    // Colour 2 x 1 written as one segment running through the planes.
    const Bytes legacy = join(header({1, 64}), {0x05, 1, 2, 3, 4, 5, 6});
    Bytes rgb(6);
    ASSERT_TRUE(engine.DecodeFrame(Format(2, 1, 3, 8, 8), legacy.data(), legacy.size(), rgb.data(), rgb.size()));
    EXPECT_EQ(rgb, (Bytes{1, 3, 5, 2, 4, 6}));
}

TEST(RLEEngine, MalformedFramesFail) {
    const auto format = Format(4, 1, 1, 8, 8);
    // A literal of four bytes that fills the 4 x 1 frame exactly, so in the rows that use it only
    // the header can be the cause of the failure.
    const Bytes body = {0x03, 1, 2, 3, 4};
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"shorter than the header", Bytes(10, 0)},
        {"no segment", join(header({0}), body)},
        {"more segments than the frame has", join(header({2, 64, 66}), body)},
        {"sixteen segments", join(header({16, 64}), body)},
        {"offset past the end", join(header({1, 200}), body)},
        {"offset inside the header", join(header({1, 10}), body)},
        {"literal past the end", join(header({1, 64}), {0x05, 1, 2})},
        {"segment ends before the row is full", join(header({1, 64}), {0x01, 1, 2})},
        {"replicate without its byte", join(header({1, 64}), {0x01, 1, 2, 0xFF})},
    };
    TojRLEEngine engine;
    for (const auto& c : cases) {
        Bytes out(4, 0xAA);
        EXPECT_FALSE(engine.DecodeFrame(format, c.stream.data(), c.stream.size(), out.data(), out.size())) << c.what;
    }
    // The same body with a correct header: now only the output, one byte short of the four pixels,
    // is wrong.
    const Bytes good = join(header({1, 64}), body);
    Bytes small(3);
    EXPECT_FALSE(engine.DecodeFrame(format, good.data(), good.size(), small.data(), small.size())) << "output too small";
    // Skipping the control byte leaves the pixels 1 2 3 4. They need 64 + 6 bytes encoded, so 66
    // has room for the header but not for the segment.
    Bytes out(66);
    EXPECT_EQ(engine.EncodeFrame(format, body.data() + 1, 4, out.data(), out.size()), -1) << "encode output too small";
}

}  // namespace
