/*
 * Reads and changes an element's value by finding its concrete class with run-time type tests on
 * the one pointer FValue. Numeric value sets are a separate class for each number type and byte
 * order, and two helpers hide that: EitherOrder tries both orders of a known type, VisitValueSet
 * tries all six types in both orders. The readers of text and counts try the numeric sets first,
 * then the text and array classes. Two small filters at the end turn loosely written number texts
 * into int32_t and float.
 */
#include "dicom/objects/uValueInterface.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uFrames.h"

namespace NUV_dicom {

namespace {

// The class names the conditions of the checks speak of.
using VALUE_ITEM = TurDDEItemValue;
using VALUE_SQ = TurDDESequenceValue;
using VALUE_EPD = TurEPDValue;

// The numeric value set of T in either byte order, or none.
template <class T>
struct EitherOrder {
    TurCVSingle<T, TurLEV>* little = nullptr;
    TurCVSingle<T, TurBEV>* big = nullptr;

    // At most one pointer is set, as big is tried only when little failed. A null value leaves
    // both null, because dynamic_cast of null gives null.
    explicit EitherOrder(TurValueBasis* value)
        : little(dynamic_cast<TurCVSingle<T, TurLEV>*>(value)),
          big(little ? nullptr : dynamic_cast<TurCVSingle<T, TurBEV>*>(value)) {}
    // Has to be true before GetFirst, SetFirst or Add is called: without a match they would go
    // through the null big.
    bool Found() const { return little != nullptr || big != nullptr; }

