/*
 * Pins down how element values hold their bytes: padding to even length, splitting into
 * components, byte order, text form and size announcements. Text values pad on every change of
 * content and drop the pad again when read as a whole. Number and array values convert through the
 * byte order given as a template argument. A listener attached to a value receives its new size in
 * bytes, and the tests compare the whole list of sizes, so a missing or extra announcement fails
 * too.
 */
#include "dicom/objects/uParticularValues.h"

#include <gtest/gtest.h>

#include "ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using objects_test::Hex;

// Takes the size from the buffer, so NUL pad bytes show up in comparisons.
std::string Bytes(const TurValueBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Records what a value announces.
struct SizeLog {
    std::vector<uint32_t> sizes;
    void OnChange(uint32_t size) { sizes.push_back(size); }
    void Listen(TurValueBasis& value) { value.OnChange.Set<&SizeLog::OnChange>(this); }
};

TEST(ValueBuffer, PaddingConstructorRoundsUpWithTheVRsPadByte) {
    struct Case {
        uint16_t vr;
        std::string text;
        std::string held;
    };
    // Held values that end in NUL give their length, because a string made from the literal alone
    // would stop before the pad. "1.2.3" has 5 bytes and is held as 6.
    const Case cases[] = {
        {VR::LO, "SMITH", std::string("SMITH ")},
        {VR::UI, "1.2.3", std::string("1.2.3\0", 6)},
        {VR::DS, "1.5", std::string("1.5\0", 4)},
        {VR::CS, "AB", "AB"},
        {VR::Item, "1234567", "1234567"},                      // "no" keeps odd lengths
        {VR::PaddedItem, "1234567", std::string("1234567\0", 8)},  // "NO" is padded
    };
    for (const auto& c : cases) {
        const TurValueBuffer buffer(c.vr, static_cast<uint32_t>(c.text.size()), c.text.data());
        EXPECT_EQ(Bytes(buffer), c.held) << c.text;
    }
    const char odd[] = "ABC";
    // The argument order picks the behaviour: size before data pads, data before size keeps the
    // bytes as they are.
    EXPECT_EQ(TurValueBuffer(VR::LO, odd, 3).GetSize(), 3u);  // the exact form keeps odd lengths
}

TEST(ValueBuffer, ResizeWipesAndAnnouncesOnlyAChangedSize) {
    TurCharArray text(VR::LO);
    SizeLog log;
    log.Listen(text);

    text.Resize(0);  // empty to empty still announces 0
    text.SetText("SMITH");
    EXPECT_EQ(Bytes(text), "SMITH ");
    text.Resize(6);  // same padded size: wiped, not announced
    EXPECT_EQ(Bytes(text), "      ");
    text.Resize(5);  // 5 rounds to 6 again
    text.SetText("ABC");
    text.Resize(0);
    // Resize(0) gives 0, "SMITH" 6 and "ABC" 4, and the last Resize(0) gives 0. Resizing to 6 or 5
    // lands on the padded size already held, so neither adds an entry.
    EXPECT_EQ(log.sizes, (std::vector<uint32_t>{0, 6, 4, 0}));
    EXPECT_EQ(text.GetData(), nullptr);
}

TEST(CharArray, CountsAndSplitsComponents) {
    struct Case {
        uint16_t vr;
        std::string text;
        uint32_t count;
        uint32_t index;
        std::string value;
    };
    // Components are cut from the padded bytes: the first text has 23 characters, is held as 24,
    // and its last component carries the extra space. Empty text counts 0 components, not 1, and
    // an index past the end gives an empty string, not an error.
    const Case cases[] = {
        {VR::CS, "DERIVED\\SECONDARY\\AXIAL", 3, 2, "AXIAL "},  // untrimmed: the pad stays
        {VR::CS, "", 0, 0, ""},
        {VR::CS, "A\\B", 2, 1, "B "},  // the last component keeps the pad
        {VR::DS, "0.5\\0.5", 2, 1, std::string("0.5\0", 4)},
        {VR::CS, "A\\B", 2, 5, ""},  // past the last component
    };
    for (const auto& c : cases) {
        TurCharArray text(c.vr);
        text.SetText(c.text);
        EXPECT_EQ(text.GetCount(), c.count) << c.text;
        EXPECT_EQ(text.GetValue(c.index), c.value) << c.text;
    }
}

TEST(CharArray, AddValueReplacesTheOldPad) {
    TurCharArray text(VR::CS);
    text.SetText("DERIVED\\SECONDARY");
    EXPECT_EQ(text.GetSize(), 18u);
    // The 17 characters were padded to 18. That pad has to go before the separator is added, or it
    // would end up inside the second component; the new 21 characters are then padded to 22.
    text.AddValue("MPR");
    EXPECT_EQ(Bytes(text), "DERIVED\\SECONDARY\\MPR ");
    EXPECT_EQ(text.GetText(), "DERIVED\\SECONDARY\\MPR");

    TurCharArray names(VR::PN);
    names.FSeparator = '=';
    names.AddValue("Doe^John");
    // The first value gets no separator before it, but an empty value added after it still does,
    // which keeps its place in the list.
    names.AddValue("");
    EXPECT_EQ(names.GetText(), "Doe^John=");
}

TEST(ValueSet, TextShowsAtMost46Numbers) {
    TurValueSet<uint16_t, TurBEV> big(VR::US, Hex("01 02").data(), 2);
    EXPECT_EQ(big.GetText(), "258");

    auto numbers = [](int count) {
        TurValueSet<uint32_t, TurLEV> set(VR::UL);
        std::string expected;
        for (int i = 1; i <= count; ++i) {
            set.Add(static_cast<uint32_t>(i));
            // A separator follows each number here. A complete text must lose the last one, while
            // a shortened text keeps it before the dots.
            if (i <= 46) expected += std::to_string(i) + "|";
        }
        return std::make_pair(set.GetText(), expected);
    };
    const auto [three, unused] = numbers(3);
    EXPECT_EQ(three, "1|2|3");
    auto [text45, expected45] = numbers(45);
    expected45.pop_back();
    EXPECT_EQ(text45, expected45);
    // The dots start at exactly 46 numbers, even though no number is left out yet; 45 is the
    // longest list shown without them.
    const auto [text46, expected46] = numbers(46);
    EXPECT_EQ(text46, expected46 + "...");
    const auto [text50, expected50] = numbers(50);
    EXPECT_EQ(text50, expected50 + "...");
    EXPECT_EQ((TurValueSet<double, TurLEV>(VR::FD).GetText()), "");
}

TEST(ValueSet, NumbersFormatByType) {
    // The extra parentheses stop the macro from splitting its arguments at the comma between the
    // template arguments.
    EXPECT_EQ((TurValueSet<int16_t, TurLEV>(VR::SS, Hex("FF FF").data(), 2).GetText()), "-1");
    EXPECT_EQ((TurValueSet<uint16_t, TurLEV>(VR::US, Hex("FF FF").data(), 2).GetText()), "65535");
    EXPECT_EQ((TurValueSet<int32_t, TurBEV>(VR::SL, Hex("FF FF FF FE").data(), 4).GetText()), "-2");
    EXPECT_EQ((TurValueSet<uint32_t, TurLEV>(VR::UL, Hex("FF FF FF FF").data(), 4).GetText()), "4294967295");
    TurValueSet<float, TurLEV> floats(VR::FL);
    floats.Add(0.1f);
    // The float is widened to double before formatting, so 15 digits reveal the rounding error of
    // 0.1f.
    EXPECT_EQ(floats.GetText(), "0.100000001490116");
}

TEST(ValueSet, FloatTextHas15SignificantDigits) {
    // Up to 15 digits before the point stay in plain notation; a 16-digit number is rounded to 15
    // and gets an exponent. Small numbers are plain at 0.00001 but not at 1.5e-7. The literal
    // 9.9999999999999999 is already 10 as a double.
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},
        {1, "1"},
        {2.25, "2.25"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"},
        {1.5e-7, "1.5E-7"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {9.9999999999999999, "10"},
        {0, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text) << text;
}

TEST(ValueSet, AddAndClearAnnounceTheSize) {
    TurCVSingle<double, TurLEV> set(VR::FD);
    SizeLog log;
    log.Listen(set);
    set.Add(1);
    set.Add(2);
    set.Clear();
    EXPECT_EQ(log.sizes, (std::vector<uint32_t>{8, 16, 0}));
    // Caught by hand because the message is part of the contract, which EXPECT_THROW would not
    // check.
    try {
        set.GetField(0);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "vector");
    }
}

TEST(CVArray, ByteTextShowsTheFirst70BytesTrimmed) {
    std::vector<uint8_t> bytes(100, 'x');
    bytes[0] = 0;
    bytes[1] = 0;
    const TurCVArray<uint8_t, TurLEV> ob(VR::OB, bytes.data(), 100);
    // The text is cut to 70 bytes first and trimmed afterwards: two leading NULs and 68 letters
    // leave 68. Trimming first would give 70.
    EXPECT_EQ(ob.GetText(), std::string(68, 'x'));
    EXPECT_EQ(ob.GetCount(), 100u);

    const TurCVArray<char, TurLEV> text(VR::LT, std::string("  long text "));
    EXPECT_EQ(text.GetText(), "long text");
    const TurCVArray<char, TurLEV> copy(text);
    // Trimming affects the text only; the copy still holds all 12 bytes, spaces included.
    EXPECT_EQ(copy.GetSize(), 12u);
    EXPECT_EQ(copy.GetText(), "long text");
}

TEST(CVArray, WordsConvertThroughTheByteOrder) {
    TurCVArray<uint16_t, TurBEV> words(VR::OW, Hex("01 02 03 04").data(), 4);
    EXPECT_EQ(words.GetCount(), 2u);
    EXPECT_EQ(words.GetValue(1), 0x0304);
    words.SetValue(0, 0x0A0B);
    // SetValue stores in the value's own byte order, so 0x0A0B is written high byte first and the
    // second word is untouched.
    EXPECT_EQ(std::vector<uint8_t>(words.GetData(), words.GetData() + 4), Hex("0A 0B 03 04"));
    EXPECT_THROW(words.GetValue(2), std::out_of_range);

    TurCVArray<uint32_t, TurLEV> table(VR::Item);
    SizeLog log;
    log.Listen(table);
    table.Append(0);
    table.Append(108);
    table.Append(218);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.GetValue(2), 218u);
    // Erase takes an element index, not a byte offset: 108 goes, 218 moves down to index 1, and
    // the size drops from 12 to 8.
    table.Erase(1);
    EXPECT_EQ(table.GetValue(1), 218u);
    EXPECT_EQ(log.sizes, (std::vector<uint32_t>{4, 8, 12, 8}));
}

}  // namespace
