/*
 * Picks the factory class for a transfer-syntax code, once for single elements and once for whole
 * data sets. Both constructors switch over the same codes and pair each with the same element
 * factory class, so a code added to one belongs in the other too. The object made is owned by the
 * holder's unique_ptr and goes with it.
 */
#include "dicom/factories/uFactoryHolders.h"

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "dicom/factories/uLosslessDDEFactory.h"
#include "dicom/factories/uLossyDDEFactory.h"
#include "dicom/factories/uTransferSyntax.h"

namespace NUV_dicom {

namespace {

template <class F>
std::unique_ptr<iIODFactory> NewIODFactory(uint8_t code) {
    // The code goes along for every class, as the data-set factory marks new data sets with it
    // even where the element factory takes none.
    return std::make_unique<TurIODFactoryTemplate<F>>(code);
}

}  // namespace

TurDDEFactory::TurDDEFactory(uint8_t code) {
    switch (code) {
        case TransferSyntax::ImplicitLittleEndian: FFactory = std::make_unique<TurImplicitDDEFactory>(); break;
        case TransferSyntax::ExplicitLittleEndian: FFactory = std::make_unique<TurExplicitDDEFactory<TurLEV>>(); break;
        case TransferSyntax::ExplicitBigEndian: FFactory = std::make_unique<TurExplicitDDEFactory<TurBEV>>(); break;
        case TransferSyntax::JpegLossless:
        // One class serves both codes and is given the code to tell them apart.
        case TransferSyntax::Rle: FFactory = std::make_unique<TurLosslessDDEFactory>(code); break;
        case TransferSyntax::JpegBaseline: FFactory = std::make_unique<TurLossyDDEFactory>(); break;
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
        case TransferSyntax::Rle: FFactory = NewIODFactory<TurLosslessDDEFactory>(code); break;
        case TransferSyntax::JpegBaseline: FFactory = NewIODFactory<TurLossyDDEFactory>(code); break;
        default: break;
    }
}

TurIODFactory::~TurIODFactory() = default;

}  // namespace NUV_dicom
