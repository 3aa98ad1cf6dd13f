/*
 * Builds whole data sets in memory and checks them both by their computed lengths and by running
 * the external dcmdump tool on the written file. The Fill helpers insert elements into a TurIOD,
 * Part10 joins the meta group and the data set into file bytes, and Dcmdump stores those bytes and
 * captures what the tool prints. One test covers native pixels with nested sequences, the other
 * encapsulated frames with an offset table. The meta group must be filled completely before its
 * group length is counted.
 */
#include "dicom/objects/uIOD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "ElementBuilders.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace NUV_dicom;
using namespace objects_test;

TEST(IOD, TransferSyntaxCodesAndUIDs) {
    const std::pair<uint8_t, const char*> cases[] = {
        {1, "1.2.840.10008.1.2"},      {2, "1.2.840.10008.1.2.1"}, {3, "1.2.840.10008.1.2.2"},
        {5, "1.2.840.10008.1.2.4.70"}, {6, "1.2.840.10008.1.2.5"}, {7, "1.2.840.10008.1.2.4.50"},
        {0, ""},                       {4, ""},                    {8, ""},
    };
    for (const auto& [code, uid] : cases) {
        TurIOD iod;
        iod.SetTransferSyntax(code);
        EXPECT_EQ(iod.GetTransferSyntaxUID(), uid) << int{code};
        // Codes 0, 4 and 8 have no UID here, so setting one of them must read back as 0 with an
        // empty UID text.
        EXPECT_EQ(iod.GetTransferSyntax(), *uid ? code : 0) << int{code};
    }
}

// The file meta group of explicit VR little endian, its group length counted.
void FillMetaGroup(TurIOD& meta, const std::string& transferSyntax) {
    // The group length goes in as 0 for now, since the elements it has to count do not exist yet.
    meta.Insert(Numbers<uint32_t>(0x0002, 0x0000, VR::UL, {0}));
    const uint8_t version[] = {0x00, 0x01};
    meta.Insert(new LongLE<TurCVArray<uint8_t, TurLEV>>(0x0002, 0x0001, VR::OB, 2u, version));
    meta.Insert(Text(0x0002, 0x0002, VR::UI, "1.2.840.10008.5.1.4.1.1.7"));
    meta.Insert(Text(0x0002, 0x0003, VR::UI, "1.2.826.0.1.3680043.2.1143.1"));
    meta.Insert(Text(0x0002, 0x0010, VR::UI, transferSyntax));
    meta.Insert(Text(0x0002, 0x0012, VR::UI, "1.2.826.0.1.3680043.2.1143.2"));
    // The group length counts the bytes after its own element, so that element's 12 bytes are
    // taken off. With the transfer syntax 1.2.840.10008.1.2.1 the rest is 14 + 34 + 36 + 28 + 36 =
    // 148. Anything added to the group after this line would make the number wrong.
    meta.GetAt(0)->SetULong(meta.GetSize() - meta.GetAt(0)->GetSize());
}

