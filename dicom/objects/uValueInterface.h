#pragma once
// Typed access to the value of one data element. Every element is a
// TurValueInterface, so a caller reads and sets its value as a number or a
// text without knowing the value's class; the class is found by a run-time
// type test. A value of the wrong class for an operation raises TurAssertion
// (malformed files can put any class behind a tag).
#include <cstdint>
#include <string>

#include "dicom/objects/uByteOrder.h"
#include "dicom/objects/uParticularValues.h"

namespace NUV_dicom {

class TurDDEItemValue;
class TurDDESequenceValue;
class TurEPDValue;

class TurValueInterface {
public:
    // The value's size in bytes (GetValueSize where the element's GetSize hides it).
    uint32_t GetSize() const { return FValue->GetSize(); }
    uint32_t GetValueSize() const { return FValue->GetSize(); }
    TurValueBasis* GetValueObject() const { return FValue; }

    // The bytes of a byte array or text value, else null.
    uint8_t* GetBuffer() const;

    // The value as a data set; another class fails the check.
    TurDDEItemValue* GetItemValue() const;
    TurDDESequenceValue* GetSQValue() const;
    TurEPDValue* GetEPDValue() const;

    // Casts that give null for another class.
    TurCharArray* GetCharArray() const { return dynamic_cast<TurCharArray*>(FValue); }
    template <class T, template <class> class ByteOrder>
    TurCVSingle<T, ByteOrder>* AsCVSingle() const {
        return dynamic_cast<TurCVSingle<T, ByteOrder>*>(FValue);
    }
    template <class T, template <class> class ByteOrder>
    TurCVArray<T, ByteOrder>* AsCVArray() const {
        return dynamic_cast<TurCVArray<T, ByteOrder>*>(FValue);
    }
    TurCVArray<uint16_t, TurLEV>* GetWordArray() const { return AsCVArray<uint16_t, TurLEV>(); }
    TurCVArray<uint16_t, TurBEV>* GetWordArrayBE() const { return AsCVArray<uint16_t, TurBEV>(); }
    TurCVArray<uint32_t, TurLEV>* GetLongArray() const { return AsCVArray<uint32_t, TurLEV>(); }

    // The first value of a numeric value set of that type, either byte order.
    uint16_t GetUShort() const;
    uint32_t GetULong() const;
    double GetDouble() const;

    // Set the first value of a numeric set of that type; other classes are left alone.
    void SetUShort(uint16_t value);
    void SetULong(uint32_t value);
    // Replaces a text or byte value; other classes are left alone.
    void SetText(const std::string& text);

    // Append one value to a numeric set of the argument's type, or one
    // component to a text; another class fails the check.
    void AddUShort(uint16_t value);
    void AddShort(int16_t value);
    void AddULong(uint32_t value);
    void AddLong(int32_t value);
    void AddFloat(float value);
    void AddDouble(double value);
    void AddText(const std::string& text);

    // The display text of the whole value; empty for classes without one.
    std::string GetText() const;
    // The number of values; a class without values fails the check.
    uint32_t GetCount() const;
    // The index-th value as text (a text component untrimmed).
    std::string GetValueText(uint32_t index) const;
    // The index-th unsigned short of a value set or word array.
    void GetUShortAt(uint16_t& out, uint32_t index) const;

protected:
    TurValueInterface() = default;
    ~TurValueInterface() = default;

    TurValueBasis* FValue = nullptr;  // the element's value; never owned here
};

}  // namespace NUV_dicom

namespace NUV_dicom {

// Keeps a leading "-" and every decimal digit of a text (at most 12 characters).
class TurStr2Int {
public:
    explicit TurStr2Int(const std::string& text);
    std::string ToString() const { return FBuffer; }
    // 0 when nothing, a lone "-", or a number out of the 32-bit range is kept.
    int32_t ToInt() const;

private:
    char FBuffer[13] = {};
};

// Keeps a sign, the digits, the first ".", the first exponent mark and one
// further sign of a text (at most 16 characters).
class TurStr2Float {
public:
    explicit TurStr2Float(const std::string& text);
    std::string ToString() const { return FBuffer; }
    // 0 when nothing can be read.
    float ToFloat() const;

private:
    char FBuffer[17] = {};
};

}  // namespace NUV_dicom
