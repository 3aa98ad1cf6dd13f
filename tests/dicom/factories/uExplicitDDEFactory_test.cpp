/*
 * Checks how explicit VR data elements are parsed from bytes and built from initial values, in
 * little and in big endian. The read table hands bytes to a factory through Read, then compares
 * the element's outline, its size and the bytes it writes back. The table of new elements starts
 * from values and compares the bytes written. Further tests look at typed values, at the factory
 * flags that stand while icon pixel data is read, and at lengths that change when elements go into
 * a parent made earlier. Where input is refused, the expected answer is a null element.
 */
#include "dicom/factories/uExplicitDDEFactory.h"

#include <gtest/gtest.h>

#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

using LittleEndian = TurExplicitDDEFactory<TurLEV>;
using BigEndian = TurExplicitDDEFactory<TurBEV>;

// The caller owns the element that CreateDDE returns. Input the factory refuses comes back as an
// empty pointer, so callers that expect an element must test for null before using it.
std::unique_ptr<iDDE> Read(iDDEFactory& factory, const std::vector<uint8_t>& bytes) {
    return std::unique_ptr<iDDE>(factory.CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

std::vector<std::string> Tree(const iDDE& element) {
    std::vector<std::string> lines;
    TreeLines(element, 0, true, lines);
    return lines;
}

// One element to parse and what must come of it. The tree has one line per element, indented by
// two blanks for each level, with the tag, the VR and the length ("u/l" for an undefined one).
struct ReadCase {
    const char* what;
    bool bigEndian;
    const char* hex;                 // the element, then perhaps bytes of the next one
    std::vector<std::string> tree;   // empty: no element
    // Bytes the element takes up, which can be fewer than hex holds: the LO of length 5 has 8
    // header bytes and 5 of value, so 13, and the two bytes after it stay unread. Rows that expect
    // no element leave it 0, and it is not checked there.
    uint32_t size;
    // For example, an item that declares 0x20 = 32 bytes but holds one US of 10 is kept with
    // length 10, so writing it back gives another length field than the input had.
    bool writtenAsRead = true;  // false where the header length follows the bytes actually read
};

// An item that overruns its sequence is judged by its elements. With a sequence of 40 bytes and an
// item of 36, the item's single LO ends at 8 + 36 = 44, past the sequence, and nothing is
// returned. With a sequence of 18 and an item claiming 32, the US ends at 8 + 10 = 18, exactly
// with the sequence, and the item is accepted. The UN of undefined length shows as SQ in the tree
// but must still be written back as the UN it was.
const ReadCase kReadCases[] = {
    {"person name", false, R"(10 00 10 00 "PN" 04 00 "Doe^")", {"(0010,0010) PN 4"}, 12},
    {"big-endian US", true, R"(00 28 00 10 "US" 00 02 02 00)", {"(0028,0010) US 2"}, 10},
    {"odd-length LO stops at its length", false, R"(08 00 70 00 "LO" 05 00 "ABCDE" 08 00)", {"(0008,0070) LO 5"}, 13},
    {"OB of undefined length outside pixel data", false, R"(42 00 11 00 "OB" 00 00 ff ff ff ff)",
     {"(0042,0011) OB u/l"}, 12},
    {"UN keeps its bytes unparsed", false, R"(11 00 10 10 "UN" 00 00 08 00 00 00 fe ff 00 e0 00 00 00 00)",
     {"(0011,1010) UN 8"}, 20},
    {"US whose length is not whole values keeps its bytes", false, R"(28 00 10 00 "US" 03 00 01 02 03)",
     {"(0028,0010) US 3"}, 11},
    {"VR newer than the library, long form", false, R"(08 00 19 01 "UC" 00 00 02 00 00 00 "ab")",
     {"(0008,0119) UC 2"}, 14},
    {"big-endian OD keeps its bytes", true, R"(00 70 00 0D "OD" 00 00 00 00 00 08 3f f0 00 00 00 00 00 00)",
     {"(0070,000d) OD 8"}, 20},
    {"pair of letters that is no VR", false, R"(10 00 10 00 01 02 04 00 "Doe^")", {}, 0},
    {"sequence delimiter outside a sequence", false, "fe ff dd e0 00 00 00 00", {}, 0},
    {"undefined sequence of two undefined items", false,
     R"(08 00 15 11 "SQ" 00 00 ff ff ff ff
        fe ff 00 e0 ff ff ff ff 28 00 10 00 "US" 02 00 00 02 fe ff 0d e0 00 00 00 00
        fe ff 00 e0 ff ff ff ff 28 00 11 00 "US" 02 00 00 01 fe ff 0d e0 00 00 00 00
        fe ff dd e0 00 00 00 00)",
     {"(0008,1115) SQ u/l", "  (fffe,e000) na u/l", "    (0028,0010) US 2", "  (fffe,e00d) na 0",
      "  (fffe,e000) na u/l", "    (0028,0011) US 2", "  (fffe,e00d) na 0", "(fffe,e0dd) na 0"},
     72},
    {"sequence of defined length 0", false, R"(08 00 15 11 "SQ" 00 00 00 00 00 00)", {"(0008,1115) SQ 0"}, 12},
    {"item longer than its sequence", false,
     R"(08 00 15 11 "SQ" 00 00 28 00 00 00 fe ff 00 e0 24 00 00 00 )"
     R"(08 00 70 00 "LO" 1c 00 "0123456789012345678901234567")",
     {}, 0},
    // A writer took elements out of the last item without mending its length.
    {"item longer than its sequence whose elements end with it", false,
     R"(08 00 15 11 "SQ" 00 00 12 00 00 00 fe ff 00 e0 20 00 00 00 28 00 10 00 "US" 02 00 00 02)",
     {"(0008,1115) SQ 18", "  (fffe,e000) na 10", "    (0028,0010) US 2"}, 30, false},
    {"item longer than the bytes of an undefined sequence", false,
     R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff 00 e0 20 00 00 00 28 00 10 00 "US" 02 00 00 02
        fe ff dd e0 00 00 00 00)",
     {}, 0},
    {"defined item ending at an item delimiter", false,
     R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff 00 e0 40 00 00 00
        28 00 10 00 "US" 02 00 00 02 fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00)",
     {"(0008,1115) SQ u/l", "  (fffe,e000) na 18", "    (0028,0010) US 2", "  (fffe,e00d) na 0", "(fffe,e0dd) na 0"},
     46, false},
    {"item holding an item", false,
     R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff 00 e0 ff ff ff ff fe ff 00 e0 00 00 00 00
        fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00)",
     {}, 0},
    {"item holding an element of no VR", false,
     R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff 00 e0 ff ff ff ff 28 00 10 00 01 02 02 00 00 02
        fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00)",
     {}, 0},
    {"delimiter with a length is read as 8 bytes", false,
     R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff 00 e0 ff ff ff ff fe ff 0d e0 04 00 00 00
        fe ff dd e0 00 00 00 00)",
     {"(0008,1115) SQ u/l", "  (fffe,e000) na u/l", "  (fffe,e00d) na 4", "(fffe,e0dd) na 0"}, 36},
    {"UN of undefined length holds implicit VR items", false,
     R"(09 00 10 10 "UN" 00 00 ff ff ff ff fe ff 00 e0 ff ff ff ff 10 00 10 00 04 00 00 00 "Doe^"
        fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00)",
     {"(0009,1010) SQ u/l", "  (fffe,e000) na u/l", "    (0010,0010) PN 4", "  (fffe,e00d) na 0", "(fffe,e0dd) na 0"},
     48},
    {"native OB pixel data", false, R"(e0 7f 10 00 "OB" 00 00 04 00 00 00 01 02 03 04)", {"(7fe0,0010) OB 4"}, 16},
    {"big-endian OW pixel data", true, R"(7f e0 00 10 "OW" 00 00 00 00 00 04 01 02 03 04)", {"(7fe0,0010) OW 4"}, 16},
    {"pixel data of another VR is read by its VR", false, R"(e0 7f 10 00 "OF" 00 00 04 00 00 00 01 02 03 04)",
     {"(7fe0,0010) OF 4"}, 16},
};

