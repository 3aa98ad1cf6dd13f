/*
 * Checks how numbers and tags pass between wire bytes and host values. Fields store their bytes in
 * wire order and convert them when read, so the tests look at the stored bytes and the value
 * apart; tags are read straight from raw bytes into one 32-bit number.
 */
#include "dicom/objects/uByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using objects_test::Hex;

TEST(ByteOrder, SwapBytesReversesByWidth) {
    EXPECT_EQ(TurBEV<uint16_t>::SwapBytes(0x1234), 0x3412);
    EXPECT_EQ(TurBEV<int16_t>::SwapBytes(int16_t{-2}), int16_t{-257});  // FE FF -> FF FE
    EXPECT_EQ(TurBEV<uint32_t>::SwapBytes(0x11223344u), 0x44332211u);

    // Doubles are compared as bytes, since a reversed pattern may be a NaN, which equals nothing.
    const auto in = Hex("01 02 03 04 05 06 07 08"), out = Hex("08 07 06 05 04 03 02 01");
    double value, expected;
    std::memcpy(&value, in.data(), 8);
    std::memcpy(&expected, out.data(), 8);
    const double swapped = TurBEV<double>::SwapBytes(value);
    EXPECT_EQ(std::memcmp(&swapped, &expected, 8), 0);
}

TEST(ByteOrder, FieldsKeepWireOrderAndConvertOnAccess) {
    TurVF<uint32_t, TurBEV> big(0x00000100);
    EXPECT_EQ(std::vector<uint8_t>(big.GetBytes(), big.GetBytes() + 4), Hex("00 00 01 00"));
    EXPECT_EQ(big.Get(), 0x100u);

    TurVF<float, TurBEV> real(1.0f);  // 3F800000
    EXPECT_EQ(std::vector<uint8_t>(real.GetBytes(), real.GetBytes() + 4), Hex("3F 80 00 00"));
    EXPECT_EQ(real.Get(), 1.0f);

    TurVF<uint16_t, TurLEV> little(0x1234);
    EXPECT_EQ(std::vector<uint8_t>(little.GetBytes(), little.GetBytes() + 2), Hex("34 12"));
}

TEST(ByteOrder, RawTagsCompareInDicomOrder) {
    struct Case {
        const char* bytes;
        bool bigEndian;
        uint32_t tag;
    };
    // Group and element are converted separately and the group goes in the upper half: FE FF 00 E0
    // gives 0xFFFE and 0xE000, so 0xFFFEE000. Reading all four bytes as one little-endian number
    // would give 0xE000FFFE.
    const Case cases[] = {
        {"08 00 18 00", false, 0x00080018},
        {"FE FF 00 E0", false, 0xFFFEE000},
        {"E0 7F 10 00", false, 0x7FE00010},
        {"00 08 00 18", true, 0x00080018},
        {"FF FE E0 DD", true, 0xFFFEE0DD},
    };
    for (const auto& c : cases) {
        const auto raw = Hex(c.bytes);
        EXPECT_EQ(c.bigEndian ? GetTagBEV(raw.data()) : GetTagLEV(raw.data()), c.tag) << c.bytes;
    }
}

}  // namespace
