#pragma once
// The element factory of implicit VR little endian: the data dictionary
// gives every element's VR, and all headers are the 8-byte implicit form.
#include <cstdint>

#include "dicom/factories/uDDEFactory.h"

namespace NUV_dicom {

class TurImplicitDDEFactory : public TurDDEFactoryBasis {
public:
    // An item (FFFE,E000) is read as an item even at the top level; pixel
    // data is native OW. A tag the dictionary gives UN (private elements,
    // public tags newer than the dictionary) keeps its bytes, or is read as
    // a sequence when its length is undefined. Delimiters outside a set give null.
    iDDE* CreateDDE(const uint8_t* raw, uint32_t remaining) override;
    // A new element of this factory's classes with the tag, VR and values of
    // source, whatever factory made it; null when it cannot be converted
    // whole (a VR without a class here, a value too long for the short
    // header form, a child of an item or sequence, or pixel data that its
    // conversion cannot bring over).
    iDDE* ConvertDDE(iDDE* source) override;
    iDDE* CopyDDE(iDDE* source) override;
    // The item tag gives NewItem (first value: the undefined-length flag);
    // the pixel data tag native OW pixel data (first value: its bytes).
    iDDE* NewDDE(uint16_t group, uint16_t element, const TDDEValueList& values = {}) override;
    using iDDEFactory::NewDDE;
    // VR SQ whatever the dictionary holds for the tag.
    iDDE* NewSequence(uint16_t group, uint16_t element, bool undefinedLength) override;
    iDDE* NewItem(bool undefinedLength) override;
    // Native OW pixel data of all frames joined in order (vr is not used).
    iDDE* NewPixelData(uint16_t vr, int32_t count, const TFrameBuffer* frames) override;

    // Native OW pixel data (7FE0,0010) holding the bytes, padded to even;
    // empty when there are none. vr is not used.
    iDDE* NewOWPixelData(uint16_t vr, uint32_t length, const uint8_t* data);
    // A delimiter (FFFE,E00D) or (FFFE,E0DD) of length 0.
    iDDE* NewDelimiter(uint16_t group, uint16_t element);
    // Native pixel data of any factory in this factory's classes: big-endian
    // words byte-reversed into OW; otherwise OW when bits allocated is above
    // 8, else OB, the bytes as they are.
    iDDE* CopyNativePixelData(iDDE* source);
    // Pixel data of any factory in this factory's classes: encapsulated
    // frames decoded (codec of FSourceTransferSyntax) into native OB or OW by
    // bits allocated, native pixel data through CopyNativePixelData. Null
    // when a frame cannot be decoded.
    iDDE* Decompress(iDDE* source);

    // Reads the items of a sequence value that starts at `first` (until
    // `total` bytes or the sequence delimiter) into set. Explicit VR readers
    // use it for UN of undefined length, whose items are implicit VR.
    bool ReadSequenceItems(TurDDESet<iDDE>& set, const uint8_t* first, uint32_t available, uint32_t total);

private:
    iDDE* FCreate(const uint8_t* raw, uint32_t remaining);
    iDDE* ReadSequence(const uint8_t* raw, uint32_t remaining);
    iDDE* ReadItem(const uint8_t* raw, uint32_t remaining, uint32_t length);
    iDDE* ReadDelimiter(const uint8_t* raw, uint32_t remaining);
    iDDE* CreateUNDDE(const uint8_t* raw, uint32_t remaining);
    iDDE* CreatePixelDataDDE(const uint8_t* raw, uint32_t remaining);
};

}  // namespace NUV_dicom
