/*
 * Looks a UID up by code and keeps both fields in step.
 */
#include "dicom/objects/uIOD.h"

namespace NUV_dicom {

std::string TransferSyntaxUID(uint8_t code) {
    switch (code) {
        case 1: return "1.2.840.10008.1.2";
        case 2: return "1.2.840.10008.1.2.1";
        case 3: return "1.2.840.10008.1.2.2";
        case 5: return "1.2.840.10008.1.2.4.70";
        case 6: return "1.2.840.10008.1.2.5";
        case 7: return "1.2.840.10008.1.2.4.50";
        default: return "";
    }
}

void TurIOD::SetTransferSyntax(uint8_t code) {
    FTransferSyntaxUID = TransferSyntaxUID(code);
    // Code 4 has no case in the table, so it leaves code 0 and an empty UID.
    FTransferSyntaxCode = FTransferSyntaxUID.empty() ? 0 : code;
}

}  // namespace NUV_dicom
