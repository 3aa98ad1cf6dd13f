#pragma once
// The data element: a header (tag, VR, value length) joined to a value.
// Every element class is an instance of TurDDE<Header,Value>; the rest of the
// system handles elements through iDDE. The header's length follows the
// value's size by itself, and each change climbs on to the set that holds
// the element.
#include <cstdint>
#include <string>
#include <type_traits>

#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uDDEHeader.h"
#include "dicom/objects/uParticularValues.h"
#include "dicom/objects/uTag.h"
#include "dicom/objects/uValueInterface.h"
#include "platform/EventClosure.h"

namespace NUV_dicom {

class iGroup {
public:
    virtual uint16_t GetGroup() const = 0;
    virtual std::string GetGroupText() const = 0;

protected:
    ~iGroup() = default;
};

class iElement {
public:
    virtual uint16_t GetElement() const = 0;
    virtual std::string GetElementText() const = 0;

protected:
    ~iElement() = default;
};

class iVR {
public:
    virtual uint16_t GetVR() const = 0;
    virtual std::string GetVRText() const = 0;

protected:
    ~iVR() = default;
};

class iVL {
public:
    virtual uint32_t GetVL() const = 0;
    virtual std::string GetVLText() const = 0;

protected:
    ~iVL() = default;
};

class iTag : public virtual iGroup, public virtual iElement {
public:
    // (group << 16) | element: elements are ordered and found by this number.
    virtual uint32_t GetTag() const = 0;
    // "GGGG,EEEE", upper-case hexadecimal.
    virtual std::string GetTagText() const = 0;

protected:
    ~iTag() = default;
};

class iHeader : public virtual iTag, public virtual iVR, public virtual iVL {
public:
    // Bytes of the header on the wire: 12 for the long explicit form, else 8.
    virtual uint32_t GetHeaderSize() const = 0;
    virtual ~iHeader() = default;
};

class iDDE : public virtual iHeader, public TurValueInterface {
public:
    // Bytes of the whole element on the wire: header plus value (items and
    // delimiters of a set value included), whatever the length field says.
    virtual uint32_t GetSize() const = 0;
    // The dictionary name, "RETIRED - " before it for retired tags.
    virtual std::string GetName() const = 0;
    // Writes GetSize() bytes at the buffer and returns the element.
    virtual const iDDE* WriteTo(uint8_t* buffer) const = 0;

    // Bound by the data set holding the element; fired after each size change.
    platform::EventClosure<> FOnChange;
};

// Texts of tags and lengths.
std::string FormatWord(uint16_t value);                   // "0028"
std::string FormatTag(uint16_t group, uint16_t element);  // "0028,0010"
std::string FormatTag(const void* rawLittleEndian);       // from the first 4 bytes of a header
std::string FormatLength(uint32_t length);                // decimal, or "FFFFFFFFh" when undefined
std::string FormatShortLength(uint16_t length);           // decimal
std::string ElementName(uint16_t group, uint16_t element);

// The texts of the element listing.
inline std::string TagToText(const iDDE& element) { return element.GetTagText(); }
inline std::string VRToText(const iDDE& element) { return element.GetVRText(); }
inline std::string VLToText(const iDDE& element) { return element.GetVLText(); }

template <class Header, class Value>
class TurDDE final : public iDDE {
public:
    using HeaderType = Header;
    using ValueType = Value;

    // Reads the element at raw: the header as stored, then a byte or number
    // value from the bytes that follow (none for an undefined length). Set
    // values and delimiters start empty. The length read is kept. The caller
    // guarantees GetHeaderSize() + length readable bytes.
    explicit TurDDE(const void* raw) : FHeader(raw), FValueObject(FValueFromWire(FHeader, raw)) { FBind(); }

    // A header as given and a value built from valueArgs; the length is kept.
    template <class... Args>
    explicit TurDDE(const Header& header, Args&&... valueArgs)
        : FHeader(header), FValueObject(FHeader.GetVR(), std::forward<Args>(valueArgs)...) {
        FBind();
    }

