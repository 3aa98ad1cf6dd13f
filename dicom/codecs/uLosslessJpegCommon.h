#pragma once
// Conventions that the lossless JPEG decoder and encoder share: markers,
// table layout, predictors, difference categories and sample access.
#include <bit>
#include <cstdint>
#include <cstring>

namespace NUV_dicom::lossless {

static_assert(std::endian::native == std::endian::little, "samples are stored as little-endian words");

enum Marker : uint8_t {
    SOF0 = 0xC0, SOF1 = 0xC1, SOF3 = 0xC3, DHT = 0xC4, RST0 = 0xD0, SOI = 0xD8, EOI = 0xD9,
    SOS = 0xDA, DQT = 0xDB, DRI = 0xDD, TEM = 0x01,
};

// A Huffman table as the stream carries it: code counts per length 1..16
// (counts[0] unused) and the values in order of increasing code length.
struct HuffmanTableDefinition {
    uint8_t counts[17] = {};
    uint8_t values[256] = {};
    int valueCount = 0;
};

// Prediction of selection value Ss from the samples to the left (Ra), above
// (Rb) and above-left (Rc), each an unsigned sample value.
template <int Ss>
inline int Predict(int ra, int rb, int rc) {
    if constexpr (Ss == 1) return ra;
    else if constexpr (Ss == 2) return rb;
    else if constexpr (Ss == 3) return rc;
    else if constexpr (Ss == 4) return ra + rb - rc;
    else if constexpr (Ss == 5) return ra + ((rb - rc) >> 1);
    else if constexpr (Ss == 6) return rb + ((ra - rc) >> 1);
    else if constexpr (Ss == 7) return (ra + rb) >> 1;
    else return 0;
}

// Category of a difference already reduced modulo 2^16 to -32768..32767;
// -32768 is category 16 (the difference 32768, which carries no further bits).
inline int Category(int diff) {
    const unsigned magnitude = unsigned(diff < 0 ? -diff : diff);
    return magnitude == 0 ? 0 : 32 - std::countl_zero(magnitude);
}

inline uint16_t LoadSample(const uint8_t* base, size_t index) {
    uint16_t v;
    std::memcpy(&v, base + 2 * index, 2);
    return v;
}

inline void StoreSample(uint8_t* base, size_t index, unsigned value) {
    const uint16_t v = uint16_t(value);
    std::memcpy(base + 2 * index, &v, 2);
}

constexpr int kMaxComponents = 4;
constexpr int kMaxDimension = 65535;

}  // namespace NUV_dicom::lossless
