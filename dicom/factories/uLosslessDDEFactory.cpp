#include "dicom/factories/uLosslessDDEFactory.h"

namespace NUV_dicom {

TurLosslessDDEFactory::TurLosslessDDEFactory(uint8_t transferSyntax) : FTransferSyntax(transferSyntax) {
    NUV_ASSERT(transferSyntax == TransferSyntax::JpegLossless || transferSyntax == TransferSyntax::Rle);
}

TurLosslessDDEFactory::TurLosslessDDEFactory(uint8_t transferSyntax, TAnyCode) : FTransferSyntax(transferSyntax) {}

iDDE* TurLosslessDDEFactory::NewPixelData(uint16_t, int32_t, const TFrameBuffer*) { return nullptr; }

iDDE* TurLosslessDDEFactory::ReadPixelData(const uint8_t* raw, uint32_t remaining) {
    return TurExplicitDDEFactory<TurLEV>::ReadPixelData(raw, remaining);
}

iDDE* TurLosslessDDEFactory::Decompress(iDDE*) { return nullptr; }

iDDE* TurLosslessDDEFactory::Compress(iDDE*) { return nullptr; }

}  // namespace NUV_dicom
