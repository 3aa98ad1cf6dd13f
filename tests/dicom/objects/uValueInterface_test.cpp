/*
 * Checks the common element interface, through which callers read and change a value without
 * knowing its class. What happens when the class does not fit depends on the kind of call. The
 * setters tried here leave the value alone, adders and typed getters fail a check, and the casts
 * to a value class return null. A fitting class with no value at the index gives a range error
 * instead. The number filters at the end turn loosely written text into numbers without raising
 * errors.
 */
#include "dicom/objects/uValueInterface.h"

#include <gtest/gtest.h>

#include <functional>

#include "ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using namespace objects_test;
using NUV_dicom::TurStr2Float;
using NUV_dicom::TurStr2Int;

std::unique_ptr<iDDE> OW(const std::string& bytes) {
    const auto raw = Hex(bytes);
    // raw dies on return, so the element has to hold its own copy of the bytes.
    return std::make_unique<LongLE<TurCVArray<uint16_t, TurLEV>>>(0x7FE0, 0x0010, VR::OW,
                                                                   static_cast<uint32_t>(raw.size()), raw.data());
}

TEST(ValueInterface, TextAndCountByValueClass) {
    struct Case {
        const char* what;
        std::unique_ptr<iDDE> element;
        std::string text;
        uint32_t count;
    };
    // Each class counts in its own unit: numbers, text components, 16-bit words or bytes. The 4
    // bytes of OW make 2 words and give no text, while the 3 bytes of OB are padded to 4, which
    // the count includes and the text does not.
    Case cases[] = {
        {"US", std::unique_ptr<iDDE>(Numbers<uint16_t>(0x0028, 0x0010, VR::US, {512})), "512", 1},
        {"FD", std::unique_ptr<iDDE>(Numbers<double>(0x0018, 0x602C, VR::FD, {0.5, 1, 2.25})), "0.5|1|2.25", 3},
        {"PN", std::unique_ptr<iDDE>(Text(0x0010, 0x0010, VR::PN, "Doe^John")), "Doe^John", 1},
        {"DS", std::unique_ptr<iDDE>(Texts(0x0028, 0x0030, VR::DS, {"0.5", "0.5"})), "0.5\\0.5", 2},
        {"empty CS", std::unique_ptr<iDDE>(Texts(0x0008, 0x0060, VR::CS, {})), "", 0},
        {"OW", OW("01 00 02 00"), "", 2},
        {"OB", std::make_unique<LongLE<TurCVArray<uint8_t, TurLEV>>>(0x0042, 0x0011, VR::OB, 3u, "abc"), "abc", 4},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.element->GetText(), c.text) << c.what;
        EXPECT_EQ(c.element->GetCount(), c.count) << c.what;
    }
}

TEST(ValueInterface, ValueTextAndNumbersByIndex) {
    std::unique_ptr<iDDE> spacing(Texts(0x0028, 0x0030, VR::DS, {"0.5", "0.25"}));
    EXPECT_EQ(spacing->GetValueText(1), "0.25");
    std::unique_ptr<iDDE> words(Numbers<uint16_t>(0x0028, 0x3002, VR::US, {1, 2}));
    EXPECT_EQ(words->GetValueText(0), "1");
    try {
        words->GetValueText(2);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "vector");
    }
    uint16_t out = 0;
    words->GetUShortAt(out, 1);
    EXPECT_EQ(out, 2);
    OW("01 00 02 00")->GetUShortAt(out, 1);
    EXPECT_EQ(out, 2);

    std::unique_ptr<iDDE> region(Numbers<uint32_t>(0x0018, 0x6016, VR::UL, {7}));
    EXPECT_EQ(region->GetULong(), 7u);
    std::unique_ptr<iDDE> delta(Numbers<double>(0x0018, 0x602C, VR::FD, {0.125}));
    EXPECT_EQ(delta->GetDouble(), 0.125);
    std::unique_ptr<iDDE> empty(Numbers<uint16_t>(0x0028, 0x0010, VR::US, {}));
    // The class fits but holds no number, so this is a range error and not the failed check that a
    // text element gives.
    EXPECT_THROW(empty->GetUShort(), std::out_of_range);
}

TEST(ValueInterface, SettersKeepOrChangeTheLength) {
    TurDDE<TurShortHeader<TurBEV>, TurCVSingle<uint32_t, TurBEV>> offset(0x0004, 0x1400, VR::UL);
    offset.AddULong(0);
    // Replaces the first number in place and does not append, so the length stays 4 and 256 is
    // written big endian as 00 00 01 00.
    offset.SetULong(256);
    EXPECT_EQ(Written(offset), Hex("00 04 14 00 55 4C 00 04 00 00 01 00"));
    EXPECT_EQ(offset.GetVL(), 4u);

    std::unique_ptr<iDDE> name(Text(0x0010, 0x0020, VR::LO, ""));
    name->SetText("HELLO");
    // The length follows the padded text: 5 characters become 6 bytes.
    EXPECT_EQ(name->GetVL(), 6u);
    std::unique_ptr<iDDE> rows(Numbers<uint16_t>(0x0028, 0x0010, VR::US, {4}));
    // Text does not fit a number value, so this call changes nothing and the length stays 2.
    rows->SetText("HELLO");
    rows->SetUShort(8);
    EXPECT_EQ(rows->GetVL(), 2u);
    EXPECT_EQ(rows->GetUShort(), 8);
    name->SetUShort(8);  // another class: left alone
    EXPECT_EQ(name->GetText(), "HELLO");
}

