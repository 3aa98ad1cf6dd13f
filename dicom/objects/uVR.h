#pragma once
// The VR code: the two VR letters in character order, so the first letter is
// the low byte of the 16-bit code ("OB" is 0x424F). It has no byte order.
#include <cstdint>
#include <string>

#include "dicom/objects/uByteOrder.h"

namespace NUV_dicom {

constexpr uint16_t MakeVR(const char (&letters)[3]) {
    return static_cast<uint16_t>(static_cast<unsigned char>(letters[0]) |
                                 (static_cast<unsigned char>(letters[1]) << 8));
}

// The VR codes the library names. "no" marks items and delimiters and keeps
// odd value lengths; "NO" marks fragment items padded to even length.
namespace VR {
inline constexpr uint16_t AE = MakeVR("AE"), AS = MakeVR("AS"), AT = MakeVR("AT"), CS = MakeVR("CS"),
                          DA = MakeVR("DA"), DS = MakeVR("DS"), DT = MakeVR("DT"), FD = MakeVR("FD"),
                          FL = MakeVR("FL"), IS = MakeVR("IS"), LO = MakeVR("LO"), LT = MakeVR("LT"),
                          OB = MakeVR("OB"), OF = MakeVR("OF"), OW = MakeVR("OW"), PN = MakeVR("PN"),
                          SH = MakeVR("SH"), SL = MakeVR("SL"), SQ = MakeVR("SQ"), SS = MakeVR("SS"),
                          ST = MakeVR("ST"), TM = MakeVR("TM"), UI = MakeVR("UI"), UL = MakeVR("UL"),
                          UN = MakeVR("UN"), US = MakeVR("US"), UT = MakeVR("UT");
inline constexpr uint16_t Item = MakeVR("no");
inline constexpr uint16_t PaddedItem = MakeVR("NO");
}  // namespace VR

// The two letters of a code as a text of exactly two characters.
std::string VRText(uint16_t code);

// The first two letters of the dictionary's VR of a tag ("UN" when it has none).
uint16_t DictionaryVR(uint16_t group, uint16_t element);

// The byte that pads a value of this VR to even length: a space for the
// texts that are trimmed of spaces, zero for every other VR.
char PadByteOf(uint16_t code);

class TurVR : public TurVF<uint16_t, TurLEV> {
public:
    TurVR() = default;
    explicit TurVR(uint16_t code) { Set(code); }
    std::string GetText() const { return VRText(Get()); }
};

}  // namespace NUV_dicom
