/*
 * Reads raw bytes into explicit VR elements, converts elements of other encodings into this form,
 * and makes new ones from values, for either byte order. Reading enters at CreateDDE, which picks
 * a reader by tag and then by VR; ReadSequence calls ReadItem, and ReadItem returns to CreateDDE
 * for its children. Conversion is driven by TElementConversion, while Decompress, NewPixelData and
 * NewDDE hand native pixel bytes to NewNativePixelData. The nesting count and the icon and nested
 * pixel flags are members shared by these calls, so they describe the element being worked on at
 * that moment.
 */
#include "dicom/factories/uExplicitDDEFactory.h"

#include <memory>

#include "dicom/factories/uElementConversion.h"
#include "dicom/factories/uElementFamily.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "dicom/factories/uPixelDataElements.h"

namespace NUV_dicom {

namespace {

bool IsUpperLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// Two upper-case letters: a VR, if perhaps one newer than the library.
bool LooksLikeVR(uint16_t code) { return IsUpperLetter(code & 0xFF) && IsUpperLetter(code >> 8); }

// The first letter goes into the low byte whatever the data set's byte order, because a VR is
// text: "US" (0x55 0x53) gives 0x5355. The caller must have checked that bytes 4 and 5 exist.
uint16_t VRAt(const uint8_t* raw) { return static_cast<uint16_t>(raw[4] | (raw[5] << 8)); }

}  // namespace

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::CreateDDE(const uint8_t* raw, uint32_t remaining) {
    return NullOnMalformed([&] { return FCreate(raw, remaining); });
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::FCreate(const uint8_t* raw, uint32_t remaining) {
    using F = TExplicitFamily<ByteOrder>;
    // Eight bytes cover the tag and either VR with a 16-bit length or, for an item, a 32-bit
    // length. Readers of long headers check for 12 themselves.
    if (remaining < 8) return nullptr;
    const uint32_t tag = F::TagAt(raw);
    // Items must be sorted out before the VR is read: an item header has no VR, and bytes 4 to 7
    // hold its length.
    if (tag == tags::Item) return ReadItem(raw, remaining);
    // Null is not final here: pixel data with a VR other than OB or OW goes on to the general
    // reading by VR below.
    if (tag == tags::PixelData)
        if (iDDE* pixels = ReadPixelData(raw, remaining)) return pixels;
    // ReadSequence and ReadItem take their own delimiters before coming here. A sequence delimiter
    // met inside an item does arrive here, and the null makes that item fail.
    if ((tag >> 16) == tags::Item.group) return nullptr;  // a delimiter outside a set
    const uint16_t vr = VRAt(raw);
    if (vr == VR::SQ) return ReadSequence(raw, remaining);
    // The 32-bit length sits at offset 8, hence the check for 12 bytes. A UN of defined length is
    // not parsed and stays a run of bytes.
    if (vr == VR::UN && remaining >= 12 && typename F::LongHeader(raw).GetVL() == kUndefinedLength)
        return FReadUndefinedUN(raw, remaining);
    // WithElementClass gives null both for a VR without a class and for a value that does not fit.
    // The callback runs only when there is a class, so this flag tells the two apart.
    bool known = false;
    iDDE* element = WithElementClass<F>(vr, [&]<class E>(std::type_identity<E>) {
        known = true;
        return ReadValueElement<E>(raw, remaining);
    });
    // Only a VR without a class here is read in the long form: a known VR
    // whose value does not fit is no element, not a long one of another length.
    if (known || !LooksLikeVR(vr)) return element;
    // For example, OD has no class in WithElementClass: it is read with a 32-bit length and its
    // bytes are kept in the order they came.
    return ReadValueElement<typename F::LongBytes>(raw, remaining);
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::FReadUndefinedUN(const uint8_t* raw, uint32_t remaining) {
    using F = TExplicitFamily<ByteOrder>;
    // Counts as a level of nesting just as ReadSequence does, since the value is read as a
    // sequence.
    const TDepthGuard depth(FDepth);
    if (depth.TooDeep()) return nullptr;
    // The header keeps VR UN, so the element is written back as it came.
    auto sequence = std::make_unique<typename F::Sequence>(typename F::LongHeader(raw));
    // The items inside are implicit VR little endian even when this factory is big endian, so
    // another factory has to read them.
    TurImplicitDDEFactory implicit;
    if (!implicit.ReadSequenceItems(sequence->GetValue(), raw + 12, remaining - 12, kUndefinedLength)) return nullptr;
    return sequence.release();
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::ReadPixelData(const uint8_t* raw, uint32_t remaining) {
    using F = TExplicitFamily<ByteOrder>;
    if (remaining < 12) return nullptr;
    const uint16_t vr = VRAt(raw);
    if (vr == VR::OB) return ReadValueElement<typename F::template Long<TurCVArray<uint8_t, TurLEV>>>(raw, remaining);
    if (vr == VR::OW)
        return ReadValueElement<typename F::template Long<typename F::template Words<uint16_t>>>(raw, remaining);
    return nullptr;
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::ReadSequence(const uint8_t* raw, uint32_t remaining) {
    using F = TExplicitFamily<ByteOrder>;
    const TDepthGuard depth(FDepth);
    if (depth.TooDeep() || remaining < 12) return nullptr;
    auto sequence = std::make_unique<typename F::Sequence>(raw);
    // An undefined length is the largest 32-bit number, so ReadChildren then stops at the
    // delimiter or fails when the bytes run out.
    const uint32_t total = sequence->GetHeader().GetVL();
    const TFlagGuard icon(FIconImageSequence, sequence->GetTag() == tags::IconImageSequence);
    const bool read = ReadChildren<F>(sequence->GetValue(), raw + 12, remaining - 12, total, tags::SequenceDelimitationItem,
                                      [&](const uint8_t* p, uint32_t left, uint32_t tag) -> iDDE* {
                                          if (tag == tags::Item) {
                                              // Bytes of the sequence value already taken by
                                              // earlier items. With a sequence length of 100 and
                                              // an item at 60 that states 50, 40 bytes are left, 8
                                              // of them header, so the item is read to 32.
                                              const auto used = static_cast<uint32_t>(p - (raw + 12));
                                              const uint32_t own = left >= 8 ? typename F::Item(p).GetHeader().GetVL() : 0;
                                              return ReadItem(p, left, ItemLengthWithin(own, total, used));
                                          }
                                          if (tag == tags::SequenceDelimitationItem) return ReadDelimiter(p, left);
                                          // Anything but an item or the sequence's own delimiter
                                          // fails the whole sequence; the children read so far are
                                          // freed with it.
                                          return nullptr;
                                      });
    return read ? sequence.release() : nullptr;
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::ReadItem(const uint8_t* raw, uint32_t remaining) {
    if (remaining < 8) return nullptr;
    return ReadItem(raw, remaining, typename TExplicitFamily<ByteOrder>::Item(raw).GetHeader().GetVL());
}

// `length` overrules the length in the item's header, which lets ReadSequence cut an item at the
// end of its sequence.
template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::ReadItem(const uint8_t* raw, uint32_t remaining, uint32_t length) {
    using F = TExplicitFamily<ByteOrder>;
    if (remaining < 8) return nullptr;
    auto item = std::make_unique<typename F::Item>(raw);
    const uint32_t total = length;
    const bool read = ReadChildren<F>(item->GetValue(), raw + 8, remaining - 8, total, tags::ItemDelimitationItem,
                                      [&](const uint8_t* p, uint32_t left, uint32_t tag) -> iDDE* {
                                          if (tag == tags::Item) return nullptr;  // no item directly in an item
                                          if (tag == tags::ItemDelimitationItem) return ReadDelimiter(p, left);
                                          const TFlagGuard nested(FNestedPixelData, tag == tags::PixelData);
                                          // Depth is not counted here. As an item directly in an
                                          // item is refused, each further level passes through
                                          // ReadSequence or FReadUndefinedUN, whose guards bound
                                          // the recursion.
                                          return CreateDDE(p, left);
                                      });
    if (!read) return nullptr;
    if (length != item->GetHeader().GetVL()) item->GetValue().FDoChange();  // the length read, not the one stored
    return item.release();
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::ReadDelimiter(const uint8_t* raw, uint32_t remaining) {
    return ReadDelimiterOf<TExplicitFamily<ByteOrder>>(raw, remaining);
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::ConvertDDE(iDDE* source) {
    // Top-level pixel data goes through the table (the JPEG and RLE
    // factories convert it their way); pixel data inside an item is always
    // made native by this encoding's own conversion.
    auto pixels = [this](iDDE* pixelData) { return Decompress(pixelData); };
    auto nestedPixels = [this](iDDE* pixelData) { return TurExplicitDDEFactory::Decompress(pixelData); };
    // FDepth goes in by reference because ConvertItem calls ConvertDDE for its children, which
    // makes a new conversion object each time; a count held in the object would start again at
    // every level. The false keeps private sequences at defined length, as their VR is written out
    // here.
    TElementConversion<TExplicitFamily<ByteOrder>, decltype(pixels), decltype(nestedPixels)> conversion(
        *this, FDepth, pixels, nestedPixels, false);
    return NullOnMalformed([&] { return conversion.Convert(source); });
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::CopyDDE(iDDE* source) {
    // A copy is a conversion into the factory's own encoding, so the same rules apply: group
    // lengths inside items are dropped and odd values are padded.
    return ConvertDDE(source);
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::Decompress(iDDE* source) {
    if (source == nullptr) return nullptr;
    return NullOnMalformed([&]() -> iDDE* {
        // Undefined length marks encapsulated frames, which need decoding; with a defined length
        // the pixels are native already and only VR and byte order may change.
        if (!IsUndefinedLength(source)) return FCopyNativePixelData(*source);
        std::optional<TDecodedPixelData> decoded = DecodePixelData(*this, *source);
        if (!decoded) return nullptr;
        // Decoded words arrive in little endian order, so only the big endian factory turns them.
        // Decoded bytes have no order to change.
        if constexpr (ByteOrder<uint16_t>::IsBigEndian)
            if (decoded->words) SwapWords(decoded->bytes);
        return NewNativePixelData(decoded->words ? VR::OW : VR::OB, uint32_t(decoded->bytes.size()),
                                  decoded->bytes.data());
    });
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::FCopyNativePixelData(const iDDE& source) {
    int columns = -1, rows = -1, bitsStored = -1, bitsAllocated = 0, planar = -1, frames = -1;
    std::string photometric = "NO";
    GetImageParameters(columns, rows, bitsStored, bitsAllocated, photometric, planar, frames);
    const uint8_t* bytes = source.GetBuffer();
    const uint32_t size = bytes != nullptr ? source.GetValueSize() : 0;
    // The VR follows the bits allocated, not the source's VR: 8-bit pixels that came as OW leave
    // as OB with the same bytes. If bitsAllocated is still 0, OB is chosen as well.
    if (bitsAllocated <= 8) return NewNativePixelData(VR::OB, size, bytes);
    // Words of the other byte order are turned round; any other value is
    // taken to hold its bytes in this factory's order already.
    using Other = std::conditional_t<ByteOrder<uint16_t>::IsBigEndian, TurCVArray<uint16_t, TurLEV>,
                                     TurCVArray<uint16_t, TurBEV>>;
    if (dynamic_cast<const Other*>(source.GetValueObject()) == nullptr) return NewNativePixelData(VR::OW, size, bytes);
    // Turned in a copy, so the source element stays as it was: the bytes 34 12 become 12 34.
    std::vector<uint8_t> turned(bytes, bytes + size);
    SwapWords(turned);
    return NewNativePixelData(VR::OW, size, turned.data());
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::NewPixelData(uint16_t vr, int32_t count, const TFrameBuffer* frames) {
    // Native pixel data has no frame boundaries, so the frames become one run of bytes. If they
    // cannot be joined, no element is made.
    const std::optional<std::vector<uint8_t>> joined = JoinFrames(count, frames);
    if (!joined) return nullptr;
    return NewNativePixelData(vr, uint32_t(joined->size()), joined->empty() ? nullptr : joined->data());
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::NewDDE(uint16_t group, uint16_t element, const TDDEValueList& values) {
    const uint32_t tag = MakeTag(group, element);
    if (tag == tags::Item) {
        // The first value of an item is its undefined-length flag; without values the item gets a
        // defined length.
        const std::optional<bool> flag = LengthFlagOf(values);
        return flag ? NewItem(*flag) : nullptr;
    }
    if (tag == tags::PixelData) {
        const TDDEBytes none;
        const TDDEBytes* bytes = values.empty() ? &none : values.front().GetBytes();
        // A first value that is not a byte run is refused, while no values at all give empty pixel
        // data.
        if (bytes == nullptr) return nullptr;
        if (iDDE* pixels = NewNativePixelData(DictionaryVR(group, element), bytes->length,
                                              static_cast<const uint8_t*>(bytes->data)))
            return pixels;
    }
    return NewElementOf<TExplicitFamily<ByteOrder>>(*this, group, element, values);
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::NewSequence(uint16_t group, uint16_t element, bool undefinedLength) {
    using F = TExplicitFamily<ByteOrder>;
    return NewSetElement<typename F::Sequence, typename F::Delimiter>(group, element, VR::SQ, tags::SequenceDelimitationItem,
                                                                       undefinedLength);
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::NewItem(bool undefinedLength) {
    using F = TExplicitFamily<ByteOrder>;
    return NewSetElement<typename F::Item, typename F::Delimiter>(tags::Item.group, tags::Item.element, VR::Item,
                                                                  tags::ItemDelimitationItem, undefinedLength);
}

template <template <class> class ByteOrder>
iDDE* TurExplicitDDEFactory<ByteOrder>::NewNativePixelData(uint16_t vr, uint32_t length, const uint8_t* data) {
    using F = TExplicitFamily<ByteOrder>;
    const void* bytes = data;
    // OW data must already be in this factory's byte order, since nothing is swapped here;
    // Decompress and FCopyNativePixelData turn the words beforehand.
    if (vr == VR::OB) return new typename F::template Long<TurCVArray<uint8_t, TurLEV>>(tags::PixelData, vr, length, bytes);
    if (vr == VR::OW)
        return new typename F::template Long<typename F::template Words<uint16_t>>(tags::PixelData, vr, length, bytes);
    return nullptr;
}

// The member bodies are in this source file, so other sources can link only to the byte orders
// instantiated here.
template class TurExplicitDDEFactory<TurLEV>;
template class TurExplicitDDEFactory<TurBEV>;

}  // namespace NUV_dicom