// Runs an operation that must fail a check and returns the condition text.
std::string FailedCondition(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const TurAssertion& error) {
        return error.GetCondition();
    }
    return "(no failure)";
}

TEST(ValueInterface, WrongValueClassFailsTheCheck) {
    std::unique_ptr<iDDE> lo(Text(0x0010, 0x0020, VR::LO, "ID"));
    auto ob = std::make_unique<LongLE<TurCVArray<uint8_t, TurLEV>>>(0x0008, 0x1140, VR::OB);
    auto text = std::make_unique<ShortLE<TurCVArray<char, TurLEV>>>(0x0008, 0x2111, VR::ST);
    struct Case {
        const char* what;
        std::function<void()> operation;
        const char* condition;
    };
    // The conditions are the source text of the checks, so rewording a check in the interface
    // means changing it here too. The lambdas capture by reference and need the three elements
    // above to outlive this table.
    const Case cases[] = {
        {"AddUShort on LO", [&] { lo->AddUShort(1); }, "success"},
        {"AddDouble on LO", [&] { lo->AddDouble(1); }, "success"},
        {"AddText on OB", [&] { ob->AddText("x"); }, "success"},
        {"item of OB", [&] { ob->GetItemValue(); }, "dynamic_cast<VALUE_ITEM*>(FValue) != NULL"},
        {"sequence of OB", [&] { ob->GetSQValue(); }, "dynamic_cast<VALUE_SQ*>(FValue) != NULL"},
        {"pixel data of LO", [&] { lo->GetEPDValue(); }, "dynamic_cast<VALUE_EPD*>(FValue) != NULL"},
        {"count of ST", [&] { text->GetCount(); }, "false"},
        {"value text of OB", [&] { ob->GetValueText(0); }, "false"},
        {"ushort at of LO", [&] {
             uint16_t out;
             lo->GetUShortAt(out, 0);
         }, "false"},
        {"ushort of LO", [&] { lo->GetUShort(); }, "set.Found()"},
    };
    for (const auto& c : cases) EXPECT_EQ(FailedCondition(c.operation), c.condition) << c.what;

    try {
        lo->AddUShort(1);
    } catch (const TurAssertion& error) {
        // The error also carries the place of the failed check, which must lie in the interface's
        // own source and not in this test.
        EXPECT_NE(error.GetFile().find("uValueInterface"), std::string::npos);
        EXPECT_GT(error.GetLine(), 0);
        EXPECT_NE(std::string(error.what()).find("success"), std::string::npos);
    }
}

TEST(ValueInterface, CastsGiveNullForAnotherClass) {
    std::unique_ptr<iDDE> rows(Numbers<uint16_t>(0x0028, 0x0010, VR::US, {4}));
    EXPECT_NE((rows->AsCVSingle<uint16_t, TurLEV>()), nullptr);
    // Byte order is part of the class, so a cast with the right number type but the wrong order
    // gives null. Callers must test the result before using it.
    EXPECT_EQ((rows->AsCVSingle<uint16_t, TurBEV>()), nullptr);
    EXPECT_EQ(rows->GetCharArray(), nullptr);
    EXPECT_EQ(rows->GetBuffer(), nullptr);
    EXPECT_EQ(rows->GetWordArray(), nullptr);
    const auto pixels = OW("01 00");
    EXPECT_NE(pixels->GetWordArray(), nullptr);
    // Word data can be reached both as words and as raw bytes; the first byte is the low half of
    // the first word.
    EXPECT_EQ(pixels->GetBuffer()[0], 1);
}

TEST(NumberFilters, KeepTheCharactersOfANumber) {
    // Characters that do not fit are dropped and the rest is joined: a minus counts only in front,
    // so "4-2" gives 42, and "12.7" loses its point and gives 127. Text without digits gives 0,
    // and so does a number too large for 32 bits.
    const std::pair<const char*, int32_t> ints[] = {
        {"-12", -12}, {" 42 ", 42}, {"+7", 7}, {"4-2", 42}, {"12.7", 127}, {"", 0}, {"-", 0}, {"99999999999", 0},
    };
    for (const auto& [text, value] : ints) EXPECT_EQ(TurStr2Int(text).ToInt(), value) << text;
    EXPECT_EQ(TurStr2Int("1234567890123456").ToString(), "123456789012");  // bounded to 12

    // The first point and a signed exponent are kept. A second point is dropped, so "1.2.3" reads
    // as 1.23, and a comma is no decimal point, so "1,5" reads as 15.
    const std::pair<const char*, float> floats[] = {
        {"-1.5e-3", -0.0015f}, {" 12.5 ", 12.5f}, {"1.2.3", 1.23f}, {"1,5", 15.0f}, {"abc", 0.0f}, {"+2", 2.0f},
    };
    for (const auto& [text, value] : floats) EXPECT_FLOAT_EQ(TurStr2Float(text).ToFloat(), value) << text;
}

}  // namespace