// The patient, study and image module texts and numbers of every VR.
void FillCommonElements(TurIOD& iod) {
    iod.Insert(Text(0x0010, 0x0010, VR::PN, "Doe^John"));  // out of order on purpose
    iod.Insert(Texts(0x0008, 0x0008, VR::CS, {"ORIGINAL", "PRIMARY"}));
    iod.Insert(Text(0x0008, 0x0016, VR::UI, "1.2.840.10008.5.1.4.1.1.7"));
    iod.Insert(Text(0x0008, 0x0018, VR::UI, "1.2.826.0.1.3680043.2.1143.1"));
    iod.Insert(Text(0x0008, 0x0020, VR::DA, "20240131"));
    iod.Insert(Text(0x0008, 0x002A, VR::DT, "20240131120000"));
    iod.Insert(Text(0x0008, 0x0030, VR::TM, "120000"));
    iod.Insert(Text(0x0008, 0x0050, VR::SH, "ACC1"));
    iod.Insert(Text(0x0008, 0x0054, VR::AE, "STORE"));
    iod.Insert(new ShortLE<TurCVArray<char, TurLEV>>(0x0008, 0x2111, VR::ST, std::string("derived")));
    iod.Insert(new ShortLE<TurCVArray<char, TurLEV>>(0x0010, 0x1010, VR::AS, std::string("045Y")));
    iod.Insert(new ShortLE<TurCVArray<char, TurLEV>>(0x0010, 0x4000, VR::LT, std::string("no comment")));
    iod.Insert(Text(0x0018, 0x0050, VR::DS, "2.5"));
    iod.Insert(Numbers<float>(0x0018, 0x0013, VR::FL, {0.25f}));
    iod.Insert(Text(0x0018, 0x1030, VR::LO, "protocol"));
    iod.Insert(Numbers<uint32_t>(0x0018, 0x6016, VR::UL, {1}));
    iod.Insert(Numbers<int32_t>(0x0018, 0x6020, VR::SL, {-5}));
    iod.Insert(Numbers<double>(0x0018, 0x602C, VR::FD, {0.125}));
    iod.Insert(Numbers<int16_t>(0x0018, 0x9219, VR::SS, {-3}));
    iod.Insert(Text(0x0020, 0x0013, VR::IS, "7"));
    iod.Insert(Numbers<uint16_t>(0x0028, 0x0002, VR::US, {1}));
    iod.Insert(Text(0x0028, 0x0004, VR::CS, "MONOCHROME2"));
    const uint8_t frameIncrement[] = {0x28, 0x00, 0x08, 0x00};  // (0028,0008)
    // The size argument counts bytes, not values: 4 bytes are the two 16-bit words, group then
    // element, of one tag.
    iod.Insert(new ShortLE<TurCVArray<uint16_t, TurLEV>>(0x0028, 0x0009, VR::AT, 4u, frameIncrement));
    iod.Insert(Numbers<uint16_t>(0x0028, 0x0010, VR::US, {4}));
    iod.Insert(Numbers<uint16_t>(0x0028, 0x0011, VR::US, {4}));
    iod.Insert(Numbers<uint16_t>(0x0028, 0x0100, VR::US, {8}));
    iod.Insert(Numbers<uint16_t>(0x0028, 0x0101, VR::US, {8}));
    iod.Insert(Numbers<uint16_t>(0x0028, 0x0102, VR::US, {7}));
    iod.Insert(Numbers<uint16_t>(0x0028, 0x0103, VR::US, {0}));
    const uint16_t lut[] = {0, 100, 200};
    iod.Insert(new LongLE<TurCVArray<uint16_t, TurLEV>>(0x0028, 0x1201, VR::OW, 6u, lut));
    const float points[] = {1.5f, 2.5f};
    // The two floats are handed over as raw 4-byte words, so their bit patterns pass through
    // without a numeric conversion to integers.
    iod.Insert(new LongLE<TurCVArray<uint32_t, TurLEV>>(0x0066, 0x0016, VR::OF, 8u, points));
    iod.Insert(new LongLE<TurCVArray<uint8_t, TurLEV>>(0x0042, 0x0011, VR::OB, 3u, "pdf"));
    iod.Insert(new LongLE<TurCVArray<char, TurLEV>>(0x0040, 0xA160, VR::UT, std::string("a text value")));
}

// An undefined-length sequence of a defined and an undefined item, and a
// defined sequence whose item nests an undefined sequence. The elements are
// added after the items are in place, so every length is reached by the climb.
void FillSequences(TurIOD& iod) {
    iod.Insert(Sequence(0x0008, 0x1140, true));
    iod.Insert(Sequence(0x0040, 0x0275, false));
    TurDDESet<iDDE>* referenced = iod.Find(0x00081140)->GetSQValue();
    // The sequence has an undefined length and so ends in a delimiter, and items have to go in
    // front of it. The first item has a defined length and the second an undefined one, to cover
    // both kinds.
    AddBeforeDelimiter(referenced, Item(false));
    AddBeforeDelimiter(referenced, Item(true));
    for (uint32_t i = 0; i < 2; ++i) {
        TurDDESet<iDDE>* item = referenced->GetAt(i)->GetItemValue();
        AddBeforeDelimiter(item, Text(0x0008, 0x1150, VR::UI, "1.2.840.10008.5.1.4.1.1.7"));  // 8 + 26
        AddBeforeDelimiter(item, Text(0x0008, 0x1155, VR::UI, "1.2.3.4"));                    // 8 + 8
    }

    iDDE* requested = iod.Find(0x00400275);
    requested->GetSQValue()->Add(Item(false));
    TurDDESet<iDDE>* item = requested->GetSQValue()->GetAt(0)->GetItemValue();
    item->Insert(Text(0x0040, 0x0007, VR::LO, "step"));  // 8 + 4
    item->Insert(Sequence(0x0040, 0x0008, true));
    // This sequence sits three levels down, so each code element added below has to lengthen its
    // own item and then, past this undefined sequence, the defined item and sequence around it.
    TurDDESet<iDDE>* codes = item->Find(0x00400008)->GetSQValue();
    AddBeforeDelimiter(codes, Item(false));
    TurDDESet<iDDE>* code = codes->GetAt(0)->GetItemValue();
    code->Insert(Text(0x0008, 0x0100, VR::SH, "X1"));       // 8 + 2
    code->Insert(Text(0x0008, 0x0102, VR::SH, "L"));        // 8 + 2
    code->Insert(Text(0x0008, 0x0104, VR::LO, "meaning"));  // 8 + 8
}

