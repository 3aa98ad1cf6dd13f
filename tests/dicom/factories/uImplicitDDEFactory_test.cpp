/*
 * Checks the element factory for implicit VR little endian in both directions: bytes become
 * element trees and are written back, and initial values become new elements. Implicit data
 * carries no VR, so many of the cases are about the type that a tag leads to, for known, private
 * and unknown tags. Two tables drive most of the work, one with bytes to read and one with values
 * to build from, and each row gets a fresh factory. The remaining tests cover sequences that grow
 * after creation and native pixel data taken over from big-endian words.
 */
#include "dicom/factories/uImplicitDDEFactory.h"

#include <gtest/gtest.h>

#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

// Takes ownership of the raw pointer that CreateDDE returns. Null stands for bytes that could not
// be read, and callers have to check for it.
std::unique_ptr<iDDE> Read(TurImplicitDDEFactory& factory, const std::vector<uint8_t>& bytes) {
    return std::unique_ptr<iDDE>(factory.CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

struct ReadCase {
    const char* what;
    const char* hex;
    // Each nesting level indents its line by two blanks. The delimiter that closes a sequence
    // stands at the sequence's own level, the one that closes an item at the level of the item.
    std::vector<std::string> tree;  // "(gggg,eeee) VR length" lines; empty: no element
    // Bytes the element takes up, which may be fewer than the row supplies. It is not looked at in
    // rows without an element.
    uint32_t size;
};

// Lengths must add up from the inside out. In the sequence of defined length the item holds 10 + 8
// = 18 bytes, the sequence 8 + 18 = 26, and the whole element 8 + 26 = 34. The row after it gives
// the same item a sequence of only 20 bytes, so the item overruns it and nothing is returned.
const ReadCase kReadCases[] = {
    {"one US", "28 00 10 00 02 00 00 00 00 02", {"(0028,0010) US 2"}, 10},
    {"two US", "28 00 10 00 04 00 00 00 00 02 01 00", {"(0028,0010) US 4"}, 12},
    {"US whose length is not whole values keeps its bytes", "28 00 10 00 03 00 00 00 01 02 03",
     {"(0028,0010) US 3"}, 11},
    {"odd-length DS", R"(18 00 50 00 05 00 00 00 "1.25" 20 28 00)", {"(0018,0050) DS 5"}, 13},
    {"US of undefined length", "28 00 10 00 ff ff ff ff", {"(0028,0010) US u/l"}, 8},
    {"private element keeps its bytes", "09 00 01 10 04 00 00 00 01 02 03 04", {"(0009,1001) UN 4"}, 12},
    {"private creator is text", R"(09 00 10 00 04 00 00 00 "ACME")", {"(0009,0010) LO 4"}, 12},
    {"public tag newer than the dictionary keeps its bytes", "22 22 10 00 02 00 00 00 01 02",
     {"(2222,0010) UN 2"}, 10},
    {"private element of undefined length is a sequence",
     "09 00 01 10 ff ff ff ff fe ff 00 e0 ff ff ff ff fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00",
     {"(0009,1001) SQ u/l", "  (fffe,e000) na u/l", "  (fffe,e00d) na 0", "(fffe,e0dd) na 0"}, 32},
    {"public tag newer than the dictionary of undefined length is a sequence",
     "22 22 10 00 ff ff ff ff fe ff 00 e0 ff ff ff ff fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00",
     {"(2222,0010) SQ u/l", "  (fffe,e000) na u/l", "  (fffe,e00d) na 0", "(fffe,e0dd) na 0"}, 32},
    {"sequence of defined length 0", "08 00 15 11 00 00 00 00", {"(0008,1115) SQ 0"}, 8},
    {"sequence of defined length holding a defined item",
     "08 00 15 11 1a 00 00 00 fe ff 00 e0 12 00 00 00 28 00 10 00 02 00 00 00 00 02 28 00 11 00 00 00 00 00",
     {"(0008,1115) SQ 26", "  (fffe,e000) na 18", "    (0028,0010) US 2", "    (0028,0011) US 0"}, 34},
    {"item longer than its sequence",
     "08 00 15 11 14 00 00 00 fe ff 00 e0 12 00 00 00 28 00 10 00 02 00 00 00 00 02 28 00 11 00 00 00 00 00",
     {}, 0},
    {"item holding an item",
     "08 00 15 11 ff ff ff ff fe ff 00 e0 08 00 00 00 fe ff 00 e0 00 00 00 00 fe ff dd e0 00 00 00 00",
     {}, 0},
    {"sequence delimiter at the top level", "fe ff dd e0 00 00 00 00", {}, 0},
    {"item at the top level", "fe ff 00 e0 0a 00 00 00 28 00 10 00 02 00 00 00 00 02",
     {"(fffe,e000) na 10", "  (0028,0010) US 2"}, 18},
    {"pixel data is OW", "e0 7f 10 00 08 00 00 00 01 02 03 04 05 06 07 08", {"(7fe0,0010) OW 8"}, 16},
    {"pixel data nested in an item",
     "88 00 00 02 ff ff ff ff fe ff 00 e0 ff ff ff ff e0 7f 10 00 02 00 00 00 01 02 "
     "fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00",
     {"(0088,0200) SQ u/l", "  (fffe,e000) na u/l", "    (7fe0,0010) OW 2", "  (fffe,e00d) na 0", "(fffe,e0dd) na 0"},
     42},
};

TEST(ImplicitDDEFactory, ReadsElementsAndWritesThemBackUnchanged) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = Hex(c.hex);
        TurImplicitDDEFactory factory;
        const std::unique_ptr<iDDE> element = Read(factory, bytes);
        if (c.tree.empty()) {
            EXPECT_EQ(element, nullptr);
            continue;
        }
        // A fatal check, because the lines below dereference the element; the remaining rows are
        // not run when it fails.
        ASSERT_NE(element, nullptr);
        std::vector<std::string> lines;
        TreeLines(*element, 0, true, lines);
        EXPECT_EQ(lines, c.tree);
        EXPECT_EQ(element->GetSize(), c.size);
        // Only the first `size` bytes are compared, since a row may carry bytes beyond its
        // element. The odd-length DS supplies 15 bytes but ends after 8 + 5 = 13, and its odd
        // length is written back without padding.
        EXPECT_EQ(Written(*element), std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.size));
    }
    TurImplicitDDEFactory factory;
    // The bytes 00 02 are read low byte first, giving 0x0200 = 512.
    EXPECT_EQ(Read(factory, Hex("28 00 10 00 02 00 00 00 00 02"))->GetUShort(), 512);
}

