#pragma once
// The element classes of one encoding (implicit VR little endian, explicit
// VR little or big endian) and the steps that every factory's readers and
// makers share: the class of a VR, an element read from bounded raw bytes,
// the children of an item or sequence, and a new element from initial values.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "dicom/factories/uDDEFactory.h"
#include "dicom/objects/uDDE.h"
#include "dicom/objects/uDDESet.h"

namespace NUV_dicom {

template <template <class> class ByteOrder, bool Implicit>
struct TElementFamily {
    // Implicit VR has one header form; explicit VR a short and a long one.
    using ShortHeader = std::conditional_t<Implicit, TurItemHeader<TurLEV>, TurShortHeader<ByteOrder>>;
    using LongHeader = std::conditional_t<Implicit, TurItemHeader<TurLEV>, TurLongHeader<ByteOrder>>;
    using ItemHeader = TurItemHeader<ByteOrder>;

    template <class V>
    using Short = TurDDE<ShortHeader, V>;
    template <class V>
    using Long = TurDDE<LongHeader, V>;
    template <class V>
    using ItemForm = TurDDE<ItemHeader, V>;
    // Numbers in the encoding's byte order.
    template <class T>
    using Numbers = TurCVSingle<T, ByteOrder>;
    template <class T>
    using Words = TurCVArray<T, ByteOrder>;

    using Item = ItemForm<TurDDEItemValue>;
    using Delimiter = ItemForm<TurValueNull>;
    using Sequence = Long<TurDDESequenceValue>;
    // Bytes kept as read, for VRs the factory does not interpret.
    using LongBytes = Long<TurCVArray<uint8_t, TurLEV>>;

