/*
 * Parses header bytes and writes them back, for the item, short and long forms in both byte
 * orders. The parsing checks go through ExpectHeader, which takes the wire bytes as hex text; the
 * others build headers from fields or look at the two VR letters alone. Numeric fields follow the
 * header's byte order, while the VR letters keep their order in both.
 */
#include "dicom/objects/uDDEHeader.h"

#include <gtest/gtest.h>

#include "ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using objects_test::Hex;

struct Expected {
    uint16_t group, element;
    const char* vr;
    uint32_t length;
};

// Reads the header, checks its fields, and checks that it writes the given bytes back.
template <class Header>
void ExpectHeader(const std::string& wire, const Expected& e, const std::string& writtenBack = "") {
    const auto raw = Hex(wire);
    // The size is settled before the constructor reads from the raw pointer, which carries no
    // length; a short hex text would otherwise be read past its end.
    ASSERT_EQ(raw.size(), Header::WireSize) << wire;
    const Header header(raw.data());
    EXPECT_EQ(header.GetGroup(), e.group) << wire;
    EXPECT_EQ(header.GetElement(), e.element) << wire;
    EXPECT_EQ(header.vr.GetText(), e.vr) << wire;
    EXPECT_EQ(header.GetVL(), e.length) << wire;
    // Filled with 0xAA so that a byte WriteTo skips, a reserved one for instance, shows up in the
    // comparison.
    std::vector<uint8_t> out(Header::WireSize, 0xAA);
    header.WriteTo(out.data());
    EXPECT_EQ(out, Hex(writtenBack.empty() ? wire : writtenBack)) << wire;
}

TEST(DDEHeader, ImplicitFormTakesItsVRFromTheDictionary) {
    using H = TurItemHeader<TurLEV>;
    ExpectHeader<H>("08 00 20 00 08 00 00 00", {0x0008, 0x0020, "DA", 8});
    // For the same private tag the length decides: undefined gives SQ, 4 gives UN.
    ExpectHeader<H>("09 00 10 10 FF FF FF FF", {0x0009, 0x1010, "SQ", 0xFFFFFFFF});  // private, undefined
    ExpectHeader<H>("09 00 10 10 04 00 00 00", {0x0009, 0x1010, "UN", 4});
    ExpectHeader<H>("09 00 10 00 04 00 00 00", {0x0009, 0x0010, "LO", 4});  // private creator
    ExpectHeader<H>("FE FF 00 E0 FF FF FF FF", {0xFFFE, 0xE000, "no", 0xFFFFFFFF});
}

TEST(DDEHeader, BigEndianItemFormLooksUpTheSwappedTag) {
    ExpectHeader<TurItemHeader<TurBEV>>("FF FE E0 00 00 00 00 10", {0xFFFE, 0xE000, "no", 16});
    ExpectHeader<TurItemHeader<TurBEV>>("FF FE E0 DD 00 00 00 00", {0xFFFE, 0xE0DD, "no", 0});
}

TEST(DDEHeader, ExplicitFormsRoundTripAndZeroTheReservedBytes) {
    ExpectHeader<TurLongHeader<TurLEV>>("E0 7F 10 00 4F 57 00 00 00 00 01 00", {0x7FE0, 0x0010, "OW", 65536});
    ExpectHeader<TurLongHeader<TurLEV>>("E0 7F 10 00 4F 57 12 34 00 00 01 00", {0x7FE0, 0x0010, "OW", 65536},
                                        "E0 7F 10 00 4F 57 00 00 00 00 01 00");
    ExpectHeader<TurLongHeader<TurBEV>>("7F E0 00 10 4F 42 AB CD 00 00 00 0A", {0x7FE0, 0x0010, "OB", 10},
                                        "7F E0 00 10 4F 42 00 00 00 00 00 0A");
    ExpectHeader<TurShortHeader<TurBEV>>("00 28 00 10 55 53 00 02", {0x0028, 0x0010, "US", 2});
    ExpectHeader<TurShortHeader<TurLEV>>("28 00 10 00 55 53 02 00", {0x0028, 0x0010, "US", 2});
}

TEST(DDEHeader, FieldsAreStoredInTheHeadersByteOrder) {
    const TurShortHeader<TurBEV> big(0x0028, 0x0010, VR::US, 2);
    // The first letter sits in the low byte: U is 0x55 and S is 0x53, hence 0x5355, even in a
    // big-endian header.
    EXPECT_EQ(big.GetVR(), 0x5355);
    std::vector<uint8_t> out(8);
    big.WriteTo(out.data());
    EXPECT_EQ(out, Hex("00 28 00 10 55 53 00 02"));

    const TurItemHeader<TurLEV> item(0xFFFE, 0xE000, VR::Item, kUndefinedLength);
    item.WriteTo(out.data());
    EXPECT_EQ(out, Hex("FE FF 00 E0 FF FF FF FF"));
}

TEST(DDEHeader, VRTextIsTheTwoStoredLetters) {
    // 0x6E is n and 0x6F is o, so 0x6F6E reads "no" from the low byte up.
    EXPECT_EQ(TurVR(0x6F6E).GetText(), "no");
    EXPECT_EQ(TurVR(VR::PaddedItem).GetText(), "NO");
    EXPECT_EQ(VR::OB, 0x424F);
    EXPECT_EQ(VR::UN, 0x4E55);
}

}  // namespace