std::vector<uint8_t> Part10(TurIOD& meta, TurIOD& dataSet) {
    // A file starts with a 128-byte preamble and the letters DICM, which puts the meta group at
    // offset 132.
    std::vector<uint8_t> bytes(128, 0);
    bytes.insert(bytes.end(), {'D', 'I', 'C', 'M'});
    const size_t metaAt = bytes.size();
    // Room is made from GetSize before anything is written, so the writers must produce exactly
    // that many bytes. The 0xEE filler makes a byte that was left unwritten stand out, where a
    // zero could pass for data.
    bytes.resize(metaAt + meta.GetSize() + dataSet.GetSize(), 0xEE);
    meta.WriteToBuffer(bytes.data() + metaAt);
    dataSet.WriteToBuffer(bytes.data() + metaAt + meta.GetSize());
    return bytes;
}

struct DumpResult {
    int status;
    std::string output;
    std::string errors;
};

DumpResult Dcmdump(const std::vector<uint8_t>& bytes) {
    testsupport::TempDir dir;
    testsupport::writeBytes(dir / "image.dcm", bytes);
    // Error output goes to its own file, so that the captured output holds the dump alone and
    // warnings can be checked separately.
    const auto result = testsupport::run("dcmdump " + testsupport::shellQuote((dir / "image.dcm").string()) + " 2>" +
                                         testsupport::shellQuote((dir / "errors.txt").string()));
    return {result.status, result.output, testsupport::readText(dir / "errors.txt")};
}

void ExpectCleanDump(const DumpResult& dump) {
    // An exit status of 0 is not enough, because the tool can print warnings and still succeed.
    // Lines starting with W: or E: therefore fail the test too.
    EXPECT_EQ(dump.status, 0) << dump.errors;
    std::istringstream lines(dump.errors);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("W:", 0) != 0 && line.rfind("E:", 0) != 0) << line;
}

// Runs of spaces count as one, so that dcmdump's column alignment does not matter.
std::string Squeezed(const std::string& text) {
    std::string squeezed;
    // A character is dropped only when it is a space that follows a kept space, so a single
    // leading space survives.
    for (char c : text)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
    return squeezed;
}

void ExpectLines(const std::string& output, const std::vector<std::string>& wanted) {
    const std::string dump = Squeezed(output);
    // Both sides are squeezed before the search. Each text only has to occur somewhere in the
    // dump, so neither its position nor the order of the list is checked.
    for (const auto& text : wanted) EXPECT_NE(dump.find(Squeezed(text)), std::string::npos) << text << "\n" << output;
}

