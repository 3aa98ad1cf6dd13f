#pragma once
// The element factory of JPEG baseline (code 7): the lossless factory's
// reading and copying, with frames encoded as grey baseline JPEG.
#include "dicom/factories/uLosslessDDEFactory.h"

namespace NUV_dicom {

class TurLossyDDEFactory : public TurLosslessDDEFactory {
public:
    TurLossyDDEFactory();

    // 11. Native 8-bit grey or RGB pixel data made encapsulated, one grey
    // baseline JPEG fragment per frame. The target data set then says
    // MONOCHROME2 (MONOCHROME1 stays), one sample per pixel, no planar
    // configuration, Lossy Image Compression "01" and ratio "10". Null for
    // other pixel data or when a frame cannot be encoded.
    iDDE* Compress(iDDE* source) override;
};

}  // namespace NUV_dicom
