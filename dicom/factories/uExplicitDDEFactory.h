#pragma once
// The element factory of the explicit VR encodings, little endian
// (TurLEV, also the base of the JPEG and RLE factories) and big endian
// (TurBEV). Numbers of headers and of numeric values are kept in the
// factory's byte order; texts and bytes are the same in both.
#include <cstdint>

#include "dicom/factories/uDDEFactory.h"

namespace NUV_dicom {

template <template <class> class ByteOrder>
class TurExplicitDDEFactory : public TurDDEFactoryBasis {
public:
    // An item is read as an item; pixel data goes to ReadPixelData first;
    // any other element is read by the VR in its header. A VR the factory
    // does not interpret (OD, OL, OV, SV, UC, UR, UV or newer) is read in
    // the long form and kept as its bytes; UN of undefined length is a
    // sequence whose items are implicit VR little endian.
    iDDE* CreateDDE(const uint8_t* raw, uint32_t remaining) override;
    // A new element of this factory's classes with the tag, VR and values of
    // source, whatever factory made it; null when it cannot be converted
    // whole (a VR without a class here, a value too long for the short
    // header form, a child of an item or sequence, or pixel data that its
    // conversion cannot bring over).
    iDDE* ConvertDDE(iDDE* source) override;
    iDDE* CopyDDE(iDDE* source) override;
    // The item tag gives NewItem (first value: the undefined-length flag);
    // the pixel data tag NewNativePixelData (first value: its bytes).
    iDDE* NewDDE(uint16_t group, uint16_t element, const TDDEValueList& values = {}) override;
    using iDDEFactory::NewDDE;
    // VR SQ whatever the dictionary holds for the tag.
    iDDE* NewSequence(uint16_t group, uint16_t element, bool undefinedLength) override;
    iDDE* NewItem(bool undefinedLength) override;
    // Native pixel data of VR vr (OB or OW) of all frames joined in order.
    iDDE* NewPixelData(uint16_t vr, int32_t count, const TFrameBuffer* frames) override;

    // 8. Native pixel data of VR OB or OW holding the bytes (in this
    // factory's byte order), padded to even; empty without bytes. Null for
    // another VR.
    virtual iDDE* NewNativePixelData(uint16_t vr, uint32_t length, const uint8_t* data);
    // 9. Native OB or OW pixel data read from raw (empty for an undefined
    // length); null for another VR, which CreateDDE then reads by its VR.
    virtual iDDE* ReadPixelData(const uint8_t* raw, uint32_t remaining);
    // 10. Pixel data of any factory in this factory's form: encapsulated
    // frames decoded (codec of FSourceTransferSyntax) into native OB or OW by
    // bits allocated, native pixel data copied (words swapped between byte
    // orders). Null when a frame cannot be decoded.
    virtual iDDE* Decompress(iDDE* source);

    // An item with its elements, a sequence with its items, and a delimiter,
    // read from at most `remaining` bytes; null when they cannot be read.
    // An item read to `length` (ItemLengthWithin) in place of its own takes
    // that length.
    iDDE* ReadItem(const uint8_t* raw, uint32_t remaining, uint32_t length);
    iDDE* ReadItem(const uint8_t* raw, uint32_t remaining);
    iDDE* ReadSequence(const uint8_t* raw, uint32_t remaining);
    iDDE* ReadDelimiter(const uint8_t* raw, uint32_t remaining);

private:
    // Native pixel data of any factory: OB up to 8 bits allocated, else OW.
    iDDE* FCopyNativePixelData(const iDDE& source);
    iDDE* FCreate(const uint8_t* raw, uint32_t remaining);
    iDDE* FReadUndefinedUN(const uint8_t* raw, uint32_t remaining);
};

extern template class TurExplicitDDEFactory<TurLEV>;
extern template class TurExplicitDDEFactory<TurBEV>;

}  // namespace NUV_dicom
