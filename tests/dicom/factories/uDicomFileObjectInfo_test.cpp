/*
 * Checks the flat listing of a DICOM file: FillInfo walks the meta group and then the data set,
 * and turns each element, item, delimiter and pixel-data fragment into one row of text. The row
 * list keeps a current row, and the getters for tag, VR, name, length and value read from that
 * row, so SetIndex or Locate comes before them. The tests build element trees in memory, list
 * them, and compare the rows as plain structs. AddReplyRow and ListingLines cover rows made from
 * single values and the listing as text.
 */
#include "dicom/factories/uDicomFileObjectInfo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dicom/objects/uIOD.h"
#include "tests/dicom/objects/ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using namespace objects_test;

// The members follow the order of the listing, with the name before the length, whereas AddRow
// takes the length before the name. All five are text, so swapped arguments would still compile.
struct Row {
    std::string tag, vr, name, length, value;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print rows in failure
// messages, so it has to stay in the namespace of Row.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.tag << " " << row.vr << " " << row.name << " " << row.length << " [" << row.value << "]";
}

// Reading moves the current row: afterwards the last row is current, or the index is unchanged
// when there are no rows. Tests that depend on the current row set it again after this call.
std::vector<Row> Rows(TurDicomFileObjectInfo& info) {
    std::vector<Row> rows;
    for (int32_t i = 0; i < info.GetCount(); ++i) {
        info.SetIndex(i);
        rows.push_back({info.GetTag(), info.GetVR(), info.GetName(), info.GetLength(), info.GetValue()});
    }
    return rows;
}

std::vector<Row> Listed(const TurDDESet<iDDE>& meta, const TurDDESet<iDDE>& dataSet) {
    TurDicomFileObjectInfo info;
    FillInfo(info, meta, dataSet);
    return Rows(info);
}

std::vector<Row> Listed(const TurDDESet<iDDE>& dataSet) { return Listed(TurIOD(), dataSet); }

iDDE* UShort(uint16_t group, uint16_t element, uint16_t value) {
    return Numbers<uint16_t>(group, element, VR::US, {value});
}

// An item holding two referenced-image UIDs; with undefinedLength it ends in its delimiter.
iDDE* ReferenceItem(bool undefinedLength, const std::string& instance) {
    // An undefined-length item already contains its delimiter when it is created, so the two
    // elements have to go in front of it.
    iDDE* item = Item(undefinedLength);
    AddBeforeDelimiter(item->GetItemValue(), Text(0x0008, 0x1150, VR::UI, "1.2.3"));
    AddBeforeDelimiter(item->GetItemValue(), Text(0x0008, 0x1155, VR::UI, instance));
    return item;
}

const Row kSequenceDelimiter{"(FFFE,E0DD)", "no", "Sequence Delimitation Item", "0", ""};

TEST(TurDicomFileObjectInfo, RowsCurrentRowAndLocate) {
    TurDicomFileObjectInfo info;
    EXPECT_EQ(info.GetCount(), 0);
    EXPECT_EQ(info.GetFlag(), 1);
    // The index starts at 0, which is no valid row while the list is empty, so the getter throws
    // rather than return an empty text.
    EXPECT_THROW(info.GetTag(), std::out_of_range);

    // The arguments come as tag, VR, length, name, value.
    EXPECT_EQ(info.AddRow("(0028,0103)", "US", "2", "Pixel Representation", "1"), 0);
    EXPECT_EQ(info.AddRow("(0028,0010)", "US", "2", "Rows", "512"), 1);
    EXPECT_EQ(info.AddRow("(0028,0103)", "US", "2", "Pixel Representation", "0"), 2);
    EXPECT_EQ(info.GetCount(), 3);
    EXPECT_EQ(Rows(info)[0], (Row{"(0028,0103)", "US", "Pixel Representation", "2", "1"}));

    info.SetIndex(1);
    info.SetIndex(-1);  // keeps the current row
    EXPECT_EQ(info.GetValue(), "512");
    info.AddRow("(0008,0060)", "CS", "2", "Modality", "CT");  // the current row survives a new row
    EXPECT_EQ(info.GetName(), "Rows");

    EXPECT_EQ(info.Locate("(0028,0103)"), 0);  // the first match wins
    EXPECT_EQ(info.GetValue(), "1");
    info.SetIndex(3);
    // The text has to match a stored tag completely: a missing digit, a missing parenthesis or an
    // empty text finds nothing. A miss leaves row 3 current, while a hit makes the found row
    // current.
    for (const char* miss : {"(0028,103)", "(0028,0103", "0028,0103", "(0008,006a)", "(0008,006A)", ""}) {
        EXPECT_EQ(info.Locate(miss), -1) << miss;
        EXPECT_EQ(info.GetTag(), "(0008,0060)") << miss;  // unchanged
    }
    info.AddRow("(0008,006A)", "", "0", "", "");
    EXPECT_EQ(info.Locate("(0008,006a)"), -1);  // case-sensitive
    EXPECT_EQ(info.Locate("(0008,006A)"), 4);

    // SetIndex takes an index outside the list without complaint, and the error comes only when a
    // getter is called. With five rows, 9 is past the end; -2 fails in the same way, unlike -1,
    // which is ignored.
    info.SetIndex(9);
    EXPECT_THROW(info.GetValue(), std::out_of_range);
    info.SetIndex(-2);
    EXPECT_THROW(info.GetName(), std::out_of_range);

    info.SetIndex(2);
    info.Clear();
    EXPECT_EQ(info.GetCount(), 0);
    info.AddRow("(0010,0020)", "LO", "2", "Patient ID", "42");
    EXPECT_EQ(info.GetTag(), "(0010,0020)");  // Clear made row 0 current
}

