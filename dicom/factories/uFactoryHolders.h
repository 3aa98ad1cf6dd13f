#pragma once
// The one place where a transfer-syntax code becomes a factory: a holder
// owns the element factory (TurDDEFactory) or data-set factory
// (TurIODFactory) of one code for as long as it lives.
//
//   TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
//   iDDE* element = holder.GetFactory()->NewDDE(tags::StudyDate, {"20240101"});
//
// Codes 0, 4 and above 7 hold none, and GetFactory() gives null.
#include <cstdint>
#include <memory>

#include "dicom/factories/uDDEFactory.h"
#include "dicom/factories/uIODFactory.h"

namespace NUV_dicom {

class TurDDEFactory {
public:
    explicit TurDDEFactory(uint8_t code);
    ~TurDDEFactory();
    TurDDEFactory(const TurDDEFactory&) = delete;
    TurDDEFactory& operator=(const TurDDEFactory&) = delete;

    // Owned by the holder: it must not outlive it.
    iDDEFactory* GetFactory() const { return FFactory.get(); }

private:
    std::unique_ptr<iDDEFactory> FFactory;
};

class TurIODFactory {
public:
    // The data-set factory carries the code, so that its new data sets are marked with it.
    explicit TurIODFactory(uint8_t code);
    ~TurIODFactory();
    TurIODFactory(const TurIODFactory&) = delete;
    TurIODFactory& operator=(const TurIODFactory&) = delete;

    iIODFactory* GetFactory() const { return FFactory.get(); }

private:
    std::unique_ptr<iIODFactory> FFactory;
};

}  // namespace NUV_dicom