    T GetFirst() const { return little ? little->GetField(0).Get() : big->GetField(0).Get(); }
    void SetFirst(T value) {
        if (little) little->GetField(0).Set(value);
        else big->GetField(0).Set(value);
    }
    void Add(T value) {
        if (little) little->Add(value);
        else big->Add(value);
    }
};

// Calls visit(set) on the numeric value set behind value, whatever its type
// and byte order; false when the value is not one.
template <class Visit>
bool VisitValueSet(TurValueBasis* value, Visit&& visit) {
    // Tests for one class. The || chain below stops at the first match, so visit runs at most
    // once. It is compiled for all twelve classes and has to accept each of them.
    auto attempt = [&]<class T, template <class> class Order>() {
        if (auto* set = dynamic_cast<TurCVSingle<T, Order>*>(value)) {
            visit(*set);
            return true;
        }
        return false;
    };
    return attempt.template operator()<uint16_t, TurLEV>() || attempt.template operator()<uint16_t, TurBEV>() ||
           attempt.template operator()<int16_t, TurLEV>() || attempt.template operator()<int16_t, TurBEV>() ||
           attempt.template operator()<uint32_t, TurLEV>() || attempt.template operator()<uint32_t, TurBEV>() ||
           attempt.template operator()<int32_t, TurLEV>() || attempt.template operator()<int32_t, TurBEV>() ||
           attempt.template operator()<float, TurLEV>() || attempt.template operator()<float, TurBEV>() ||
           attempt.template operator()<double, TurLEV>() || attempt.template operator()<double, TurBEV>();
}

}  // namespace

uint8_t* TurValueInterface::GetBuffer() const {
    auto* buffer = dynamic_cast<TurValueBuffer*>(FValue);
    return buffer != nullptr ? buffer->GetData() : nullptr;
}

// A null FValue fails the check too, since its cast is null, so the caller is not handed a null
// pointer.
TurDDEItemValue* TurValueInterface::GetItemValue() const {
    NUV_ASSERT(dynamic_cast<VALUE_ITEM*>(FValue) != NULL);
    return dynamic_cast<VALUE_ITEM*>(FValue);
}

TurDDESequenceValue* TurValueInterface::GetSQValue() const {
    NUV_ASSERT(dynamic_cast<VALUE_SQ*>(FValue) != NULL);
    return dynamic_cast<VALUE_SQ*>(FValue);
}

TurEPDValue* TurValueInterface::GetEPDValue() const {
    NUV_ASSERT(dynamic_cast<VALUE_EPD*>(FValue) != NULL);
    return dynamic_cast<VALUE_EPD*>(FValue);
}

// The set has to hold exactly uint16_t; an int16_t set fails the check. The check stands before
// GetFirst, which needs a match.
uint16_t TurValueInterface::GetUShort() const {
    const EitherOrder<uint16_t> set(FValue);
    NUV_ASSERT(set.Found());
    return set.GetFirst();
}

uint32_t TurValueInterface::GetULong() const {
    const EitherOrder<uint32_t> set(FValue);
    NUV_ASSERT(set.Found());
    return set.GetFirst();
}

double TurValueInterface::GetDouble() const {
    const EitherOrder<double> set(FValue);
    NUV_ASSERT(set.Found());
    return set.GetFirst();
}

void TurValueInterface::SetUShort(uint16_t value) {
    EitherOrder<uint16_t> set(FValue);
    if (set.Found()) set.SetFirst(value);
}

void TurValueInterface::SetULong(uint32_t value) {
    EitherOrder<uint32_t> set(FValue);
    if (set.Found()) set.SetFirst(value);
}

// Reaches further than AddText, which takes a TurCharArray only: plain char and byte arrays are
// replaced as well.
void TurValueInterface::SetText(const std::string& text) {
    if (auto* chars = dynamic_cast<TurCharArray*>(FValue)) chars->SetText(text);
    else if (auto* texts = dynamic_cast<TurCVArray<char, TurLEV>*>(FValue)) texts->SetText(text);
    else if (auto* bytes = dynamic_cast<TurCVArray<uint8_t, TurLEV>*>(FValue)) bytes->SetText(text);
}

namespace {
// T comes from the caller's argument and picks the class looked for: AddShort passes an int16_t
// and so fails on a uint16_t set, though both hold two-byte numbers.
template <class T>
void addNumber(TurValueBasis* value, T number) {
    EitherOrder<T> set(value);
    const bool success = set.Found();
    NUV_ASSERT(success);
    set.Add(number);
}
}  // namespace

void TurValueInterface::AddUShort(uint16_t value) { addNumber(FValue, value); }
void TurValueInterface::AddShort(int16_t value) { addNumber(FValue, value); }
void TurValueInterface::AddULong(uint32_t value) { addNumber(FValue, value); }
void TurValueInterface::AddLong(int32_t value) { addNumber(FValue, value); }
void TurValueInterface::AddFloat(float value) { addNumber(FValue, value); }
void TurValueInterface::AddDouble(double value) { addNumber(FValue, value); }

void TurValueInterface::AddText(const std::string& text) {
    auto* chars = dynamic_cast<TurCharArray*>(FValue);
    const bool success = chars != nullptr;
    NUV_ASSERT(success);
    chars->AddValue(text);
}

// The visitor's result, not the text, tells whether a set was found, so a numeric set with an
// empty text still ends the search. Word and long arrays match none of the casts and end at the
// empty text.
std::string TurValueInterface::GetText() const {
    std::string text;
    if (VisitValueSet(FValue, [&](const auto& set) { text = set.GetText(); })) return text;
    if (auto* chars = dynamic_cast<TurCharArray*>(FValue)) return chars->GetText();
    if (auto* texts = dynamic_cast<TurCVArray<char, TurLEV>*>(FValue)) return texts->GetText();
    if (auto* bytes = dynamic_cast<TurCVArray<uint8_t, TurLEV>*>(FValue)) return bytes->GetText();
    return "";
}

uint32_t TurValueInterface::GetCount() const {
    uint32_t count = 0;
    if (VisitValueSet(FValue, [&](const auto& set) { count = set.GetCount(); })) return count;
    if (auto* chars = dynamic_cast<TurCharArray*>(FValue)) return chars->GetCount();
    if (auto* bytes = dynamic_cast<TurCVArray<uint8_t, TurLEV>*>(FValue)) return bytes->GetCount();
    if (auto* words = dynamic_cast<TurCVArray<uint16_t, TurLEV>*>(FValue)) return words->GetCount();
    if (auto* words = dynamic_cast<TurCVArray<uint16_t, TurBEV>*>(FValue)) return words->GetCount();
    if (auto* longs = dynamic_cast<TurCVArray<uint32_t, TurLEV>*>(FValue)) return longs->GetCount();
    if (auto* longs = dynamic_cast<TurCVArray<uint32_t, TurBEV>*>(FValue)) return longs->GetCount();
    NUV_ASSERT(false);
    return 0;
}

std::string TurValueInterface::GetValueText(uint32_t index) const {
    std::string text;
    if (VisitValueSet(FValue, [&](const auto& set) { text = set.GetValueText(index); })) return text;
    if (auto* chars = dynamic_cast<TurCharArray*>(FValue)) return chars->GetValue(index);
    NUV_ASSERT(false);
    return "";
}

// out is written only on a match and keeps its old value when the check raises. The index is
// handed on without a range test here.
void TurValueInterface::GetUShortAt(uint16_t& out, uint32_t index) const {
    if (auto* set = AsCVSingle<uint16_t, TurLEV>()) {
        out = set->GetField(index).Get();
    } else if (auto* set = AsCVSingle<uint16_t, TurBEV>()) {
        out = set->GetField(index).Get();
    } else if (auto* words = GetWordArray()) {
        out = words->GetValue(index);
    } else if (auto* words = GetWordArrayBE()) {
        out = words->GetValue(index);
    } else {
        NUV_ASSERT(false);
    }
}

}  // namespace NUV_dicom

