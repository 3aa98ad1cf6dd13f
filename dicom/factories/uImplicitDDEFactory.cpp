/*
 * Turns implicit VR little endian bytes into elements, and builds or converts elements into the
 * same classes. Reading starts in CreateDDE and recurses: a sequence reads its items through
 * ReadSequenceItems, an item reads its children through CreateDDE again, and FDepth bounds the
 * nesting. Conversion sends pixel data to Decompress, which ends in native OB or OW. Failure is
 * reported as null, and a sequence or item that was only half read is freed by its unique_ptr.
 * CopyNativePixelData asks for the image parameters, so these must be available before native
 * pixel data is converted.
 */
#include "dicom/factories/uImplicitDDEFactory.h"

#include <memory>

#include "dicom/factories/uElementConversion.h"
#include "dicom/factories/uElementFamily.h"
#include "dicom/factories/uPixelDataElements.h"

namespace NUV_dicom {

using F = TImplicitFamily;

iDDE* TurImplicitDDEFactory::CreateDDE(const uint8_t* raw, uint32_t remaining) {
    return NullOnMalformed([&] { return FCreate(raw, remaining); });
}

// The size check comes first because the header takes 8 bytes, and the helpers called from here
// rely on it when they subtract 8 from remaining. Items and pixel data are picked by tag, before
// the VR counts; SQ, UN and delimiters are taken out before the class is looked up by VR.
iDDE* TurImplicitDDEFactory::FCreate(const uint8_t* raw, uint32_t remaining) {
    if (remaining < 8) return nullptr;
    const uint32_t tag = GetTagLEV(raw);
    if (tag == tags::Item) return ReadItem(raw, remaining, F::Item(raw).GetHeader().GetVL());
    if (tag == tags::PixelData) return CreatePixelDataDDE(raw, remaining);
    const TurItemHeader<TurLEV> header(raw);
    const uint16_t vr = header.GetVR();
    if (vr == VR::SQ) return ReadSequence(raw, remaining);
    if (vr == VR::UN) return CreateUNDDE(raw, remaining);
    if (vr == VR::Item) return nullptr;  // a delimiter outside a set
    iDDE* element = WithElementClass<F>(
        vr, [&]<class E>(std::type_identity<E>) { return ReadValueElement<E>(raw, remaining); });
    // A VR the factory does not interpret keeps its bytes.
    return element != nullptr ? element : ReadValueElement<F::LongBytes>(raw, remaining);
}

iDDE* TurImplicitDDEFactory::CreateUNDDE(const uint8_t* raw, uint32_t remaining) {
    const TurItemHeader<TurLEV> header(raw);
    // An undefined length gives no byte count to copy, so the end can be found only by reading
    // items up to the delimiter. With a stored length of 10, those 10 bytes are kept
    // uninterpreted.
    if (header.GetVL() == kUndefinedLength) return ReadSequence(raw, remaining);
    return ReadValueElement<F::LongBytes>(raw, remaining);
}

iDDE* TurImplicitDDEFactory::CreatePixelDataDDE(const uint8_t* raw, uint32_t remaining) {
    using PixelData = F::Long<TurCVArray<uint16_t, TurLEV>>;
    TurItemHeader<TurLEV> header(raw);
    // Replaces whatever VR the header came with, so that the element's VR agrees with the 16-bit
    // array class it is made of.
    header.vr.Set(VR::OW);
    const uint32_t length = ValueLengthOf(header);
    // Written as a subtraction because length + 8 could wrap in 32 bits. With 108 bytes remaining,
    // a length of 100 passes and 101 gives null.
    if (length > remaining - 8) return nullptr;
    return new PixelData(header, raw + 8, length);
}

bool TurImplicitDDEFactory::ReadSequenceItems(TurDDESet<iDDE>& set, const uint8_t* first, uint32_t available,
                                              uint32_t total) {
    return ReadChildren<F>(set, first, available, total, tags::SequenceDelimitationItem,
                           [&](const uint8_t* p, uint32_t left, uint32_t tag) -> iDDE* {
                               if (tag == tags::Item) {
                                   // The offset of this item from the start of the sequence value,
                                   // which ItemLengthWithin needs to set the item's own length
                                   // against total. An item at offset 40 in a value of 100 bytes
                                   // has 60 left, its header included.
                                   const auto used = static_cast<uint32_t>(p - first);
                                   // With fewer than 8 bytes left the header must not be read. The
                                   // 0 that stands in is not used, since ReadItem then gives null
                                   // at once.
                                   const uint32_t own = left >= 8 ? F::Item(p).GetHeader().GetVL() : 0;
                                   return ReadItem(p, left, ItemLengthWithin(own, total, used));
                               }
                               if (tag == tags::SequenceDelimitationItem) return ReadDelimiter(p, left);
                               return nullptr;
                           });
}

iDDE* TurImplicitDDEFactory::ReadSequence(const uint8_t* raw, uint32_t remaining) {
    // Every nested sequence comes through here again, so this guard is what keeps deeply nested
    // input from exhausting the stack.
    const TDepthGuard depth(FDepth);
    if (depth.TooDeep()) return nullptr;
    TurItemHeader<TurLEV> header(raw);
    header.vr.Set(VR::SQ);  // also for a tag the dictionary gives UN
    auto sequence = std::make_unique<F::Sequence>(header);
    // The flag covers the reading of the items below, so code reached from there can tell an
    // icon's elements from those of the main image.
    const TFlagGuard icon(FIconImageSequence, header.GetTag() == tags::IconImageSequence);
    if (!ReadSequenceItems(sequence->GetValue(), raw + 8, remaining - 8, header.GetVL())) return nullptr;
    return sequence.release();
}

iDDE* TurImplicitDDEFactory::ReadItem(const uint8_t* raw, uint32_t remaining, uint32_t length) {
    if (remaining < 8) return nullptr;
    auto item = std::make_unique<F::Item>(raw);
    const bool read = ReadChildren<F>(item->GetValue(), raw + 8, remaining - 8, length,
                                      tags::ItemDelimitationItem, [&](const uint8_t* p, uint32_t left, uint32_t tag) -> iDDE* {
                                          if (tag == tags::Item) return nullptr;  // no item directly in an item
                                          if (tag == tags::ItemDelimitationItem) return ReadDelimiter(p, left);
                                          // Set around the reading of this one child, so that
                                          // pixel data inside an item can be told from the pixel
                                          // data of the data set itself.
                                          const TFlagGuard nested(FNestedPixelData, tag == tags::PixelData);
                                          return CreateDDE(p, left);
                                      });
    if (!read) return nullptr;
    // A top-level item is read with its stored length, so this concerns items of a sequence for
    // which ItemLengthWithin gave another length.
    if (length != item->GetHeader().GetVL()) item->GetValue().FDoChange();  // the length read, not the one stored
    return item.release();
}

iDDE* TurImplicitDDEFactory::ReadDelimiter(const uint8_t* raw, uint32_t remaining) {
    return ReadDelimiterOf<F>(raw, remaining);
}

iDDE* TurImplicitDDEFactory::ConvertDDE(iDDE* source) {
    auto pixels = [this](iDDE* pixelData) { return Decompress(pixelData); };
    TElementConversion<F, decltype(pixels), decltype(pixels)> conversion(*this, FDepth, pixels, pixels, true);
    return NullOnMalformed([&] { return conversion.Convert(source); });
}

// A copy takes the whole conversion path, so encapsulated pixel data is decoded here as well.
iDDE* TurImplicitDDEFactory::CopyDDE(iDDE* source) { return ConvertDDE(source); }

// The item and pixel data tags are handled before the general path because their first value has a
// special meaning. Pixel data without values becomes an empty element, but a first value that is
// not a byte block gives null.
iDDE* TurImplicitDDEFactory::NewDDE(uint16_t group, uint16_t element, const TDDEValueList& values) {
    const uint32_t tag = MakeTag(group, element);
    if (tag == tags::Item) {
        const std::optional<bool> flag = LengthFlagOf(values);
        return flag ? NewItem(*flag) : nullptr;
    }
    if (tag == tags::PixelData) {
        if (values.empty()) return NewOWPixelData(VR::OW, 0, nullptr);
        const TDDEBytes* bytes = values.front().GetBytes();
        return bytes != nullptr ? NewOWPixelData(VR::OW, bytes->length, static_cast<const uint8_t*>(bytes->data))
                                : nullptr;
    }
    return NewElementOf<F>(*this, group, element, values);
}

iDDE* TurImplicitDDEFactory::NewSequence(uint16_t group, uint16_t element, bool undefinedLength) {
    return NewSetElement<F::Sequence, F::Delimiter>(group, element, VR::SQ, tags::SequenceDelimitationItem, undefinedLength);
}

iDDE* TurImplicitDDEFactory::NewItem(bool undefinedLength) {
    return NewSetElement<F::Item, F::Delimiter>(tags::Item.group, tags::Item.element, VR::Item,
                                                                  tags::ItemDelimitationItem, undefinedLength);
}

iDDE* TurImplicitDDEFactory::NewDelimiter(uint16_t group, uint16_t element) {
    return new F::Delimiter(group, element, VR::Item);
}

iDDE* TurImplicitDDEFactory::NewPixelData(uint16_t, int32_t count, const TFrameBuffer* frames) {
    const std::optional<std::vector<uint8_t>> joined = JoinFrames(count, frames);
    if (!joined) return nullptr;
    return NewOWPixelData(VR::OW, uint32_t(joined->size()), joined->empty() ? nullptr : joined->data());
}

iDDE* TurImplicitDDEFactory::NewOWPixelData(uint16_t, uint32_t length, const uint8_t* data) {
    using PixelData = F::Long<TurCVArray<uint16_t, TurLEV>>;
    return new PixelData(tags::PixelData, VR::OW, length, static_cast<const void*>(data));
}

iDDE* TurImplicitDDEFactory::CopyNativePixelData(iDDE* source) {
    if (source->GetVR() == VR::OW) {
        if (const auto* words = source->AsCVArray<uint16_t, TurBEV>()) {
            auto* copy = new F::Long<TurCVArray<uint16_t, TurLEV>>(tags::PixelData, VR::OW, words->GetSize(),
                                                                   static_cast<const void*>(nullptr));
            auto& target = copy->GetValue();
            // Values are carried over as numbers, which reverses the bytes: 12 34 in the
            // big-endian source reads as 0x1234 and is stored as 34 12.
            for (uint32_t i = 0; i < words->GetCount(); ++i) target.SetValue(i, words->GetValue(i));
            return copy;
        }
    }
    // bitsAllocated starts at 0, so if the query leaves it untouched the result is OB. Samples of
    // 12 bits in 16 allocated give OW, samples in 8 allocated give OB.
    int columns = -1, rows = -1, bitsStored = -1, bitsAllocated = 0, planar = -1, frames = -1;
    std::string photometric = "NO";
    GetImageParameters(columns, rows, bitsStored, bitsAllocated, photometric, planar, frames);
    const uint32_t size = source->GetValueSize();
    const uint8_t* bytes = source->GetBuffer();
    if (bitsAllocated > 8)
        return new F::Long<TurCVArray<uint16_t, TurLEV>>(tags::PixelData, VR::OW, size, static_cast<const void*>(bytes));
    return new F::Long<TurCVArray<uint8_t, TurLEV>>(tags::PixelData, VR::OB, size, static_cast<const void*>(bytes));
}

iDDE* TurImplicitDDEFactory::Decompress(iDDE* source) {
    if (source == nullptr) return nullptr;
    return NullOnMalformed([&]() -> iDDE* {
        // A defined length means native pixel data, which needs no codec. For encapsulated data
        // the decoder's own words flag, not the image parameters, chooses between OW and OB.
        if (!IsUndefinedLength(source)) return CopyNativePixelData(source);
        const std::optional<TDecodedPixelData> decoded = DecodePixelData(*this, *source);
        if (!decoded) return nullptr;
        const uint32_t size = uint32_t(decoded->bytes.size());
        const void* bytes = decoded->bytes.data();
        if (decoded->words) return NewOWPixelData(VR::OW, size, decoded->bytes.data());
        return new F::Long<TurCVArray<uint8_t, TurLEV>>(tags::PixelData, VR::OB, size, bytes);
    });
}

}  // namespace NUV_dicom