TEST(TurDicomFileObjectInfo, FillListsMetaGroupThenDataSetDepthFirst) {
    TurIOD meta;
    meta.Add(Numbers<uint32_t>(0x0002, 0x0000, VR::UL, {28}));
    meta.Add(Text(0x0002, 0x0010, VR::UI, "1.2.840.10008.1.2.1"));

    TurIOD dataSet;
    dataSet.Add(Text(0x0008, 0x0060, VR::CS, "CT"));
    iDDE* sequence = Sequence(0x0008, 0x1140, true);
    AddBeforeDelimiter(sequence->GetSQValue(), ReferenceItem(false, "1.2.4"));
    AddBeforeDelimiter(sequence->GetSQValue(), ReferenceItem(true, "1.2.5"));
    dataSet.Add(sequence);
    dataSet.Add(Texts(0x0018, 0x1160, VR::SH, {"AB", "CD"}));
    dataSet.Add(UShort(0x0028, 0x0010, 512));
    dataSet.Add(Numbers<uint16_t>(0x0028, 0x1052, VR::US, {}));  // empty value

    // Lengths are those of the encoded elements, with padding, while values are shown without it.
    // The UID of 19 characters has length 20, and "AB\CD" has 5 characters and length 6. The first
    // item holds two UI elements of 8 header bytes and 6 value bytes each, so its length is 2 * 14
    // = 28. Sequences and items have an empty value, and delimiters get a row only where the tree
    // contains them.
    const std::vector<Row> expected = {
        {"(0002,0000)", "UL", "Group Length", "4", "28"},
        {"(0002,0010)", "UI", "Transfer Syntax UID", "20", "1.2.840.10008.1.2.1"},
        {"(0008,0060)", "CS", "Modality", "2", "CT"},
        {"(0008,1140)", "SQ", "Referenced Image Sequence", "FFFFFFFFh", ""},
        {"(FFFE,E000)", "no", "Item", "28", ""},
        {"(0008,1150)", "UI", "Referenced SOP Class UID", "6", "1.2.3"},
        {"(0008,1155)", "UI", "Referenced SOP Instance UID", "6", "1.2.4"},
        {"(FFFE,E000)", "no", "Item", "FFFFFFFFh", ""},
        {"(0008,1150)", "UI", "Referenced SOP Class UID", "6", "1.2.3"},
        {"(0008,1155)", "UI", "Referenced SOP Instance UID", "6", "1.2.5"},
        {"(FFFE,E00D)", "no", "Item Delimitation Item", "0", ""},
        kSequenceDelimiter,
        {"(0018,1160)", "SH", "Filter Type", "6", "AB\\CD"},
        {"(0028,0010)", "US", "Rows", "2", "512"},
        {"(0028,1052)", "US", "Rescale Intercept", "0", ""},
    };
    TurDicomFileObjectInfo info;
    info.AddRow("(0000,0000)", "", "", "", "left over");
    // An index beyond the end must not disturb the filling.
    info.SetIndex(5);
    FillInfo(info, meta, dataSet);  // clears what was there
    EXPECT_EQ(Rows(info), expected);
    // Filling a second time replaces the rows, so the count stays at 15 and does not double.
    FillInfo(info, meta, dataSet);
    EXPECT_EQ(info.GetCount(), static_cast<int32_t>(expected.size()));

    // An empty data set lists the meta group alone; nothing at all for two empty sets.
    EXPECT_EQ(Listed(meta, TurIOD()), std::vector<Row>(expected.begin(), expected.begin() + 2));
    EXPECT_TRUE(Listed(TurIOD()).empty());
}

