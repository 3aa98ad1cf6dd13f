/*
 * Finds the code of a UID by comparing the trimmed text with the UID of each listed code, so a
 * code left out of the list reads as Unknown.
 */
#include "dicom/factories/uTransferSyntax.h"

#include "dicom/objects/uIOD.h"
#include "platform/Text.h"

namespace NUV_dicom {

uint8_t TransferSyntaxCode(std::string_view uid) {
    const std::string trimmed = platform::trim(uid);
    for (uint8_t code : {TransferSyntax::ImplicitLittleEndian, TransferSyntax::ExplicitLittleEndian,
                         TransferSyntax::ExplicitBigEndian, TransferSyntax::JpegLossless, TransferSyntax::Rle,
                         TransferSyntax::JpegBaseline})
        if (trimmed == TransferSyntaxUID(code)) return code;
    return TransferSyntax::Unknown;
}

}  // namespace NUV_dicom
