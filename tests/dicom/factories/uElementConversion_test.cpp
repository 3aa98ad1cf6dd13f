// ConvertDDE of the three encodings: values and byte order, header forms,
// padding, the lengths and delimiters of converted items and sequences,
// what is left out, and what cannot be converted.
#include <gtest/gtest.h>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

using Little = TurExplicitDDEFactory<TurLEV>;
using Big = TurExplicitDDEFactory<TurBEV>;
using Implicit = TurImplicitDDEFactory;

// Reads one element from hex text, in which quoted parts stand for their characters. The size
// check makes sure that the element accounts for all the bytes, so a wrong length in a test's own
// input shows up here and not as a puzzling conversion result. On failure the result is null, and
// callers have to check it before use.
std::unique_ptr<iDDE> Read(iDDEFactory& factory, const std::string& hex) {
    const std::vector<uint8_t> bytes = Hex(hex);
    std::unique_ptr<iDDE> element(factory.CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_NE(element, nullptr) << "cannot read " << hex;
    if (element != nullptr) {
        EXPECT_EQ(element->GetSize(), bytes.size()) << hex;
    }
    return element;
}

// Covers single elements without nested content. The factories are declared before the table
// because its rows hold references to them.
TEST(ElementConversion, ValuesComeOverInTheTargetsByteOrderAndHeaderForm) {
    Little little;
    Big big;
    Implicit implicit;
    struct Case {
        const char* what;
        iDDEFactory& from;
        std::string source;
        iDDEFactory& to;
        std::string expected;  // empty: no element
    };
    // Explicit VR has two header forms: the short one has 8 bytes with a 16-bit length, the long
    // one 12 bytes with two reserved bytes and a 32-bit length. Implicit VR has 8 bytes, a 32-bit
    // length and no VR, so a conversion from it has to find the VR by the tag, such as LO for
    // (0008,0070). Values are swapped by the width of their VR: the FD value 3f f8 and six zeros
    // is reversed over 8 bytes, OW over 2, and OB not at all.
    const Case cases[] = {
        {"US big to little", big, R"(00 28 00 10 "US" 00 06 00 01 00 02 00 03)", little,
         R"(28 00 10 00 "US" 06 00 01 00 02 00 03 00)"},
        {"US big to big", big, R"(00 28 00 10 "US" 00 06 00 01 00 02 00 03)", big,
         R"(00 28 00 10 "US" 00 06 00 01 00 02 00 03)"},
        {"US without values", little, R"(28 00 10 00 "US" 00 00)", big, R"(00 28 00 10 "US" 00 00)"},
        {"FD big to implicit", big, R"(00 18 90 87 "FD" 00 08 3f f8 00 00 00 00 00 00)", implicit,
         "18 00 87 90 08 00 00 00 00 00 00 00 00 00 f8 3f"},
        {"SL little to big", little, R"(18 00 20 60 "SL" 04 00 fe ff ff ff)", big, R"(00 18 60 20 "SL" 00 04 ff ff ff fe)"},
        {"OW big to little: words swapped, long form", big, R"(00 28 12 01 "OW" 00 00 00 00 00 04 01 02 03 04)", little,
         R"(28 00 01 12 "OW" 00 00 04 00 00 00 02 01 04 03)"},
        {"OB keeps its bytes", big, R"(00 02 00 01 "OB" 00 00 00 00 00 04 01 02 03 04)", little,
         R"(02 00 01 00 "OB" 00 00 04 00 00 00 01 02 03 04)"},
        {"OF big to implicit", big, R"(00 70 02 0b "OF" 00 00 00 00 00 04 01 02 03 04)", implicit,
         "70 00 0b 02 04 00 00 00 04 03 02 01"},
        {"AT big to little: each word reversed", big, R"(00 28 00 09 "AT" 00 04 00 20 00 13)", little,
         R"(28 00 09 00 "AT" 04 00 20 00 13 00)"},
        {"odd LO padded with a blank", implicit, R"(08 00 70 00 05 00 00 00 "ABCDE")", little,
         R"(08 00 70 00 "LO" 06 00 "ABCDE" 20)"},
        {"odd UI padded with a zero", implicit, R"(08 00 16 00 05 00 00 00 "1.2.3")", big,
         R"(00 08 00 16 "UI" 00 06 "1.2.3" 00)"},
        {"UT long form", little, R"(08 00 19 01 "UT" 00 00 02 00 00 00 "ab")", big,
         R"(00 08 01 19 "UT" 00 00 00 00 00 02 "ab")"},
        {"UN of an odd group as bytes", little, R"(09 00 01 10 "UN" 00 00 02 00 00 00 01 02)", implicit,
         "09 00 01 10 02 00 00 00 01 02"},
        {"UN of an even group as bytes at the top level", little, R"(08 00 99 99 "UN" 00 00 02 00 00 00 01 02)", big,
         R"(00 08 99 99 "UN" 00 00 00 00 00 02 01 02)"},
        {"a VR without a class here", little, R"(08 00 99 99 "OL" 00 00 04 00 00 00 01 02 03 04)", big, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<iDDE> source = Read(c.from, c.source);
        ASSERT_NE(source, nullptr);
        ExpectWritten(c.to.ConvertDDE(source.get()), c.expected);
        // CopyDDE is the same conversion.
        ExpectWritten(c.to.CopyDDE(source.get()), c.expected);
        // The source is only read.
        EXPECT_EQ(Written(*source), Hex(c.source));
    }
}

TEST(ElementConversion, AValueTooLongForTheShortFormIsNotConverted) {
    Implicit implicit;
    Little little;
    // 40000 US values: 80000 bytes, which a 16-bit length cannot state.
    std::vector<uint8_t> bytes = Hex("28 00 10 00 80 38 01 00");
    // Only the bytes after the 8 of the header are filled with 1. The header states 0x00013880,
    // which is 80000, in little-endian order.
    bytes.resize(8 + 80000, 0x01);
    const std::unique_ptr<iDDE> source(implicit.CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_NE(source, nullptr);
    // The largest 16-bit length is 65535, and US has no long form in explicit VR, so there is no
    // element rather than a shortened one. The implicit encoding below has a 32-bit length and
    // keeps all the values.
    EXPECT_EQ(std::unique_ptr<iDDE>(little.ConvertDDE(source.get())), nullptr);
    const std::unique_ptr<iDDE> same(implicit.ConvertDDE(source.get()));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Written(*same), bytes);
}

// An undefined-length sequence of two undefined-length items, in implicit VR.
const char* kUndefinedSequence =
    "08 00 15 11 ff ff ff ff"
    " fe ff 00 e0 ff ff ff ff 08 00 50 11 04 00 00 00 \"1.2\" 00 fe ff 0d e0 00 00 00 00"
    " fe ff 00 e0 ff ff ff ff 08 00 50 11 04 00 00 00 \"1.4\" 00 fe ff 0d e0 00 00 00 00"
    " fe ff dd e0 00 00 00 00";

TEST(ElementConversion, ExplicitSequencesAndItemsComeOutWithDefinedLengths) {
    Implicit implicit;
    Little little;
    Big big;
    const std::unique_ptr<iDDE> source = Read(implicit, kUndefinedSequence);
    ASSERT_NE(source, nullptr);
    // The delimiters are dropped and the lengths are computed anew. An item holds one UI element
    // of 8 + 4 = 12 bytes (0c); with its own header it takes 20, and two of them give 40 (28 in
    // hex).
    ExpectWritten(little.ConvertDDE(source.get()),
                  R"(08 00 15 11 "SQ" 00 00 28 00 00 00)"
                  R"( fe ff 00 e0 0c 00 00 00 08 00 50 11 "UI" 04 00 "1.2" 00)"
                  R"( fe ff 00 e0 0c 00 00 00 08 00 50 11 "UI" 04 00 "1.4" 00)");
    ExpectWritten(big.ConvertDDE(source.get()),
                  R"(00 08 11 15 "SQ" 00 00 00 00 00 28)"
                  R"( ff fe e0 00 00 00 00 0c 00 08 11 50 "UI" 00 04 "1.2" 00)"
                  R"( ff fe e0 00 00 00 00 0c 00 08 11 50 "UI" 00 04 "1.4" 00)");
    // The implicit encoding keeps public sequences as their content makes them: defined.
    ExpectWritten(implicit.ConvertDDE(source.get()),
                  "08 00 15 11 28 00 00 00"
                  " fe ff 00 e0 0c 00 00 00 08 00 50 11 04 00 00 00 \"1.2\" 00"
                  " fe ff 00 e0 0c 00 00 00 08 00 50 11 04 00 00 00 \"1.4\" 00");
}

// A private sequence of defined length with one item, in explicit VR little endian.
const char* kPrivateSequence = R"(09 00 10 10 "SQ" 00 00 14 00 00 00 fe ff 00 e0 0c 00 00 00 09 00 11 10 "LO" 04 00 "ABCD")";
// The same sequence after conversion to implicit VR: it gets an undefined length and a delimiter.
// Its item keeps the defined length 0c, because it holds no private sequence itself.
const char* kPrivateSequenceImplicit =
    R"(09 00 10 10 ff ff ff ff fe ff 00 e0 0c 00 00 00 09 00 11 10 04 00 00 00 "ABCD" fe ff dd e0 00 00 00 00)";

// A private sequence gets an undefined length in implicit VR, and so does each item and sequence
// around it, public ones included. Without a private sequence inside, the same conversion gives
// defined lengths, as the test before shows.
TEST(ElementConversion, ImplicitPrivateSequencesGetUndefinedLengthsOutward) {
    Little little;
    Implicit implicit;
    const std::unique_ptr<iDDE> sequence = Read(little, kPrivateSequence);
    ASSERT_NE(sequence, nullptr);
    ExpectWritten(implicit.ConvertDDE(sequence.get()), kPrivateSequenceImplicit);

    // An undefined-length item holding it, then its delimiter, inside a sequence.
    const std::unique_ptr<iDDE> outer = Read(
        little, std::string(R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff 00 e0 ff ff ff ff )") + kPrivateSequence +
                    " fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00");
    ASSERT_NE(outer, nullptr);
    // The source already has an item delimiter and a sequence delimiter here, and the result has
    // to contain each of them once.
    ExpectWritten(implicit.ConvertDDE(outer.get()),
                  std::string("08 00 15 11 ff ff ff ff fe ff 00 e0 ff ff ff ff ") + kPrivateSequenceImplicit +
                      " fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00");
    // The same item with a defined length gets its delimiter made new.
    const std::unique_ptr<iDDE> defined =
        Read(little, std::string("fe ff 00 e0 20 00 00 00 ") + kPrivateSequence);
    ASSERT_NE(defined, nullptr);
    // The source item states 0x20 = 32 bytes, which are the 12 header bytes of the private
    // sequence and its 20 bytes of content. It has no delimiter, so one is added when the length
    // becomes undefined.
    ExpectWritten(implicit.ConvertDDE(defined.get()),
                  std::string("fe ff 00 e0 ff ff ff ff ") + kPrivateSequenceImplicit + " fe ff 0d e0 00 00 00 00");
    // A private sequence of defined length that ends in its delimiter and holds
    // such an item: one sequence delimiter, not its own and the source's.
    const std::unique_ptr<iDDE> privateOuter =
        Read(little, std::string(R"(09 00 20 10 "SQ" 00 00 38 00 00 00 fe ff 00 e0 ff ff ff ff )") + kPrivateSequence +
                         " fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00");
    ASSERT_NE(privateOuter, nullptr);
    // The source length 0x38 = 56 counts the item header (8), the private sequence (32), the item
    // delimiter (8) and the sequence delimiter (8). Copying that last delimiter and also adding a
    // new one would end the sequence twice.
    ExpectWritten(implicit.ConvertDDE(privateOuter.get()),
                  std::string("09 00 20 10 ff ff ff ff fe ff 00 e0 ff ff ff ff ") + kPrivateSequenceImplicit +
                      " fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00");
}

// Inside an item some elements are dropped on purpose and the conversion still succeeds. This
// differs from an element that cannot be converted, which makes the whole conversion fail.
TEST(ElementConversion, ItemsLeaveOutGroupLengthsButKeepUnknownPublicElements) {
    Little little;
    Big big;
    auto item = std::unique_ptr<iDDE>(little.NewItem(false));
    TurDDESet<iDDE>& set = *item->GetItemValue();
    set.Insert(little.NewDDE(0x0008, 0x0000, {12}));
    set.Insert(little.NewDDE(0x0002, 0x0000, {4}));
    set.Insert(little.NewDDE(0x0008, 0x0016, {"1.2"}));
    // Read returns an owning pointer, and release() gives it up because Insert takes a raw one.
    set.Insert(Read(little, R"(08 00 99 99 "UN" 00 00 02 00 00 00 01 02)").release());
    set.Insert(Read(little, R"(09 00 01 10 "UN" 00 00 02 00 00 00 01 02)").release());
    set.Insert(little.NewItem(false));  // an item directly in an item is left out
    // The group length (0008,0000) is gone, but (0002,0000) stays. The item length 0x34 = 52 is
    // the sum of UL with 12 bytes, UI with 12 and two UN elements of 12 + 2 = 14 each.
    ExpectWritten(big.ConvertDDE(item.get()),
                  R"(ff fe e0 00 00 00 00 34 00 02 00 00 "UL" 00 04 00 00 00 04)"
                  R"( 00 08 00 16 "UI" 00 04 "1.2" 00 00 08 99 99 "UN" 00 00 00 00 00 02 01 02)"
                  R"( 00 09 10 01 "UN" 00 00 00 00 00 02 01 02)");
}

TEST(ElementConversion, ASequenceKeepsOnlyItsItems) {
    Little little;
    const std::unique_ptr<iDDE> sequence(little.NewSequence(0x0008, 0x1115, false));
    sequence->GetSQValue()->Insert(little.NewDDE(0x0028, 0x0010, {512}));
    sequence->GetSQValue()->Insert(little.NewItem(false));
    // The US element placed directly in the sequence is dropped without an error. What remains is
    // an empty item, whose header alone gives the sequence length 8.
    ExpectWritten(little.ConvertDDE(sequence.get()), R"(08 00 15 11 "SQ" 00 00 08 00 00 00 fe ff 00 e0 00 00 00 00)");
}

TEST(ElementConversion, WhatCannotBeConvertedWholeGivesNoElement) {
    Little little;
    Implicit implicit;
    // A delimiter at the top level.
    const std::unique_ptr<iDDE> delimiter(implicit.NewDelimiter(0xFFFE, 0xE00D));
    EXPECT_EQ(std::unique_ptr<iDDE>(little.ConvertDDE(delimiter.get())), nullptr);
    // A sequence whose item holds an element that cannot be converted fails
    // as a whole rather than lose it.
    const std::unique_ptr<iDDE> sequence = Read(
        little, R"(08 00 15 11 "SQ" 00 00 18 00 00 00 fe ff 00 e0 10 00 00 00 08 00 99 99 "OL" 00 00 04 00 00 00 01 02 03 04)");
    ASSERT_NE(sequence, nullptr);
    // The item converts its OL element to nothing, and that failure has to travel up through the
    // item to the sequence. A caller can therefore rely on a result that is not null having lost
    // no such element.
    EXPECT_EQ(std::unique_ptr<iDDE>(implicit.ConvertDDE(sequence.get())), nullptr);
}

TEST(ElementConversion, UNOfUndefinedLengthBecomesASequence) {
    Little little;
    Big big;
    // The content of a UN element of undefined length is in implicit VR little endian even within
    // an explicit data set, so the inner element has a 32-bit length and no VR.
    const std::unique_ptr<iDDE> source =
        Read(little, R"(09 00 10 10 "UN" 00 00 ff ff ff ff fe ff 00 e0 0c 00 00 00 08 00 50 11 04 00 00 00 "1.2" 00)"
                     " fe ff dd e0 00 00 00 00");
    ASSERT_NE(source, nullptr);
    // The result is an ordinary SQ: the VR of the inner element is now written out as UI, and the
    // length is defined, 8 + 12 = 20 (14 in hex).
    ExpectWritten(big.ConvertDDE(source.get()),
                  R"(00 09 10 10 "SQ" 00 00 00 00 00 14 ff fe e0 00 00 00 00 0c 00 08 11 50 "UI" 00 04 "1.2" 00)");
}

// Records the icon flag whenever an element is converted.
class IconFlagSpy : public Little {
public:
    // Nested elements are converted through this same virtual method, so the override sees them as
    // well. The flag is recorded before the base class runs and shows the state on entry to each
    // call.
    iDDE* ConvertDDE(iDDE* source) override {
        seen.push_back(FIconImageSequence);
        return Little::ConvertDDE(source);
    }
    std::vector<bool> seen;
};

TEST(ElementConversion, IconFlagIsSetWhileTheIconSequenceIsConverted) {
    Little little;
    const std::unique_ptr<iDDE> icon =
        Read(little, R"(88 00 00 02 "SQ" 00 00 12 00 00 00 fe ff 00 e0 0a 00 00 00 28 00 10 00 "US" 02 00 40 00)");
    ASSERT_NE(icon, nullptr);
    IconFlagSpy spy;
    // The flag is set by hand before the call, so the first entry in seen is this value. The
    // second one shows that it still holds while the content is converted.
    spy.FIconImageSequence = true;
    const std::unique_ptr<iDDE> converted(spy.ConvertDDE(icon.get()));
    ASSERT_NE(converted, nullptr);
    // There are two entries and not three, because the item between the sequence and its element
    // does not pass through ConvertDDE.
    EXPECT_EQ(spy.seen, (std::vector<bool>{true, true}));  // the sequence itself, then the item's element
    // The conversion leaves the flag off and does not bring back the value from before the call.
    EXPECT_FALSE(spy.FIconImageSequence);
}

}  // namespace
}  // namespace factories_test