// Encapsulated pixel data with the given offset table and fragment lengths per frame.
LongLE<TurEPDValue>* Encapsulated(bool withTable, const std::vector<std::vector<uint32_t>>& frames) {
    auto* pixels = EncapsulatedPixelData();
    TurFrames& handle = pixels->GetValue().FFrames;
    const std::vector<uint8_t> bytes(4096, 0x5A);
    for (const auto& fragments : frames) {
        // AddFrame gives the offset table an entry for the new frame. A handle made directly for
        // frame 0 adds none, so the table item stays empty.
        TurFrame frame = withTable ? handle.AddFrame() : TurFrame(&handle, 0);
        for (uint32_t length : fragments) frame.AddFragment(length, bytes.data(), true);
    }
    return pixels;
}

Row PixelRow(const std::string& length = "FFFFFFFFh") { return {"(7FE0,0010)", "OB", "Pixel Data", length, ""}; }
Row ItemRow(const std::string& length, const std::string& value) { return {"(FFFE,E000)", "no", "Item", length, value}; }
// A fragment of odd length is padded to an even one and its row shows "NO" in capitals: 31 bytes
// are listed as 32.
Row PaddedRow(const std::string& length, const std::string& value) { return {"(FFFE,E000)", "NO", "Item", length, value}; }

TEST(TurDicomFileObjectInfo, EncapsulatedPixelDataListsTableFramesAndFragments) {
    struct Case {
        const char* what;
        bool withTable;
        std::vector<std::vector<uint32_t>> frames;
        std::vector<Row> rows;  // after the pixel-data row
    };
    // An offset counts from the first fragment item and includes the 8 header bytes of each item.
    // In the first case the second frame starts at 8 + 1016 = 1024. In the third case frame 0
    // takes 12 + 14 = 26 bytes and frame 1 takes 16 + 18 + 20 = 54, so frame 2 starts at 80. The
    // table holds 4 bytes a frame, hence 8 and 12. Only the first fragment of a frame names the
    // frame, and its offset if there is a table.
    const Case cases[] = {
        {"table 0 and 1024, one fragment a frame", true, {{1016}, {600}},
         {ItemRow("8", "Basic Offset Table with Item Value "), ItemRow("1016", "Fragment : 0 - Frame : 0 - Offset : 0"),
          ItemRow("600", "Fragment : 0 - Frame : 1 - Offset : 1024"), kSequenceDelimiter}},
        {"no table, three fragments", false, {{10, 20, 31}},
         {ItemRow("0", "Basic Offset Table is not presented"), ItemRow("10", "Fragment : 0 - Frame : 0"),
          ItemRow("20", "Fragment : 1"), PaddedRow("32", "Fragment : 2"), kSequenceDelimiter}},
        {"fragment numbers start again in each frame", true, {{4, 6}, {8, 10, 12}, {2}},
         {ItemRow("12", "Basic Offset Table with Item Value "), ItemRow("4", "Fragment : 0 - Frame : 0 - Offset : 0"),
          ItemRow("6", "Fragment : 1"), ItemRow("8", "Fragment : 0 - Frame : 1 - Offset : 26"),
          ItemRow("10", "Fragment : 1"), ItemRow("12", "Fragment : 2"),
          ItemRow("2", "Fragment : 0 - Frame : 2 - Offset : 80"), kSequenceDelimiter}},
        {"no table, no fragment", false, {}, {ItemRow("0", "Basic Offset Table is not presented"), kSequenceDelimiter}},
    };
    for (const auto& c : cases) {
        TurIOD dataSet;
        dataSet.Add(UShort(0x0028, 0x0010, 2));
        dataSet.Add(Encapsulated(c.withTable, c.frames));
        std::vector<Row> expected = {{"(0028,0010)", "US", "Rows", "2", "2"}, PixelRow()};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(Listed(dataSet), expected) << c.what;
    }
}

TEST(TurDicomFileObjectInfo, PixelDataKindIsTheValueClass) {
    // Native pixel data: one row.
    TurIOD native;
    native.Add(new LongLE<TurCVArray<uint8_t, TurLEV>>(0x7FE0, 0x0010, VR::OB, 4u, "\1\2\3\4"));
    ASSERT_EQ(Listed(native).size(), 1u);
    EXPECT_EQ(Listed(native)[0].length, "4");

    // Encapsulated pixel data whose length became defined is still listed item by item.
    TurIOD defined;
    auto* pixels = Encapsulated(false, {{6}});
    // The size is 8 for the empty table item, 8 + 6 for the fragment and 8 for the delimiter,
    // together 30. The items are still listed, so the length in the header does not decide how
    // pixel data is treated.
    pixels->GetHeader().SetVL(pixels->GetValueSize());
    defined.Add(pixels);
    EXPECT_EQ(Listed(defined), (std::vector<Row>{PixelRow("30"), ItemRow("0", "Basic Offset Table is not presented"),
                                                 ItemRow("6", "Fragment : 0 - Frame : 0"), kSequenceDelimiter}));

    // An empty item set, and item 0 without its delimiter: no row is listed twice.
    TurIOD empty;
    auto* bare = new LongLE<TurEPDValue>(0x7FE0, 0x0010, VR::OB);
    bare->GetHeader().SetVL(kUndefinedLength);
    empty.Add(bare);
    EXPECT_EQ(Listed(empty), std::vector<Row>{PixelRow()});
    // The first item is taken as the offset table even when it is the only one. No delimiter row
    // follows, because the set holds none.
    bare->GetValue().Add(new ItemFormLE<TurCVArray<uint32_t, TurLEV>>(0xFFFE, 0xE000, VR::Item));
    EXPECT_EQ(Listed(empty), (std::vector<Row>{PixelRow(), ItemRow("0", "Basic Offset Table is not presented")}));
}

