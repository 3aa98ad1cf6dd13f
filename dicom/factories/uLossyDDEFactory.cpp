#include "dicom/factories/uLossyDDEFactory.h"

#include <memory>

#include "dicom/factories/uPixelDataElements.h"

namespace NUV_dicom {

TurLossyDDEFactory::TurLossyDDEFactory() : TurLosslessDDEFactory(TransferSyntax::JpegBaseline, TAnyCode{}) {}

iDDE* TurLossyDDEFactory::Compress(iDDE* source) {
    if (source == nullptr) return nullptr;
    return NullOnMalformed([&]() -> iDDE* {
        TurImageParameters image;
        image.planarConfiguration = 0;  // the element goes once the frames are grey
        GetImageParameters(image.columns, image.rows, image.bitsStored, image.bitsAllocated,
                           image.photometricInterpretation, image.planarConfiguration, image.numberOfFrames);
        const std::optional<TNativeFrames> native = FNativeFrames(*source, image);
        if (!native) return nullptr;
        std::unique_ptr<iDDE> target(FEncodeFrames(*native, image, true));
        if (target == nullptr) return nullptr;
        // The frames are grey now, whatever they were. Grey frames keep their
        // samples, so an inverted (MONOCHROME1) image stays inverted.
        const char* photometric = image.photometricInterpretation == "MONOCHROME1" ? "MONOCHROME1" : "MONOCHROME2";
        PutInTarget(*this, NewDDE(tags::SamplesPerPixel, {1}));
        PutInTarget(*this, NewDDE(tags::PhotometricInterpretation, {photometric}));
        RemoveFromTarget(*this, tags::PlanarConfiguration);
        PutInTarget(*this, NewDDE(tags::LossyImageCompression, {"01"}));
        PutInTarget(*this, NewDDE(tags::LossyImageCompressionRatio, {"10"}));
        return target.release();
    });
}

}  // namespace NUV_dicom