TEST(ExplicitDDEFactory, ReadsElementsAndWritesThemBackUnchanged) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = Hex(c.hex);
        LittleEndian little;
        BigEndian big;
        // The cast gives both branches the base type. Two unrelated factory types would have no
        // common type for the conditional, and this way neither factory is copied.
        const std::unique_ptr<iDDE> element = Read(c.bigEndian ? static_cast<iDDEFactory&>(big) : little, bytes);
        if (c.tree.empty()) {
            EXPECT_EQ(element, nullptr);
            continue;
        }
        // Fatal, since the checks below dereference the element. A failure here ends the whole
        // test, so the later rows are not run.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(Tree(*element), c.tree);
        EXPECT_EQ(element->GetSize(), c.size);
        if (c.writtenAsRead) {
            // Compared over the first c.size bytes, as the input may go on with bytes of a next
            // element.
            EXPECT_EQ(Written(*element), std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.size));
        }
    }
}

// The same two bytes 02 00 are 512 in big endian and would be 2 in little endian. The OW words
// follow the factory too: word 1 is the bytes 03 04, read as 0x0304.
TEST(ExplicitDDEFactory, ValuesComeInTheFactorysByteOrder) {
    LittleEndian little;
    BigEndian big;
    EXPECT_EQ(Read(big, Hex(R"(00 28 00 10 "US" 00 02 02 00)"))->GetUShort(), 512);
    EXPECT_EQ(Read(little, Hex(R"(28 00 10 00 "US" 04 00 00 02 01 00)"))->GetCount(), 2u);
    EXPECT_EQ(Read(little, Hex(R"(10 00 10 00 "PN" 04 00 "Doe^")"))->GetText(), "Doe^");
    const auto words = Read(big, Hex(R"(7f e0 00 10 "OW" 00 00 00 00 00 04 01 02 03 04)"));
    // Starts at 0, so a call that leaves the word untouched fails the check below.
    uint16_t word = 0;
    words->GetUShortAt(word, 1);
    EXPECT_EQ(word, 0x0304);
}

