#include "dicom/factories/uFactoryHolders.h"

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "dicom/factories/uTransferSyntax.h"

namespace NUV_dicom {

namespace {

// SEAM(pixel): the JPEG and RLE codes get the lossless and lossy factories
// once they exist; until then their elements outside the pixel data are
// read and made by the explicit little-endian factory, which they extend.
using TJpegLosslessAndRleFactory = TurExplicitDDEFactory<TurLEV>;
using TJpegBaselineFactory = TurExplicitDDEFactory<TurLEV>;

template <class F>
std::unique_ptr<iIODFactory> NewIODFactory(uint8_t code) {
    auto factory = std::make_unique<TurIODFactoryTemplate<F>>();
    factory->FTransferSyntaxCode = code;
    return factory;
}

}  // namespace

TurDDEFactory::TurDDEFactory(uint8_t code) {
    switch (code) {
        case TransferSyntax::ImplicitLittleEndian: FFactory = std::make_unique<TurImplicitDDEFactory>(); break;
        case TransferSyntax::ExplicitLittleEndian: FFactory = std::make_unique<TurExplicitDDEFactory<TurLEV>>(); break;
        case TransferSyntax::ExplicitBigEndian: FFactory = std::make_unique<TurExplicitDDEFactory<TurBEV>>(); break;
        case TransferSyntax::JpegLossless:
        case TransferSyntax::Rle: FFactory = std::make_unique<TJpegLosslessAndRleFactory>(); break;
        case TransferSyntax::JpegBaseline: FFactory = std::make_unique<TJpegBaselineFactory>(); break;
        default: break;
    }
}

TurDDEFactory::~TurDDEFactory() = default;

TurIODFactory::TurIODFactory(uint8_t code) {
    switch (code) {
        case TransferSyntax::ImplicitLittleEndian: FFactory = NewIODFactory<TurImplicitDDEFactory>(code); break;
        case TransferSyntax::ExplicitLittleEndian: FFactory = NewIODFactory<TurExplicitDDEFactory<TurLEV>>(code); break;
        case TransferSyntax::ExplicitBigEndian: FFactory = NewIODFactory<TurExplicitDDEFactory<TurBEV>>(code); break;
        case TransferSyntax::JpegLossless:
        case TransferSyntax::Rle: FFactory = NewIODFactory<TJpegLosslessAndRleFactory>(code); break;
        case TransferSyntax::JpegBaseline: FFactory = NewIODFactory<TJpegBaselineFactory>(code); break;
        default: break;
    }
}

TurIODFactory::~TurIODFactory() = default;

}  // namespace NUV_dicom
