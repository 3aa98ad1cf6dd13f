#pragma once
// The data-set factory of one transfer-syntax family: it runs the loop over
// the raw bytes of a data set, copies and fills data sets, and answers the
// questions its element factory asks about the data set being built.
// TurIODFactoryTemplate<F> embeds the element factory F; the holder
// TurIODFactory (uFactoryHolders.h) makes the one for a transfer-syntax code.
#include <cstdint>
#include <memory>
#include <string>

#include "dicom/factories/uDDEFactory.h"
#include "dicom/factories/uReadFailure.h"
#include "dicom/objects/uIOD.h"

namespace NUV_dicom {

class iIODFactory {
public:
    virtual ~iIODFactory() = default;

    // A new empty data set marked with the factory's transfer syntax; the caller owns it.
    virtual TurIOD* NewIOD() = 0;
    // The source's elements converted into the factory's classes and
    // inserted into target in tag order, except group lengths of groups
    // above 0002, which would no longer be right. Ends at the first element that cannot be converted, leaving an
    // element of its tag without values in its place, and gives false.
    virtual bool CopyIOD(TurIOD* target, TurDDESet<iDDE>* source) = 0;
    virtual bool CopyIODForward(TurIOD* target, TurDDESet<iDDE>* source) = 0;
    // Every element of every set, in order, converted into target; ends at
    // the first that cannot be converted (nothing inserted for it) with false.
    virtual bool FillIOD(TurIOD* target, int32_t count, TurDDESet<iDDE>* const* sets) = 0;
    // Reads the data set in `size` bytes at buffer, in the byte order of
    // target's transfer syntax; size becomes the bytes consumed. False when
    // an element cannot be read (the read ends there with an element of its
    // tag without values, unless drop), when an element is out of tag order
    // (kept unless drop; the read goes on), or when the elements do not end exactly at size.
    virtual bool ReadIOD(TurIOD* target, const uint8_t* buffer, uint32_t& size, bool drop) = 0;
    // The same up to and including the tag (group, element): the read stops
    // in front of a higher tag without reading it, and may end before size.
    virtual bool ReadIODUntil(TurIOD* target, const uint8_t* buffer, uint32_t& size, uint16_t group,
                              uint16_t element, bool drop) = 0;
    // The cause of the last ReadIOD or ReadIODUntil that gave false: its
    // first fault. Reset by every read.
    virtual const TReadFailure& GetReadFailure() const = 0;
};

template <class F>
class TurIODFactoryTemplate final : public iIODFactory {
public:
    // code: the transfer syntax of the data sets it makes (FTransferSyntaxCode);
    // the JPEG lossless and RLE element factory is made for it.
    explicit TurIODFactoryTemplate(uint8_t code);
    ~TurIODFactoryTemplate() override = default;
    TurIODFactoryTemplate(const TurIODFactoryTemplate&) = delete;
    TurIODFactoryTemplate& operator=(const TurIODFactoryTemplate&) = delete;

    TurIOD* NewIOD() override;
    bool CopyIOD(TurIOD* target, TurDDESet<iDDE>* source) override;
    bool CopyIODForward(TurIOD* target, TurDDESet<iDDE>* source) override;
    bool FillIOD(TurIOD* target, int32_t count, TurDDESet<iDDE>* const* sets) override;
    bool ReadIOD(TurIOD* target, const uint8_t* buffer, uint32_t& size, bool drop) override;
    bool ReadIODUntil(TurIOD* target, const uint8_t* buffer, uint32_t& size, uint16_t group, uint16_t element,
                      bool drop) override;
    const TReadFailure& GetReadFailure() const override { return FFailure; }

    F& GetDDEFactory() { return FFactory; }

    TurIOD* FTarget = nullptr;
    TurDDESet<iDDE>* FSource = nullptr;
    uint8_t FTransferSyntaxCode = 0;

private:
    // The element factory's services.
    void FAddDDE(iDDE* element);
    void FGetDDE(uint32_t tag, iDDE*& element, bool fromTarget);
    void FRemoveDDE(uint32_t tag);
    void FGetImageParameters(int& columns, int& rows, int& bitsStored, int& bitsAllocated,
                             std::string& photometricInterpretation, int& planarConfiguration, int& numberOfFrames);
    void FGetIconImageParameters(int& columns, int& rows, int& bitsStored, int& bitsAllocated, int& samplesPerPixel);

    // The reading loop of ReadIOD (limit empty) and ReadIODUntil.
    bool FRead(TurIOD* target, const uint8_t* buffer, uint32_t& size, const uint32_t* limit, bool drop);
    // The element at raw, or null with the reason in `why`; the library's
    // own errors (TurAssertion, std::out_of_range) stop here, any other
    // exception (std::bad_alloc) goes on to the caller.
    iDDE* FCreate(const uint8_t* raw, uint32_t remaining, std::string& why);
    // Keeps the first fault of a read.
    void FFail(std::string what, uint32_t position, const uint32_t* tag);
    // An element of the tag without values, or null when none can be made.
    iDDE* FPlaceholder(uint32_t tag);
    // An element the reading loop refuses: a tag below the last one read.
    bool FRejected(const iDDE& element) const;
    bool FCopy(TurDDESet<iDDE>& source, bool skipUnwanted, bool placeholderOnFailure);
    static F FMakeFactory(uint8_t code);

    F FFactory;
    TReadFailure FFailure;
};

}  // namespace NUV_dicom
