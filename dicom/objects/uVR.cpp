/*
 * Unpacks a VR code into its two letters, builds one from the data dictionary's entry for a tag,
 * and picks the pad byte by VR.
 */
#include "dicom/objects/uVR.h"

#include "dicom/objects/uDDEInfoTable.h"

namespace NUV_dicom {

std::string VRText(uint16_t code) {
    return std::string{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
}

uint16_t DictionaryVR(uint16_t group, uint16_t element) {
    const char* letters = NUV_dicom::DDEInfoTable().GetInfo(group, element)->VR;
    // The letters are tested in order, so an empty text is not read past its end; one letter alone
    // also gives UN.
    if (letters == nullptr || letters[0] == '\0' || letters[1] == '\0') return VR::UN;
    return static_cast<uint16_t>(static_cast<unsigned char>(letters[0]) |
                                 (static_cast<unsigned char>(letters[1]) << 8));
}

char PadByteOf(uint16_t code) {
    switch (code) {
        case VR::AE: case VR::CS: case VR::IS: case VR::LO: case VR::LT:
        case VR::PN: case VR::SH: case VR::ST: case VR::TM: case VR::UT:
            return ' ';
        default:
            return '\0';
    }
}

}  // namespace NUV_dicom
