#pragma once
// The top-level data set of a file, or its file meta group, with the
// transfer syntax it is encoded in. Size changes end here.
#include <cstdint>
#include <string>

#include "dicom/objects/uDDESet.h"

namespace NUV_dicom {

// The UID of a transfer-syntax code: 1 implicit VR little endian, 2 explicit
// little endian, 3 explicit big endian, 5 JPEG lossless, 6 RLE, 7 JPEG
// baseline; empty for 0 and every code without one.
std::string TransferSyntaxUID(uint8_t code);

class TurIOD : public TurDDESet<iDDE> {
public:
    TurIOD() : TurDDESet(0, 0) {}

    // Stores the code and its UID; a code without a UID is stored as 0.
    void SetTransferSyntax(uint8_t code);
    uint8_t GetTransferSyntax() const { return FTransferSyntaxCode; }
    std::string GetTransferSyntaxUID() const { return FTransferSyntaxUID; }

    uint8_t FTransferSyntaxCode = 0;
    std::string FTransferSyntaxUID;
};

}  // namespace NUV_dicom