// Records the flags while pixel data is read.
class FlagProbe : public LittleEndian {
public:
    iDDE* ReadPixelData(const uint8_t* raw, uint32_t remaining) override {
        // The flags are copied before the base class does the reading, because they are down again
        // by the time CreateDDE has returned.
        nested = FNestedPixelData;
        icon = FIconImageSequence;
        return LittleEndian::ReadPixelData(raw, remaining);
    }
    bool nested = false, icon = false;
};

TEST(ExplicitDDEFactory, FlagsStandOnlyWhileIconPixelDataIsRead) {
    const std::string icon = R"(88 00 00 02 "SQ" 00 00 ff ff ff ff fe ff 00 e0 ff ff ff ff
        e0 7f 10 00 "OB" 00 00 02 00 00 00 01 02 fe ff 0d e0 00 00 00 00 )";
    // The second round leaves out the sequence delimiter, so the read fails after the pixel data
    // was met. The flags must be cleared on that path as well, or the next element read by the
    // same factory would pass for icon data.
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "without its sequence delimiter");
        FlagProbe factory;
        const auto element = Read(factory, Hex(icon + (complete ? "fe ff dd e0 00 00 00 00" : "")));
        EXPECT_EQ(element != nullptr, complete);
        EXPECT_TRUE(factory.nested);
        EXPECT_TRUE(factory.icon);
        EXPECT_FALSE(factory.FNestedPixelData);
        EXPECT_FALSE(factory.FIconImageSequence);
    }
    FlagProbe factory;
    // Pixel data at the top level, outside any sequence, must not count as nested.
    Read(factory, Hex(R"(e0 7f 10 00 "OB" 00 00 02 00 00 00 01 02)"));
    EXPECT_FALSE(factory.nested);
}

struct NewCase {
    const char* what;
    bool bigEndian;
    uint16_t group, element;
    // The kind of value decides what is built: numbers, a text, or a byte count with a pointer.
    // For items and sequences a single true asks for undefined length, which also brings the
    // delimiter, and no value means defined length 0.
    TDDEValueList values;
    const char* written;  // empty: no element
};

// Shared by several rows, which take the first two or all three bytes. Three bytes show the
// padding: the value is written as 00 01 02 00 with length 4.
const uint8_t kVersion[] = {0x00, 0x01, 0x02};