TEST(TurDicomFileObjectInfo, PixelDataNestedInAnItemIsListed) {
    TurIOD dataSet;
    iDDE* icon = Sequence(0x0088, 0x0200, false);
    iDDE* item = Item(false);
    item->GetItemValue()->Add(UShort(0x0028, 0x0010, 1));
    item->GetItemValue()->Add(Encapsulated(true, {{2}}));
    icon->GetSQValue()->Add(item);
    dataSet.Add(icon);

    const std::vector<Row> rows = Listed(dataSet);
    // The rows are the sequence, its item, Rows, the pixel data, the offset table, one fragment
    // and a delimiter. Sequence and item have defined lengths and no delimiters, so the last row
    // belongs to the pixel data.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].tag, "(0088,0200)");
    EXPECT_EQ(rows[3], PixelRow());
    EXPECT_EQ(rows[5].value, "Fragment : 0 - Frame : 0 - Offset : 0");
    EXPECT_EQ(rows[6], kSequenceDelimiter);
}

TEST(TurDicomFileObjectInfo, ElementWhoseValueIsNotASetGetsItsRowOnly) {
    TurIOD dataSet;
    // Each of these elements has a tag or VR that suggests nested content, but a value of another
    // class. The listing must not descend into it, which leaves one row each.
    dataSet.Add(Text(0x0008, 0x1140, VR::SQ, "not a sequence"));
    dataSet.Add(new ItemFormLE<TurValueNull>(0xFFFE, 0xE000, VR::Item));
    dataSet.Add(Text(0x7FE0, 0x0010, VR::OB, "x"));
    EXPECT_EQ(Listed(dataSet).size(), 3u);
}

TEST(TurDicomFileObjectInfo, ReplyRowsTakeVRAndNameFromTheDictionary) {
    TurDicomFileObjectInfo info;
    EXPECT_EQ(AddReplyRow(info, 0x00280103, 2, "1"), 0);
    AddReplyRow(info, 0x00081140, kUndefinedLength, "");
    // The length is shown as it was passed and not measured from the value: this text has 16
    // characters, but the row says 8.
    AddReplyRow(info, 0x00280040, 8, "FRAME INTERLEAVE");  // retired: the bare dictionary name
    AddReplyRow(info, 0x00091001, 4, "abcd");             // not in the dictionary
    const std::vector<Row> rows = Rows(info);
    EXPECT_EQ(rows[0], (Row{"(0028,0103)", "US", "Pixel Representation", "2", "1"}));
    EXPECT_EQ(rows[1], (Row{"(0008,1140)", "SQ", "Referenced Image Sequence", "FFFFFFFFh", ""}));
    EXPECT_EQ(rows[2], (Row{"(0028,0040)", "UN", "Image Format", "8", "FRAME INTERLEAVE"}));
    EXPECT_EQ(rows[3], (Row{"(0009,1001)", "UN", "Private Data Element", "4", "abcd"}));
    EXPECT_EQ(info.Locate("(0028,0103)"), 0);
}

TEST(TurDicomFileObjectInfo, LinesAreTabSeparatedWithBytesUnchanged) {
    TurDicomFileObjectInfo info;
    EXPECT_EQ(ListingLines(info), "");
    info.AddRow("(0010,0010)", "PN", "10", "Patient\x92s Name", "M\xfcller^Hans");
    // A tab inside a value is not escaped. The value is the last column, so a reader of the line
    // has to split at the first four tabs only.
    info.AddRow("(0008,0060)", "CS", "2", "Modality", "a\tb");
    info.SetIndex(1);
    EXPECT_EQ(ListingLines(info),
              "(0010,0010)\tPN\tPatient\x92s Name\t10\tM\xfcller^Hans\n"
              "(0008,0060)\tCS\tModality\t2\ta\tb\n");
    EXPECT_EQ(info.GetTag(), "(0008,0060)");
}

}  // namespace