// Initial values for NewDDE as every factory takes them.
struct NewCase {
    const char* what;
    uint16_t group, element;
    TDDEValueList values;
    // An empty string means that NewDDE must refuse the values.
    const char* written;  // implicit VR bytes; empty: no element
    // An empty string leaves the text unchecked; it does not demand an empty text.
    const char* text;     // the value's text
};

// Kept at namespace scope so that the bytes live as long as the table whose rows refer to them.
const uint8_t kVersion[] = {0x00, 0x01};

// Values are fitted to the type of the tag. For US, 0x1FFFF keeps its low 16 bits, 0xFFFF, which
// reads as 65535. The joined person name has 15 characters and gets a blank to reach the even
// length 16. For a sequence, 0x101 has the low byte 1, which counts as true and gives an undefined
// length with a delimiter. Text for a US is refused, not parsed.
const std::vector<NewCase> kNewCases = {
    {"DA without values", 0x0008, 0x0012, {}, "08 00 12 00 00 00 00 00", ""},
    {"ST without values", 0x0088, 0x0906, {}, "88 00 06 09 00 00 00 00", ""},
    {"US keeps the low 16 bits", 0x0004, 0x1410, {0x1FFFF}, "04 00 10 14 02 00 00 00 ff ff", "65535"},
    {"OB from a byte run", 0x0002, 0x0001, {TDDEBytes{2, kVersion}}, "02 00 01 00 02 00 00 00 00 01", ""},
    {"null text is an empty component", 0x0008, 0x0008, {"A", nullptr, "B"},
     R"(08 00 08 00 04 00 00 00 "A\\B")", "A\\\\B"},
    {"person name joined by =", 0x0010, 0x0010, {"Doe^John", "Yamada"},
     R"(10 00 10 00 10 00 00 00 "Doe^John=Yamada" 20)", "Doe^John=Yamada"},
    {"FL and FD", 0x0018, 0x602C, {0.125}, "18 00 2c 60 08 00 00 00 00 00 00 00 00 00 c0 3f", "0.125"},
    {"SL", 0x0018, 0x6020, {-5}, "18 00 20 60 04 00 00 00 fb ff ff ff", "-5"},
    {"private data element is bytes", 0x0009, 0x1001, {TDDEBytes{2, kVersion}}, "09 00 01 10 02 00 00 00 00 01", ""},
    {"private creator is text", 0x0009, 0x0010, {"ACME"}, R"(09 00 10 00 04 00 00 00 "ACME")", "ACME"},
    {"item of undefined length", 0xFFFE, 0xE000, {true}, "fe ff 00 e0 ff ff ff ff fe ff 0d e0 00 00 00 00", ""},
    {"item without values", 0xFFFE, 0xE000, {}, "fe ff 00 e0 00 00 00 00", ""},
    {"sequence flag from a number's low byte", 0x0008, 0x1115, {0x101},
     "08 00 15 11 ff ff ff ff fe ff dd e0 00 00 00 00", ""},
    {"pixel data is OW", 0x7FE0, 0x0010, {TDDEBytes{2, kVersion}}, "e0 7f 10 00 02 00 00 00 00 01", ""},
    {"text for a number", 0x0028, 0x0010, {"512"}, "", ""},
    {"delimiter", 0xFFFE, 0xE0DD, {}, "", ""},
};