    static uint32_t TagAt(const uint8_t* raw) {
        if constexpr (ByteOrder<uint16_t>::IsBigEndian) return GetTagBEV(raw);
        else return GetTagLEV(raw);
    }
};

using TImplicitFamily = TElementFamily<TurLEV, true>;
template <template <class> class ByteOrder>
using TExplicitFamily = TElementFamily<ByteOrder, false>;

// Calls make(std::type_identity<E>{}) with the element class E of the family
// for a VR that holds numbers, texts or bytes; null for any other VR (SQ,
// items, delimiters and VRs the library does not know).
template <class F, class Make>
iDDE* WithElementClass(uint16_t vr, Make&& make) {
    using Chars = TurCVArray<char, TurLEV>;
    using Bytes = TurCVArray<uint8_t, TurLEV>;
    switch (vr) {
        case VR::US: return make(std::type_identity<typename F::template Short<typename F::template Numbers<uint16_t>>>{});
        case VR::SS: return make(std::type_identity<typename F::template Short<typename F::template Numbers<int16_t>>>{});
        case VR::UL: return make(std::type_identity<typename F::template Short<typename F::template Numbers<uint32_t>>>{});
        case VR::SL: return make(std::type_identity<typename F::template Short<typename F::template Numbers<int32_t>>>{});
        case VR::FL: return make(std::type_identity<typename F::template Short<typename F::template Numbers<float>>>{});
        case VR::FD: return make(std::type_identity<typename F::template Short<typename F::template Numbers<double>>>{});
        case VR::AE: case VR::CS: case VR::DA: case VR::DS: case VR::DT: case VR::IS:
        case VR::LO: case VR::PN: case VR::SH: case VR::TM: case VR::UI:
            return make(std::type_identity<typename F::template Short<TurCharArray>>{});
        case VR::AS: case VR::LT: case VR::ST: return make(std::type_identity<typename F::template Short<Chars>>{});
        case VR::UT: return make(std::type_identity<typename F::template Long<Chars>>{});
        case VR::OB: case VR::UN: return make(std::type_identity<typename F::template Long<Bytes>>{});
        case VR::OW: return make(std::type_identity<typename F::template Long<typename F::template Words<uint16_t>>>{});
        case VR::OF: return make(std::type_identity<typename F::template Long<typename F::template Words<uint32_t>>>{});
        case VR::AT: return make(std::type_identity<typename F::template Short<typename F::template Words<uint16_t>>>{});
        default: return nullptr;
    }
}

// True for the numeric value sets (TurCVSingle).
template <class V>
concept NumericValue = requires { typename V::Field; };

// The value length that follows a header: 0 for an undefined length.
template <class Header>
uint32_t ValueLengthOf(const Header& header) {
    return Header::HasLongLength && header.GetVL() == kUndefinedLength ? 0 : header.GetVL();
}

// The element of class E read from raw, or null when its header or value
// would pass the `remaining` bytes. Numbers whose length is not a multiple of
// their width are kept as the bytes read (with the header's VR), so that the
// element's size still covers them and it is written back unchanged.
template <class E>
iDDE* ReadValueElement(const uint8_t* raw, uint32_t remaining) {
    using Header = typename E::HeaderType;
    if (remaining < Header::WireSize) return nullptr;
    const Header header(raw);
    const uint32_t length = ValueLengthOf(header);
    if (length > remaining - Header::WireSize) return nullptr;
    if constexpr (NumericValue<typename E::ValueType>) {
        if (length % sizeof(typename E::ValueType::Field) != 0)
            return new TurDDE<Header, TurCVArray<uint8_t, TurLEV>>(raw);
    }
    return new E(raw);
}

// A delimiter (item form, empty value) read from raw; size 8 whatever its
// length field says.
template <class F>
iDDE* ReadDelimiterOf(const uint8_t* raw, uint32_t remaining) {
    if (remaining < 8) return nullptr;
    return new typename F::Delimiter(raw);
}

// The length an item inside a sequence of `setTotal` bytes (kUndefinedLength
// when undefined) is read to, the item starting `used` bytes into the
// sequence value: its own length, or, when that runs past the end of the
// sequence, the bytes up to that end. A writer that took elements out of the
// last item without mending its length leaves such an item behind; the
// sequence's own length still holds.
inline uint32_t ItemLengthWithin(uint32_t itemLength, uint32_t setTotal, uint32_t used) {
    if (itemLength == kUndefinedLength || setTotal == kUndefinedLength || used >= setTotal) return itemLength;
    const uint32_t left = setTotal - used;
    return left >= 8 && itemLength > left - 8 ? left - 8 : itemLength;
}

// Reads the children of an item or sequence whose value starts at `first`:
// until they fill `total` bytes or `endTag` has been read, never reading
// past `available` bytes. readChild(p, left, tag) gives the child at p or
// null. True when the children fill the length exactly or end with endTag.
template <class F, class ReadChild>
bool ReadChildren(TurDDESet<iDDE>& set, const uint8_t* first, uint32_t available, uint32_t total, TDicomTag endTag,
                  ReadChild&& readChild) {
    uint32_t offset = 0;
    uint32_t last = 0;
    while (offset < total && last != endTag) {
        const uint32_t left = available - offset;
        if (left < 8) return false;
        last = F::TagAt(first + offset);
        std::unique_ptr<iDDE> child(readChild(first + offset, left, last));
        if (child == nullptr || child->GetSize() > left) return false;
        offset += child->GetSize();
        set.Add(child.release());
    }
    return offset == total || last == endTag;
}

// The undefined-length flag of a new item or sequence: the first value, or
// false without values; empty when the first value is no flag or number.
inline std::optional<bool> LengthFlagOf(const TDDEValueList& values) {
    return values.empty() ? std::optional<bool>(false) : values.front().GetFlag();
}

// A new element of the family with the dictionary's VR of the tag and the
// initial values (numbers and text components appended in order; one text
// for AS, LT, ST and UT; one byte run for the byte and word VRs; the length
// flag for SQ). Null when the values do not suit the VR or the VR has no class.
template <class F>
iDDE* NewElementOf(iDDEFactory& factory, uint16_t group, uint16_t element, const TDDEValueList& values) {
    const uint16_t vr = DictionaryVR(group, element);
    if (vr == VR::SQ) {
        const std::optional<bool> flag = LengthFlagOf(values);
        return flag ? factory.NewSequence(group, element, *flag) : nullptr;
    }
    return WithElementClass<F>(vr, [&]<class E>(std::type_identity<E>) -> iDDE* {
        using V = typename E::ValueType;
        if constexpr (NumericValue<V>) {
            return TInitDDE<typename V::Field::ValueType>(new E(group, element, vr))(vr, values);
        } else if constexpr (std::is_same_v<V, TurCharArray>) {
            return TInitDDE<std::string>(new E(group, element, vr))(vr, values);
        } else if constexpr (std::is_same_v<V, TurCVArray<char, TurLEV>>) {
            if (values.empty()) return new E(group, element, vr);
            const std::string* text = values.front().GetText();
            return text != nullptr ? new E(group, element, vr, *text) : nullptr;
        } else {
            if (values.empty()) return new E(group, element, vr);
            const TDDEBytes* bytes = values.front().GetBytes();
            return bytes != nullptr ? new E(group, element, vr, bytes->length, bytes->data) : nullptr;
        }
    });
}

// A new sequence or item with an empty set; undefined length puts its
// delimiter in it, before which later insertions go (tag order).
template <class E, class Delimiter>
iDDE* NewSetElement(uint16_t group, uint16_t element, uint16_t vr, TDicomTag delimiter, bool undefinedLength) {
    auto* made = new E(group, element, vr);
    if (undefinedLength) {
        made->GetHeader().SetVL(kUndefinedLength);
        made->GetValue().Insert(new Delimiter(delimiter, VR::Item));
    }
    return made;
}

}  // namespace NUV_dicom
