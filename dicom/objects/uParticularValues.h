#pragma once
// The value classes of data elements other than the data sets: raw byte
// buffers with their padding rules, typed byte arrays, multi-valued texts,
// numeric value sets and the empty value. Numbers stay in the byte order of
// the element's transfer syntax and are converted on access.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "dicom/objects/uByteOrder.h"
#include "dicom/objects/uVR.h"
#include "dicom/objects/uValueBasis.h"
#include "platform/Text.h"

namespace NUV_dicom {

// The general floating-point text with 15 significant digits: fixed notation
// from 0.00001 up to 15 integer digits, otherwise scientific (1.5E-7);
// trailing zeros and a needless point dropped; "." as the decimal point.
std::string FormatFloat(double value);

// The error of an index past the end of a value or a set.
[[noreturn]] void ThrowOutOfRange();

// Owned bytes with the pad byte of their VR.
class TurValueBuffer : public TurValueBasis {
public:
    // Exactly `length` bytes, copied from `data` when it is given.
    TurValueBuffer(uint16_t vr, const void* data, uint32_t length);
    // `length` rounded up to even (except under VR "no"), the last byte the
    // pad byte; `length` bytes copied from `data` when it is given.
    explicit TurValueBuffer(uint16_t vr, uint32_t length = 0, const void* data = nullptr);

    uint32_t GetSize() const override { return static_cast<uint32_t>(FData.size()); }
    // Null when nothing is held.
    const uint8_t* GetData() const { return FData.empty() ? nullptr : FData.data(); }
    uint8_t* GetData() { return FData.empty() ? nullptr : FData.data(); }
    char GetPadByte() const { return FPad; }

    // New length (rounded up to even unless the VR is "no"), every byte the
    // pad byte; the content is not kept. Announces a changed size.
    void Resize(uint32_t length);
    void CopyTo(void* destination) const;

protected:
    // The bytes as text, untrimmed.
    std::string FBytesAsText(uint32_t count) const;
    // Resizes to the text's length, then copies it in.
    void FSetText(const std::string& text);
    // Grows to an even `length`, keeping the bytes held; announces the new size.
    void FGrowKeeping(uint32_t length);

    std::vector<uint8_t> FData;
    char FPad;
};

// A typed view of a byte buffer: text (char), bytes (unsigned char), words
// (unsigned short) or long words (uint32_t), numbers in the byte order.
template <class T, template <class> class ByteOrder>
class TurCVArray : public TurValueBuffer {
public:
    using TurValueBuffer::TurValueBuffer;

    // A padded buffer holding the text.
    TurCVArray(uint16_t vr, const std::string& text)
        requires std::is_same_v<T, char>
        : TurValueBuffer(vr, static_cast<uint32_t>(text.size()), text.data()) {}
    // A padded copy of another buffer: same VR, size and bytes.
    explicit TurCVArray(const TurValueBuffer& other)
        requires std::is_same_v<T, char>
        : TurValueBuffer(other.GetVR(), other.GetSize(), other.GetData()) {}
    TurCVArray(const TurCVArray& other)
        requires std::is_same_v<T, char>
        : TurCVArray(static_cast<const TurValueBuffer&>(other)) {}

    uint32_t GetCount() const { return GetSize() / sizeof(T); }

    // The display text: the whole text, or the first 70 bytes; trimmed.
    std::string GetText() const
        requires(sizeof(T) == 1)
    {
        const uint32_t count = std::is_same_v<T, char> ? GetSize() : std::min<uint32_t>(GetSize(), 70);
        return platform::trim(FBytesAsText(count));
    }
    void SetText(const std::string& text)
        requires(sizeof(T) == 1)
    {
        FSetText(text);
    }