    // A new element: the value is built from (vr, valueArgs...) and the
    // header's length is its size. The short form refuses a value its 16-bit
    // length cannot state.
    template <class... Args>
    TurDDE(uint16_t group, uint16_t element, uint16_t vr, Args&&... valueArgs)
        : FHeader(group, element, vr, 0), FValueObject(vr, std::forward<Args>(valueArgs)...) {
        if constexpr (!Header::HasLongLength) NUV_ASSERT(FValueObject.GetSize() <= 0xFFFF);
        FBind();
        FHeader.SetVL(FValueObject.GetSize());
    }
    template <class... Args>
    TurDDE(TDicomTag tag, uint16_t vr, Args&&... valueArgs)
        : TurDDE(tag.group, tag.element, vr, std::forward<Args>(valueArgs)...) {}

    ~TurDDE() override { FValueObject.OnChange.Clear(); }  // nothing to announce while dying

    TurDDE(const TurDDE&) = delete;
    TurDDE& operator=(const TurDDE&) = delete;

    uint16_t GetGroup() const override { return FHeader.GetGroup(); }
    std::string GetGroupText() const override { return FormatWord(GetGroup()); }
    uint16_t GetElement() const override { return FHeader.GetElement(); }
    std::string GetElementText() const override { return FormatWord(GetElement()); }
    uint32_t GetTag() const override { return FHeader.GetTag(); }
    std::string GetTagText() const override { return FormatTag(GetGroup(), GetElement()); }
    uint16_t GetVR() const override { return FHeader.GetVR(); }
    std::string GetVRText() const override { return FHeader.vr.GetText(); }
    uint32_t GetVL() const override { return FHeader.GetVL(); }
    std::string GetVLText() const override {
        if constexpr (Header::HasLongLength)
            return FormatLength(GetVL());
        else
            return FormatShortLength(static_cast<uint16_t>(GetVL()));
    }
    uint32_t GetHeaderSize() const override { return Header::WireSize; }
    uint32_t GetSize() const override { return Header::WireSize + FValueObject.GetSize(); }
    std::string GetName() const override { return ElementName(GetGroup(), GetElement()); }

    const iDDE* WriteTo(uint8_t* buffer) const override {
        if constexpr (!Header::HasLongLength) NUV_ASSERT(FValueObject.GetSize() <= 0xFFFF);
        FHeader.WriteTo(buffer);
        uint8_t* value = buffer + Header::WireSize;
        if constexpr (std::is_base_of_v<TurValueBuffer, Value>)
            FValueObject.CopyTo(value);
        else if constexpr (requires(const Value& v) { v.WriteToBuffer(value); })
            FValueObject.WriteToBuffer(value);
        else if constexpr (requires(const Value& v) { v.WriteTo(value); })
            FValueObject.WriteTo(value);
        return this;
    }

    Header& GetHeader() { return FHeader; }
    const Header& GetHeader() const { return FHeader; }
    Value& GetValue() { return FValueObject; }
    const Value& GetValue() const { return FValueObject; }

private:
    static Value FValueFromWire(const Header& header, const void* raw) {
        if constexpr (std::is_constructible_v<Value, uint16_t, const void*, uint32_t>) {
            const uint32_t length = header.GetVL() == kUndefinedLength && Header::HasLongLength ? 0 : header.GetVL();
            return Value(header.GetVR(), static_cast<const uint8_t*>(raw) + Header::WireSize, length);
        } else {
            return Value(header.GetVR());
        }
    }

    void FBind() {
        FValue = &FValueObject;
        FValueObject.OnChange.template Set<&TurDDE::FOnValueChange>(this);
    }

    // The value's new size: the length field follows, except that an
    // undefined length stays undefined until the value becomes empty.
    void FOnValueChange(uint32_t size) {
        if constexpr (Header::HasLongLength) {
            if (FHeader.GetVL() != kUndefinedLength || size == 0) FHeader.SetVL(size);
        } else {
            NUV_ASSERT(size <= 0xFFFF);  // a 16-bit length cannot hold it
            FHeader.SetVL(size);
        }
        FOnChange();
    }

    Header FHeader;
    Value FValueObject;
};

}  // namespace NUV_dicom
