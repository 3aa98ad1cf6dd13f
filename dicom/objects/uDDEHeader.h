#pragma once
// The header of a data element: tag, VR and value length, in one of six wire
// forms. K = 1 puts two reserved bytes before a 32-bit length; LenT is the
// width of the length; ByteOrder that of every number. The forms with a
// 32-bit length and K = 0 carry no VR on the wire: theirs comes from the
// data dictionary.
//
//   form (K, LenT)        wire bytes
//   0, uint32_t (no VR)   group, element, length(4)                      8
//   0, uint16_t           group, element, VR letters, length(2)          8
//   1, uint32_t           group, element, VR letters, 00 00, length(4)  12
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dicom/objects/uByteOrder.h"
#include "dicom/objects/uVR.h"

namespace NUV_dicom {

template <int K, class LenT, template <class> class ByteOrder>
class TurDDEHeader {
    static_assert(K == 0 || K == 1);
    static_assert(std::is_same_v<LenT, uint32_t> || std::is_same_v<LenT, uint16_t>);
    static_assert(K == 0 || std::is_same_v<LenT, uint32_t>);

public:
    static constexpr bool HasVROnWire = K == 1 || std::is_same_v<LenT, uint16_t>;
    static constexpr bool HasLongLength = std::is_same_v<LenT, uint32_t>;
    static constexpr uint32_t WireSize = K == 1 ? 12 : 8;
    using Order = ByteOrder<uint16_t>;

    TurTag<ByteOrder> tag;
    TurVR vr;
    TurVL<LenT, ByteOrder> length;

    // Reads a header laid out as on the wire; numbers stay in stored order.
    // The caller guarantees WireSize readable bytes.
    explicit TurDDEHeader(const void* raw) {
        const auto* bytes = static_cast<const unsigned char*>(raw);
        tag.group.SetBytes(bytes);
        tag.element.SetBytes(bytes + 2);
        if constexpr (HasVROnWire) {
            vr.SetBytes(bytes + 4);
            length.SetBytes(bytes + (K == 1 ? 8 : 6));
        } else {
            length.SetBytes(bytes + 4);
            vr.Set(LookUpVR());
        }
    }

    // From host values, stored in the header's byte order.
    TurDDEHeader(uint16_t group, uint16_t element, uint16_t vrCode, uint32_t valueLength) {
        tag.group.Set(group);
        tag.element.Set(element);
        vr.Set(vrCode);
        length.Set(static_cast<LenT>(valueLength));
    }

    uint16_t GetGroup() const { return tag.group.Get(); }
    uint16_t GetElement() const { return tag.element.Get(); }
    uint32_t GetTag() const { return tag.GetTag(); }
    uint16_t GetVR() const { return vr.Get(); }
    // The length in host order, a 16-bit length widened with zeros.
    uint32_t GetVL() const { return length.Get(); }
    void SetVL(uint32_t valueLength) { length.Set(static_cast<LenT>(valueLength)); }

    // Writes the wire form; reserved bytes are written as zero.
    void WriteTo(void* destination) const {
        auto* out = static_cast<unsigned char*>(destination);
        tag.WriteTo(out);
        if constexpr (HasVROnWire) {
            std::memcpy(out + 4, vr.GetBytes(), 2);
            if constexpr (K == 1) {
                out[6] = 0;
                out[7] = 0;
                std::memcpy(out + 8, length.GetBytes(), 4);
            } else {
                std::memcpy(out + 6, length.GetBytes(), 2);
            }
        } else {
            std::memcpy(out + 4, length.GetBytes(), 4);
        }
    }

private:
    uint16_t LookUpVR() const {
        const uint16_t group = GetGroup();
        // A private element of undefined length can only be a sequence.
        if (!ByteOrder<uint16_t>::IsBigEndian && (group & 1) && GetVL() == kUndefinedLength) return VR::SQ;
        return DictionaryVR(group, GetElement());
    }
};

// The header forms by name.
template <template <class> class ByteOrder>
using TurItemHeader = TurDDEHeader<0, uint32_t, ByteOrder>;  // implicit VR, items and delimiters
template <template <class> class ByteOrder>
using TurShortHeader = TurDDEHeader<0, uint16_t, ByteOrder>;  // explicit VR, 16-bit length
template <template <class> class ByteOrder>
using TurLongHeader = TurDDEHeader<1, uint32_t, ByteOrder>;  // explicit VR, 32-bit length

}  // namespace NUV_dicom