namespace NUV_dicom {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// A minus counts only as the first character. Other non-digits are dropped and the digits close
// up: "-12a3" gives "-123" and "12-3" gives "123". One byte of the buffer is held back for the
// closing zero; what goes beyond the 12 characters left is cut off.
TurStr2Int::TurStr2Int(const std::string& text) {
    size_t kept = 0;
    const size_t room = sizeof FBuffer - 1;
    if (!text.empty() && text[0] == '-') FBuffer[kept++] = '-';
    for (char c : text) {
        if (kept == room) break;
        if (isDigit(c)) FBuffer[kept++] = c;
    }
    FBuffer[kept] = '\0';
}

// Twelve characters fit a long long easily, so it is the range test that turns away a number such
// as "3000000000". The caller cannot tell the resulting 0 from a real one.
int32_t TurStr2Int::ToInt() const {
    if (FBuffer[0] == '\0' || std::strcmp(FBuffer, "-") == 0) return 0;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(FBuffer, &end, 10);
    if (errno != 0 || value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

// A leading plus is dropped because from_chars does not accept it. The leading sign does not use
// up the one further sign, so "-1.5e-3" is kept whole. Characters that do not fit are skipped: "
// 12.5 mm" gives "12.5".
TurStr2Float::TurStr2Float(const std::string& text) {
    size_t kept = 0, from = 0;
    const size_t room = sizeof FBuffer - 1;
    if (!text.empty() && text[0] == '+') {
        from = 1;
    } else if (!text.empty() && text[0] == '-') {
        FBuffer[kept++] = '-';
        from = 1;
    }
    bool point = false, exponent = false, sign = false;
    for (size_t i = from; i < text.size() && kept < room; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            FBuffer[kept++] = c;
        } else if (c == '.' && !point) {
            point = true;
            FBuffer[kept++] = c;
        } else if ((c == 'e' || c == 'E') && !exponent) {
            exponent = true;
            FBuffer[kept++] = c;
        } else if ((c == '-' || c == '+') && !sign) {
            sign = true;
            FBuffer[kept++] = c;
        }
    }
    FBuffer[kept] = '\0';
}

// A plus can still come first, as in " +5", where the blank hides it from the constructor's test
// of the first character; it is stepped over here.
float TurStr2Float::ToFloat() const {
    // from_chars ignores the locale, unlike "%f" after a program set one.
    const char* first = FBuffer[0] == '+' ? FBuffer + 1 : FBuffer;
    float value = 0;
    // from_chars reads the longest valid start, so "1-2" gives 1 and "1.5e" gives 1.5. A number
    // too large for a float, such as "1e99", is an error and gives 0.
    const auto result = std::from_chars(first, FBuffer + std::strlen(FBuffer), value);
    return result.ec == std::errc() ? value : 0.0f;
}

}  // namespace NUV_dicom
