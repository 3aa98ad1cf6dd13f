/*
 * Exercises single data elements: their text forms, dictionary names, byte order, header sizes,
 * reading from raw bytes and length upkeep. Elements are built directly or through builders, then
 * checked through their getters and the bytes they write. Items and sequences form a tree, where a
 * change at the bottom must correct the defined lengths above it, while an undefined length stays
 * undefined until its set is emptied.
 */
#include "dicom/objects/uDDE.h"

#include <gtest/gtest.h>

#include "ElementBuilders.h"
#include "dicom/objects/uDDEInfoTable.h"

namespace {

using namespace NUV_dicom;
using namespace objects_test;

TEST(DDE, TextsOfTagsAndLengths) {
    const ShortLE<TurCharArray> ui(0x0002, 0x0010, VR::UI);
    EXPECT_EQ(ui.GetTagText(), "0002,0010");
    EXPECT_EQ(ui.GetGroupText(), "0002");
    EXPECT_EQ(ui.GetVLText(), "0");
    const LongLE<TurCVArray<uint16_t, TurLEV>> pixels(0x7FE0, 0x0010, VR::OW);
    EXPECT_EQ(pixels.GetTagText(), "7FE0,0010");
    EXPECT_EQ(pixels.GetElementText(), "0010");

    // The last argument asks for an undefined length, whose field value 0xFFFFFFFF is shown in hex
    // with an h suffix instead of as a decimal count.
    std::unique_ptr<iDDE> sequence(Sequence(0x0008, 0x1140, true));
    EXPECT_EQ(sequence->GetVLText(), "FFFFFFFFh");
    EXPECT_EQ(VLToText(*sequence), "FFFFFFFFh");
    EXPECT_EQ(VRToText(*sequence), "SQ");
    EXPECT_EQ(TagToText(*sequence), "0008,1140");

    // In the short form 0xFFFF is an ordinary length, so it must print as 65535 and not as
    // undefined.
    const TurShortHeader<TurLEV> shortHeader(0x0028, 0x0010, VR::US, 0xFFFF);
    const ShortLE<TurCVSingle<uint16_t, TurLEV>> wide(shortHeader);
    EXPECT_EQ(wide.GetVLText(), "65535");
    EXPECT_EQ(FormatLength(4294967294u), "4294967294");
    // The four bytes are a tag in little endian order: FE FF gives group FFFE and 00 E0 gives
    // element E000.
    EXPECT_EQ(FormatTag(Hex("FE FF 00 E0").data()), "FFFE,E000");
}

TEST(DDE, NamesComeFromTheDictionary) {
    EXPECT_EQ((ShortLE<TurCVSingle<uint16_t, TurLEV>>(0x0028, 0x0010, VR::US).GetName()), "Rows");
    EXPECT_EQ(ElementName(0x0008, 0x0001), "RETIRED - Length to End");
    // The expected name is taken from the table itself, so the test holds whatever default text
    // private tags are given there.
    const std::string privateDefault = NUV_dicom::DDEInfoTable().GetInfo(0x0029, 0x1234)->name;
    EXPECT_EQ(ElementName(0x0029, 0x1234), privateDefault);
    EXPECT_EQ(privateDefault.find("RETIRED"), std::string::npos);
}

TEST(DDE, BigEndianElementsReadTheSameAndWriteBigEndian) {
    auto little = ShortLE<TurCVSingle<uint16_t, TurLEV>>(0x0028, 0x0010, VR::US);
    auto big = TurDDE<TurShortHeader<TurBEV>, TurCVSingle<uint16_t, TurBEV>>(0x0028, 0x0010, VR::US);
    little.AddUShort(512);
    big.AddUShort(512);
    const iDDE* pair[] = {&little, &big};
    for (const iDDE* e : pair) {
        EXPECT_EQ(e->GetGroup(), 0x0028);
        EXPECT_EQ(e->GetElement(), 0x0010);
        EXPECT_EQ(e->GetTag(), 0x00280010u);
        EXPECT_EQ(e->GetVL(), 2u);
        EXPECT_EQ(e->GetVR(), VR::US);
        EXPECT_EQ(e->GetUShort(), 512);
    }
    // 512 is 0x0200, written 00 02 in little endian and 02 00 in big endian. Tag and length swap
    // in the same way, but the VR letters 55 53 keep their order.
    EXPECT_EQ(Written(little), Hex("28 00 10 00 55 53 02 00 00 02"));
    EXPECT_EQ(Written(big), Hex("00 28 00 10 55 53 00 02 02 00"));

    TurDDE<TurItemHeader<TurBEV>, TurValueNull> delimiter(0xFFFE, 0xE0DD, VR::Item);
    EXPECT_EQ(Written(delimiter), Hex("FF FE E0 DD 00 00 00 00"));  // a delimiter writes its header only
    EXPECT_EQ(delimiter.GetSize(), 8u);
}

TEST(DDE, HeaderSizeByForm) {
    // The long form takes 12 bytes: tag 4, VR 2, reserved 2, length 4. The short form has a 2-byte
    // length and no reserved bytes, and the item form has a 4-byte length and no VR, so both take
    // 8.
    EXPECT_EQ((LongLE<TurCVArray<uint8_t, TurLEV>>(0x0042, 0x0011, VR::OB).GetHeaderSize()), 12u);
    EXPECT_EQ((TurDDE<TurLongHeader<TurBEV>, TurDDESequenceValue>(0x0008, 0x1140, VR::SQ).GetHeaderSize()), 12u);
    EXPECT_EQ(ShortLE<TurCharArray>(0x0010, 0x0010, VR::PN).GetHeaderSize(), 8u);
    EXPECT_EQ(ItemLE(0xFFFE, 0xE000, VR::Item).GetHeaderSize(), 8u);
    EXPECT_EQ((TurDDE<TurItemHeader<TurBEV>, TurDDEItemValue>(0xFFFE, 0xE000, VR::Item).GetHeaderSize()), 8u);
    EXPECT_EQ(ItemFormLE<TurCharArray>(0x0010, 0x0010, VR::PN).GetHeaderSize(), 8u);
}

TEST(DDE, ReadingFromRawBytesCopiesTheValue) {
    auto raw = Hex("10 00 10 00 50 4E 06 00 44 6F 65 5E 4A 6F");  // (0010,0010) PN "Doe^Jo"
    const ShortLE<TurCharArray> name(raw.data());
    raw[8] = 'X';  // the element holds its own copy
    EXPECT_EQ(name.GetText(), "Doe^Jo");
    EXPECT_EQ(name.GetSize(), 14u);

    const auto us = Hex("28 00 10 00 55 53 04 00 00 02 00 01");
    const ShortLE<TurCVSingle<uint16_t, TurLEV>> rows(us.data());
    EXPECT_EQ(rows.GetText(), "512|256");
    EXPECT_EQ(Written(rows), us);

    // An undefined length reads an empty value and keeps the length field.
    const auto undefinedOB = Hex("42 00 11 00 4F 42 00 00 FF FF FF FF");
    const LongLE<TurCVArray<uint8_t, TurLEV>> ob(undefinedOB.data());
    EXPECT_EQ(ob.GetSize(), 12u);
    EXPECT_EQ(ob.GetVL(), kUndefinedLength);
}

TEST(DDE, LengthFollowsTheValueUpThroughItemsAndSequences) {
    // Undefined sequence holding one empty undefined item: 12 + 8 + 8 + 8.
    std::unique_ptr<iDDE> undefinedSequence(Sequence(0x0008, 0x1140, true));
    AddBeforeDelimiter(undefinedSequence->GetSQValue(), Item(true));
    EXPECT_EQ(undefinedSequence->GetSize(), 36u);
    EXPECT_EQ(undefinedSequence->GetVL(), kUndefinedLength);

    // A 10-byte element added to a defined item inside a defined sequence.
    std::unique_ptr<iDDE> sequence(Sequence(0x0040, 0x0275, false));
    iDDE* item = Item(false);
    sequence->GetSQValue()->Add(item);
    EXPECT_EQ(sequence->GetVL(), 8u);
    // The US element takes 8 + 2 bytes, so the item grows from 0 to 10 and the sequence from 8,
    // the bare item header, to 18.
    item->GetItemValue()->Add(Numbers<uint16_t>(0x0028, 0x0010, VR::US, {4}));
    EXPECT_EQ(item->GetVL(), 10u);
    EXPECT_EQ(sequence->GetVL(), 18u);

    // A text growing deep inside climbs too.
    item->GetItemValue()->Add(Text(0x0040, 0x0007, VR::LO, "A"));
    // Five characters are padded to 6, so the element takes 8 + 6 = 14 bytes beside the 10 of the
    // US element.
    item->GetItemValue()->GetLast()->SetText("ABCDE");
    EXPECT_EQ(item->GetVL(), 10u + 14u);
    EXPECT_EQ(sequence->GetVL(), 8u + 24u);
    EXPECT_EQ(sequence->GetSize(), 12u + 32u);

    // An undefined element whose set becomes empty ends with length 0.
    std::unique_ptr<iDDE> emptied(Sequence(0x0008, 0x1140, true));
    emptied->GetSQValue()->Clear();
    EXPECT_EQ(emptied->GetVL(), 0u);
}

TEST(DDE, ShortFormRefusesValuesPast65535Bytes) {
    ShortLE<TurCVArray<char, TurLEV>> text(0x0010, 0x4000, VR::LT);
    EXPECT_THROW(text.SetText(std::string(70000, 'a')), TurAssertion);
    std::vector<uint8_t> out(text.GetSize());
    EXPECT_THROW(text.WriteTo(out.data()), TurAssertion);
    // Made with such a value, it would hold a truncated length.
    using LongText = ShortLE<TurCVArray<char, TurLEV>>;
    // Cut to 16 bits, 65536 would become 0. The 65534 below is the largest even length that the
    // field can hold.
    EXPECT_THROW(LongText(0x0010, 0x4000, VR::LT, std::string(65536, 'a')), TurAssertion);
    EXPECT_EQ(LongText(0x0010, 0x4000, VR::LT, std::string(65534, 'a')).GetVL(), 65534u);
}

}  // namespace