// Numbers are written in the factory's byte order, raw bytes as they are given: 512 becomes 02 00
// in big endian, while the pixel bytes 00 01 stay 00 01. Delimiters cannot be made on their own,
// nor can a text VR be made from a number.
const std::vector<NewCase> kNewCases = {
    {"OB from two bytes", false, 0x0002, 0x0001, {TDDEBytes{2, kVersion}},
     R"(02 00 01 00 "OB" 00 00 02 00 00 00 00 01)"},
    {"OB from three bytes is padded", false, 0x0002, 0x0001, {TDDEBytes{3, kVersion}},
     R"(02 00 01 00 "OB" 00 00 04 00 00 00 00 01 02 00)"},
    {"big-endian US", true, 0x0028, 0x0010, {512}, R"(00 28 00 10 "US" 00 02 02 00)"},
    {"big-endian UL values", true, 0x0028, 0x0000, {1, 2}, R"(00 28 00 00 "UL" 00 08 00 00 00 01 00 00 00 02)"},
    {"ST without values", false, 0x0088, 0x0906, {}, R"(88 00 06 09 "ST" 00 00)"},
    {"UT from a text, padded with a blank", false, 0x0040, 0xA160, {"abc"},
     R"(40 00 60 a1 "UT" 00 00 04 00 00 00 "abc" 20)"},
    {"empty pixel data", false, 0x7FE0, 0x0010, {}, R"(e0 7f 10 00 "OW" 00 00 00 00 00 00)"},
    {"big-endian pixel data keeps its bytes", true, 0x7FE0, 0x0010, {TDDEBytes{2, kVersion}},
     R"(7f e0 00 10 "OW" 00 00 00 00 00 02 00 01)"},
    {"item of undefined length", false, 0xFFFE, 0xE000, {true},
     "fe ff 00 e0 ff ff ff ff fe ff 0d e0 00 00 00 00"},
    {"item of defined length", false, 0xFFFE, 0xE000, {}, "fe ff 00 e0 00 00 00 00"},
    {"sequence of undefined length", false, 0x0008, 0x1115, {true},
     R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff dd e0 00 00 00 00)"},
    {"sequence of defined length", true, 0x0008, 0x1115, {}, R"(00 08 11 15 "SQ" 00 00 00 00 00 00)"},
    {"item delimiter", false, 0xFFFE, 0xE00D, {}, ""},
    {"sequence delimiter", false, 0xFFFE, 0xE0DD, {}, ""},
    {"number for a text VR", false, 0x0010, 0x0010, {5}, ""},
};

TEST(ExplicitDDEFactory, NewElementsFromInitialValues) {
    for (const NewCase& c : kNewCases) {
        SCOPED_TRACE(c.what);
        LittleEndian little;
        BigEndian big;
        iDDEFactory& factory = c.bigEndian ? static_cast<iDDEFactory&>(big) : little;
        ExpectWritten(factory.NewDDE(c.group, c.element, c.values), c.written);
    }
}

TEST(ExplicitDDEFactory, LaterInsertionsGoBeforeTheDelimiterAndLengthsFollow) {
    BigEndian factory;
    std::unique_ptr<iDDE> sequence(factory.NewSequence(0x0008, 0x1115, false));
    iDDE* item = factory.NewItem(true);
    // The item goes into the sequence while still empty, so the insertion below has to reach the
    // sequence's length through the item.
    sequence->GetSQValue()->Insert(item);
    item->GetItemValue()->Insert(factory.NewDDE(0x0028, 0x0010, {512}));
    // Item header 8, US element 10 and item delimiter 8 make 26, the 0x1a in the bytes below. The
    // item itself keeps its undefined length however much it holds.
    EXPECT_EQ(sequence->GetVL(), 8u + 10u + 8u);
    EXPECT_EQ(item->GetVL(), kUndefinedLength);
    EXPECT_EQ(Written(*sequence),
              Hex(R"(00 08 11 15 "SQ" 00 00 00 00 00 1a ff fe e0 00 ff ff ff ff 00 28 00 10 "US" 00 02 02 00
                     ff fe e0 0d 00 00 00 00)"));
}

TEST(ExplicitDDEFactory, NativePixelDataOnlyOfOBOrOW) {
    LittleEndian factory;
    // Refused here, although an OF element with the pixel data tag can be read from bytes, as the
    // read table shows.
    ExpectWritten(factory.NewNativePixelData(VR::OF, 0, nullptr), "");
    ExpectWritten(factory.NewNativePixelData(VR::OB, 3, kVersion), R"(e0 7f 10 00 "OB" 00 00 04 00 00 00 00 01 02 00)");
}

}  // namespace
}  // namespace factories_test
