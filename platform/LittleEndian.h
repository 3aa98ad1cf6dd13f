#pragma once
// Numbers that files and streams hold little-endian, read and written
// whatever the host's byte order. Raw bytes are copied, never read through a
// cast pointer, since they are often unaligned.
//
//   const uint32_t count = platform::LoadLittleEndian<uint32_t>(header);
//   platform::StoreLittleEndian(header + 4, 1.5f);
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform {

template <class T>
T LoadLittleEndian(const uint8_t* at) {
    static_assert(std::is_arithmetic_v<T>);
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, at, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
void StoreLittleEndian(uint8_t* at, T value) {
    static_assert(std::is_arithmetic_v<T>);
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(at, bytes, sizeof(T));
}

}  // namespace platform
