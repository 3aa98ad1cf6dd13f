#include "dicom/factories/uLossyDDEFactory.h"

namespace NUV_dicom {

TurLossyDDEFactory::TurLossyDDEFactory() : TurLosslessDDEFactory(TransferSyntax::JpegBaseline, TAnyCode{}) {}

iDDE* TurLossyDDEFactory::Compress(iDDE*) { return nullptr; }

}  // namespace NUV_dicom