    // The index-th number, read through the byte order.
    T GetValue(uint32_t index) const
        requires(sizeof(T) > 1)
    {
        if (index >= GetCount()) ThrowOutOfRange();
        ByteOrder<T> field;
        field.SetBytes(FData.data() + index * sizeof(T));
        return field.Get();
    }
    // Stores the index-th number; the size does not change, so nothing is announced.
    void SetValue(uint32_t index, T value)
        requires(sizeof(T) > 1)
    {
        if (index >= GetCount()) ThrowOutOfRange();
        ByteOrder<T> field;
        field.Set(value);
        std::memcpy(FData.data() + index * sizeof(T), field.GetBytes(), sizeof(T));
    }
    // Appends one number; the new size is announced.
    void Append(T value)
        requires(sizeof(T) > 1)
    {
        const uint32_t count = GetCount();
        if (size_t(count) * sizeof(T) == FData.size()) {
            // Nothing after the numbers: the value grows in place, without a
            // copy of them (a table of thousands of frame offsets grows by one
            // entry a frame).
            FGrowKeeping(static_cast<uint32_t>(FData.size() + sizeof(T)));
            SetValue(count, value);
            return;
        }
        const std::vector<uint8_t> old(FData.begin(), FData.begin() + GetCount() * sizeof(T));
        Resize(static_cast<uint32_t>(old.size() + sizeof(T)));
        std::copy(old.begin(), old.end(), FData.begin());
        SetValue(static_cast<uint32_t>(old.size() / sizeof(T)), value);
    }
    // Removes the index-th number; the new size is announced.
    void Erase(uint32_t index)
        requires(sizeof(T) > 1)
    {
        if (index >= GetCount()) ThrowOutOfRange();
        std::vector<uint8_t> kept(FData.begin(), FData.begin() + GetCount() * sizeof(T));
        kept.erase(kept.begin() + index * sizeof(T), kept.begin() + (index + 1) * sizeof(T));
        Resize(static_cast<uint32_t>(kept.size()));
        std::copy(kept.begin(), kept.end(), FData.begin());
    }
};

// A text of components joined by a separator ('\', or '=' for person names
// made with initial values).
class TurCharArray : public TurValueBuffer {
public:
    using TurValueBuffer::TurValueBuffer;

    void SetText(const std::string& text) { FSetText(text); }
    // 0 when empty, else 1 + the number of separators.
    uint32_t GetCount() const;
    // The index-th component, untrimmed (the last keeps the pad byte); empty
    // past the last.
    std::string GetValue(uint32_t index) const;
    // Appends one component to the trimmed text.
    void AddValue(const std::string& text);
    // The whole value trimmed; separators stay.
    std::string GetText() const { return platform::trim(FBytesAsText(GetSize())); }

    char FSeparator = '\\';
};

// The decimal or floating-point text of one number.
std::string FormatNumber(uint16_t value);
std::string FormatNumber(int16_t value);
std::string FormatNumber(uint32_t value);
std::string FormatNumber(int32_t value);
std::string FormatNumber(float value);
std::string FormatNumber(double value);

// Numbers of type T held as fields in the byte order.
template <class T, template <class> class ByteOrder>
class TurValueSet : public TurValueBasis {
public:
    using Field = TurVF<T, ByteOrder>;
    static_assert(sizeof(Field) == sizeof(T), "fields are the wire form");

    // An empty set with room for `count` fields.
    explicit TurValueSet(uint16_t vr, uint32_t count = 0) : TurValueBasis(vr) { FFields.reserve(count); }
    // Fields read from wire bytes in the set's byte order: length / sizeof(T) of them.
    TurValueSet(uint16_t vr, const void* data, uint32_t length) : TurValueBasis(vr) {
        FFields.resize(length / sizeof(T));
        if (!FFields.empty()) std::memcpy(static_cast<void*>(FFields.data()), data, FFields.size() * sizeof(T));
    }

    uint32_t GetSize() const override { return static_cast<uint32_t>(FFields.size() * sizeof(T)); }
    uint32_t GetCount() const { return static_cast<uint32_t>(FFields.size()); }
    Field& GetField(uint32_t index) {
        if (index >= FFields.size()) ThrowOutOfRange();
        return FFields[index];
    }
    const Field& GetField(uint32_t index) const {
        if (index >= FFields.size()) ThrowOutOfRange();
        return FFields[index];
    }

    void Add(T value) {
        FFields.emplace_back(value);
        FDoChange();
    }
    void Clear() {
        FFields.clear();
        FDoChange();
    }

    std::string GetValueText(uint32_t index) const { return FormatNumber(GetField(index).Get()); }

    // At most 46 numbers joined by "|"; with 46 or more each is followed by "|" and "..." ends the text.
    std::string GetText() const {
        constexpr uint32_t kShown = 46;
        std::string text;
        const uint32_t count = GetCount();
        for (uint32_t i = 0; i < count && i < kShown; ++i) {
            if (i > 0) text += '|';
            text += FormatNumber(FFields[i].Get());
        }
        if (count >= kShown) text += "|...";
        return text;
    }

    void WriteTo(void* destination) const {
        if (!FFields.empty()) std::memcpy(destination, static_cast<const void*>(FFields.data()), GetSize());
    }

private:
    std::vector<Field> FFields;
};

// The class of numeric element values.
template <class T, template <class> class ByteOrder>
class TurCVSingle : public TurValueSet<T, ByteOrder> {
public:
    using TurValueSet<T, ByteOrder>::TurValueSet;
};

// The value of delimiters: no bytes.
class TurValueNull : public TurValueBasis {
public:
    explicit TurValueNull(uint16_t vr) : TurValueBasis(vr) {}
    uint32_t GetSize() const override { return 0; }
};

}  // namespace NUV_dicom