TEST(ImplicitDDEFactory, NewElementsFromInitialValues) {
    for (const NewCase& c : kNewCases) {
        SCOPED_TRACE(c.what);
        TurImplicitDDEFactory factory;
        ExpectWritten(factory.NewDDE(c.group, c.element, c.values), c.written);
        // Refused rows have no text either, so this condition also keeps the null result of NewDDE
        // from being dereferenced.
        if (std::string(c.text).size() > 0) {
            const std::unique_ptr<iDDE> element(factory.NewDDE(c.group, c.element, c.values));
            EXPECT_EQ(element->GetText(), c.text);
        }
    }
}

TEST(ImplicitDDEFactory, NewSequenceLengthFollowsItsItems) {
    TurImplicitDDEFactory factory;
    std::unique_ptr<iDDE> defined(factory.NewSequence(0x0008, 0x1115, false));
    EXPECT_EQ(defined->GetSize(), 8u);
    iDDE* item = factory.NewItem(false);
    // The item goes in while still empty and is filled afterwards through the same pointer, so the
    // sequence cannot settle its length at insertion.
    defined->GetSQValue()->Insert(item);
    item->GetItemValue()->Insert(factory.NewDDE(0x0028, 0x0010, {512}));
    // The item's header takes 8 bytes and the US element 8 + 2 = 10, which makes 18. The
    // sequence's own header is not part of its length.
    EXPECT_EQ(defined->GetVL(), 18u);

    std::unique_ptr<iDDE> undefined(factory.NewSequence(0x0008, 0x1115, true));
    // An empty sequence of undefined length already contains its delimiter: 8 bytes of header plus
    // 8 of delimiter.
    EXPECT_EQ(undefined->GetSize(), 16u);
    undefined->GetSQValue()->Insert(factory.NewItem(true));
    EXPECT_EQ(undefined->GetVL(), kUndefinedLength);
    // The new item lands in front of the delimiter, which has to stay last, as a reader would take
    // it for the end of the sequence.
    EXPECT_EQ(undefined->GetSQValue()->GetAt(0)->GetTag(), tags::Item);
    EXPECT_EQ(undefined->GetSQValue()->GetAt(1)->GetTag(), tags::SequenceDelimitationItem);
}

TEST(ImplicitDDEFactory, NativePixelDataCopiedFromBigEndianWordsIsByteReversed) {
    TurExplicitDDEFactory<TurBEV> big;
    const uint8_t words[] = {0x01, 0x02, 0x03, 0x04};
    const std::unique_ptr<iDDE> source(big.NewNativePixelData(VR::OW, 4, words));
    TurImplicitDDEFactory factory;
    const std::unique_ptr<iDDE> copy(factory.CopyNativePixelData(source.get()));
    // The swap is done within each 16-bit word, 01 02 to 02 01, and not across the whole run,
    // which would give 04 03 02 01.
    EXPECT_EQ(Written(*copy), Hex("e0 7f 10 00 04 00 00 00 02 01 04 03"));
}

}  // namespace
}  // namespace factories_test