TEST(IOD, DataSetBuiltInMemoryReadsCleanlyInDcmdump) {
    TurIOD meta, dataSet;
    FillMetaGroup(meta, "1.2.840.10008.1.2.1");
    FillCommonElements(dataSet);
    FillSequences(dataSet);
    // Sixteen bytes match the 4 by 4 image of 8 bits per pixel that FillCommonElements describes.
    const uint8_t pixels[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    dataSet.Insert(new LongLE<TurCVArray<uint8_t, TurLEV>>(0x7FE0, 0x0010, VR::OB, 16u, pixels));

    // The lengths the climb gave.
    const iDDE* referenced = dataSet.Find(0x00081140);
    EXPECT_EQ(referenced->GetVL(), kUndefinedLength);
    // The two UID elements take 34 + 16 = 50 bytes.
    EXPECT_EQ(referenced->GetSQValue()->GetAt(0)->GetVL(), 50u);
    EXPECT_EQ(referenced->GetSQValue()->GetAt(1)->GetVL(), kUndefinedLength);
    // The sum is the sequence header 12, the defined item 8 + 50, the undefined item 8 + 50 + 8
    // with its own delimiter, and the sequence delimiter 8.
    EXPECT_EQ(referenced->GetSize(), 12u + 58u + 66u + 8u);
    const iDDE* requested = dataSet.Find(0x00400275);
    // item: LO 12 + nested sequence (12 + item (8 + 10 + 10 + 16) + delimiter 8)
    EXPECT_EQ(requested->GetVL(), 8u + 12u + 64u);
    EXPECT_EQ(dataSet.GetSize(), static_cast<uint32_t>(Part10(meta, dataSet).size() - 132 - meta.GetSize()));

    NUV_REQUIRE_TOOL("dcmdump");  // the lengths above hold without it
    const DumpResult dump = Dcmdump(Part10(meta, dataSet));
    ExpectCleanDump(dump);
    // The numbers after # are explicit lengths: 84 is the item header 8 plus its content 76, which
    // is the LO element 12 plus the nested sequence 64. The table values 100 and 200 appear in hex
    // as 0064 and 00c8.
    ExpectLines(dump.output, {
        "(0008,0008) CS [ORIGINAL\\PRIMARY]",
        "(0008,1140) SQ (Sequence with undefined length #=2)",
        "(fffe,e000) na (Item with explicit length #=2) # 50,",
        "(fffe,e000) na (Item with undefined length #=2)",
        "(0040,0275) SQ (Sequence with explicit length #=1) # 84,",
        "(fffe,e000) na (Item with explicit length #=2) # 76,",
        "(0008,0104) LO [meaning]",
        "(0010,0010) PN [Doe^John]",
        "(0018,0013) FL 0.25",
        "(0018,6020) SL -5",
        "(0018,602c) FD 0.125",
        "(0018,9219) SS -3",
        "(0028,0009) AT (0028,0008)",
        "(0028,1201) OW 0000\\0064\\00c8",
        "(0040,a160) UT [a text value]",
        "(7fe0,0010) OB 00\\01\\02",
    });
}

TEST(IOD, EncapsulatedFramesReadCleanlyInDcmdump) {
    TurIOD meta, dataSet;
    FillMetaGroup(meta, "1.2.840.10008.1.2.4.70");
    FillCommonElements(dataSet);
    dataSet.Insert(Text(0x0028, 0x0008, VR::IS, "3"));
    auto* pixels = EncapsulatedPixelData();
    dataSet.Insert(pixels);
    const std::vector<uint8_t> frame(101, 0xFF);
    // The frames are added after the pixel data has joined the data set, through the pointer kept
    // from before. The buffer of 101 bytes covers the largest of the three sizes.
    for (uint32_t size : {100u, 101u, 50u}) pixels->GetValue().FFrames.AddFrame().AddFragment(size, frame.data(), true);

    EXPECT_EQ(pixels->GetVL(), kUndefinedLength);
    NUV_REQUIRE_TOOL("dcmdump");
    const DumpResult dump = Dcmdump(Part10(meta, dataSet));
    ExpectCleanDump(dump);
    // The four items are the offset table and three fragments. The table bytes are the little
    // endian entries 0, 0x6c = 108 and 0xda = 218, and the 101-byte frame shows as 102 because it
    // was padded.
    ExpectLines(dump.output, {
        "(7fe0,0010) OB (PixelSequence #=4) # u/l,",
        "(fffe,e000) pi 00\\00\\00\\00\\6c\\00\\00\\00\\da\\00\\00\\00",
        "# 100, 1 Item",
        "# 102, 1 Item",
        "# 50, 1 Item",
        "(fffe,e0dd) na (SequenceDelimitationItem)",
    });
}

}  // namespace
