#pragma once
// Numbers of an element are kept in the byte order of their transfer syntax,
// byte for byte as on the wire, and converted only when read or written.
// TurLEV keeps host (little-endian) order, TurBEV big-endian order.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dicom/objects/uTags.h"

namespace NUV_dicom {

// TurLEV copies its bytes as they stand and the tag readers assemble words
// from little-endian bytes: both take the host for little endian.
static_assert(std::endian::native == std::endian::little, "the element byte-order helpers need a little-endian host");

// One stored value in little-endian (host) order.
template <class T>
class TurLEV {
public:
    using ValueType = T;
    static constexpr bool IsBigEndian = false;

    T Get() const {
        T value;
        std::memcpy(&value, FBytes, sizeof(T));
        return value;
    }
    void Set(T value) { std::memcpy(FBytes, &value, sizeof(T)); }
    // The bytes as they stand on the wire.
    const unsigned char* GetBytes() const { return FBytes; }
    void SetBytes(const void* raw) { std::memcpy(FBytes, raw, sizeof(T)); }

private:
    unsigned char FBytes[sizeof(T)] = {};
};

// One stored value in big-endian order; converted with SwapBytes.
template <class T>
class TurBEV {
public:
    using ValueType = T;
    static constexpr bool IsBigEndian = true;

    // The value with its bytes in reverse order (floats as raw bytes).
    static T SwapBytes(T value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        std::reverse(bytes, bytes + sizeof(T));
        T swapped;
        std::memcpy(&swapped, bytes, sizeof(T));
        return swapped;
    }

    T Get() const {
        T stored;
        std::memcpy(&stored, FBytes, sizeof(T));
        return SwapBytes(stored);
    }
    void Set(T value) {
        const T stored = SwapBytes(value);
        std::memcpy(FBytes, &stored, sizeof(T));
    }
    const unsigned char* GetBytes() const { return FBytes; }
    void SetBytes(const void* raw) { std::memcpy(FBytes, raw, sizeof(T)); }

private:
    unsigned char FBytes[sizeof(T)] = {};
};

// One value field of type T in the given byte order: the element of numeric
// value sets. Its size is exactly sizeof(T), so a vector of fields is the
// wire form of the value.
template <class T, template <class> class ByteOrder>
class TurVF : public ByteOrder<T> {
public:
    TurVF() = default;
    explicit TurVF(T value) { this->Set(value); }
};

// A 16-bit group or element number.
template <template <class> class ByteOrder>
class TurNum : public TurVF<uint16_t, ByteOrder> {};

// A value length of 32 bits (LenT uint32_t) or 16 bits (LenT uint16_t).
template <class LenT, template <class> class ByteOrder>
class TurVL : public TurVF<LenT, ByteOrder> {};

// Group, then element, each in the byte order.
template <template <class> class ByteOrder>
class TurTag {
public:
    TurNum<ByteOrder> group;
    TurNum<ByteOrder> element;

    uint32_t GetTag() const { return (uint32_t{group.Get()} << 16) | element.Get(); }
    void WriteTo(void* destination) const {
        auto* out = static_cast<unsigned char*>(destination);
        std::memcpy(out, group.GetBytes(), 2);
        std::memcpy(out + 2, element.GetBytes(), 2);
    }
};

// The tag number (group << 16 | element) of raw element bytes, so that tags
// compare in DICOM order as unsigned numbers.
inline uint32_t GetTagLEV(const void* raw) {
    const auto* bytes = static_cast<const unsigned char*>(raw);
    return (uint32_t{bytes[1]} << 24) | (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[3]} << 8) | bytes[2];
}

inline uint32_t GetTagBEV(const void* raw) {
    const auto* bytes = static_cast<const unsigned char*>(raw);
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// A tag number from its two halves.
constexpr uint32_t MakeTag(uint16_t group, uint16_t element) { return (uint32_t{group} << 16) | element; }

inline constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;

}  // namespace NUV_dicom
