/*
 * Reads, builds and converts encapsulated pixel data for one transfer syntax, on top of the
 * explicit little endian factory. Reading keeps the fragments as they stand. Conversion enters at
 * Decompress, which despite its name normally ends in encapsulated data: native pixels are
 * encoded, frames already in FTransferSyntax are regrouped without decoding, and frames of another
 * codec are decoded and encoded again. FSourceTransferSyntax must therefore name the source's
 * syntax before a conversion starts. New elements start from NewPixelData, which lays down an
 * offset table and a delimiter before frames are appended.
 */
#include "dicom/factories/uLosslessDDEFactory.h"

#include <limits>
#include <memory>

#include "dicom/factories/uElementFamily.h"
#include "dicom/factories/uPixelDataElements.h"
#include "dicom/objects/uFrames.h"

namespace NUV_dicom {

namespace {

using F = TExplicitFamily<TurLEV>;
using Encapsulated = F::Long<TurEPDValue>;
using OffsetTable = F::ItemForm<TurCVArray<uint32_t, TurLEV>>;
using Fragment = F::ItemForm<TurCVArray<uint8_t, TurLEV>>;

// The item header at raw: its length, or empty when the item with its value
// would pass the `remaining` bytes.
std::optional<uint32_t> ItemLength(const uint8_t* raw, uint32_t remaining) {
    // This check must precede the subtraction below, which would wrap for fewer than 8 bytes. With
    // 20 bytes remaining, a length of 12 passes and 13 does not; an undefined length is refused
    // too, being larger than any possible remainder.
    if (remaining < 8) return std::nullopt;
    const uint32_t length = TurItemHeader<TurLEV>(raw).GetVL();
    if (length > remaining - 8) return std::nullopt;
    return length;
}

}  // namespace

namespace {

// True when a frame of `size` bytes still fits a value of at most 4 GiB that
// is `total` bytes now; total then grows by what the frame adds (its table
// entry, its item header and its bytes padded to even).
bool FrameFits(uint64_t& total, uint32_t size) {
    if (total + size + 10 > std::numeric_limits<uint32_t>::max()) return false;
    // A frame of 101 bytes adds 4 + 8 + 101 + 1 = 114. A refused frame leaves total as it was.
    total += 4 + 8 + uint64_t(size) + (size & 1);
    return true;
}

}  // namespace

TurLosslessDDEFactory::TurLosslessDDEFactory(uint8_t transferSyntax) : FTransferSyntax(transferSyntax) {
    NUV_ASSERT(transferSyntax == TransferSyntax::JpegLossless || transferSyntax == TransferSyntax::Rle);
}

// Takes a code without the check above. FEncodeFrames still gives null for a code that CodecOf has
// no codec for.
TurLosslessDDEFactory::TurLosslessDDEFactory(uint8_t transferSyntax, TAnyCode) : FTransferSyntax(transferSyntax) {}

// The VR argument is ignored and the element is always OB of undefined length. Null frames give an
// element with just an empty offset table and the delimiter, which FEncodeFrames uses as its
// starting point. All frames are checked before any is appended, so a bad one gives null and not a
// partly filled element.
iDDE* TurLosslessDDEFactory::NewPixelData(uint16_t, int32_t count, const TFrameBuffer* frames) {
    auto pixels = std::make_unique<Encapsulated>(tags::PixelData, VR::OB);
    pixels->GetHeader().SetVL(kUndefinedLength);
    TurEPDValue& value = pixels->GetValue();
    value.Add(new OffsetTable(tags::Item, VR::Item));
    value.Add(new F::Delimiter(tags::SequenceDelimitationItem, VR::Item));
    if (frames == nullptr) return pixels.release();
    std::vector<TurFrames::TFrameBytes> bytes;
    uint64_t size = value.GetSize();
    for (int32_t i = 0; i < count; ++i) {
        // A frame of size 0 may come without a buffer; one with a size may not.
        if (frames[i].size > 0 && frames[i].buffer == nullptr) return nullptr;
        if (!FrameFits(size, frames[i].size)) return nullptr;
        bytes.push_back({frames[i].size, frames[i].buffer});
    }
    value.FFrames.AppendFrames(bytes, true);
    return pixels.release();
}

iDDE* TurLosslessDDEFactory::ReadPixelData(const uint8_t* raw, uint32_t remaining) {
    // Pixel data inside an item, and pixel data of defined length, is left to the base class. The
    // size test stands before the header is read because the long header takes 12 bytes.
    if (FNestedPixelData || remaining < 12 || TurLongHeader<TurLEV>(raw).GetVL() != kUndefinedLength)
        return TurExplicitDDEFactory<TurLEV>::ReadPixelData(raw, remaining);
    return NullOnMalformed([&]() -> iDDE* { return FReadEncapsulated(raw, remaining); });
}

// Walks the items with position, which starts behind the 12-byte header and never passes
// remaining, so the subtractions cannot wrap. A value that begins with the delimiter has no offset
// table and no fragments.
iDDE* TurLosslessDDEFactory::FReadEncapsulated(const uint8_t* raw, uint32_t remaining) {
    auto pixels = std::make_unique<Encapsulated>(TurLongHeader<TurLEV>(raw));
    TurEPDValue& value = pixels->GetValue();
    uint32_t position = 12;
    if (remaining - position < 8) return nullptr;
    if (GetTagLEV(raw + position) != tags::SequenceDelimitationItem) {
        // The first item is the offset table, whatever its tag.
        const uint8_t* item = raw + position;
        // An undefined length here cannot be stepped over, so an empty table takes the item's
        // place and reading goes on right behind its 8-byte header.
        if (TurItemHeader<TurLEV>(item).GetVL() == kUndefinedLength) {
            value.Add(new OffsetTable(tags::Item, VR::Item));
            position += 8;
        } else {
            const std::optional<uint32_t> length = ItemLength(item, remaining - position);
            // The entries are 32-bit offsets, so a length such as 6 is refused. A table of 8 bytes
            // holds two entries and moves position from 12 to 28.
            if (!length || *length % 4 != 0) return nullptr;
            value.Add(new OffsetTable(item));
            position += 8 + *length;
        }
        while (true) {
            if (remaining - position < 8) return nullptr;  // no delimiter before the end
            const uint32_t tag = GetTagLEV(raw + position);
            if (tag == tags::SequenceDelimitationItem) break;
            if (tag != tags::Item) return nullptr;
            // Checked before the Fragment is made, because that constructor gets only a pointer
            // and no limit.
            const std::optional<uint32_t> length = ItemLength(raw + position, remaining - position);
            if (!length) return nullptr;
            value.Add(new Fragment(raw + position));  // the bytes as they are, odd lengths kept
            position += 8 + *length;
        }
    }
    iDDE* delimiter = ReadDelimiter(raw + position, remaining - position);
    if (delimiter == nullptr) return nullptr;
    value.Add(delimiter);
    return pixels.release();
}

iDDE* TurLosslessDDEFactory::Decompress(iDDE* source) {
    // Pixel data of an icon image goes through the base class conversion and is not encoded with
    // this factory's codec.
    if (FIconImageSequence) return TurExplicitDDEFactory<TurLEV>::Decompress(source);
    if (source == nullptr) return nullptr;
    return NullOnMalformed([&]() -> iDDE* {
        if (!IsUndefinedLength(source)) return Compress(source);
        if (FSourceTransferSyntax == FTransferSyntax) return FCopyEncapsulated(*source);
        // Frames of another codec are decoded and encoded again, so that
        // they agree with this factory's transfer syntax.
        const std::unique_ptr<iDDE> native(TurExplicitDDEFactory<TurLEV>::Decompress(source));
        return native != nullptr ? Compress(native.get()) : nullptr;
    });
}

iDDE* TurLosslessDDEFactory::FCopyEncapsulated(const iDDE& source) {
    int columns = -1, rows = -1, bitsStored = -1, bitsAllocated = -1, planar = -1, numberOfFrames = 0;
    std::string photometric = "NO";
    GetImageParameters(columns, rows, bitsStored, bitsAllocated, photometric, planar, numberOfFrames);
    const std::optional<TFrameBytes> frames = GatherFrames(source, numberOfFrames, FTransferSyntax != TransferSyntax::Rle);
    // A copy whose frames no longer match Number of Frames would lose images.
    if (!frames || frames->size() != size_t(numberOfFrames)) return nullptr;
    // These entries point into frames, which has to stay alive until NewPixelData returns.
    std::vector<TFrameBuffer> buffers;
    for (const std::vector<uint8_t>& frame : *frames)
        buffers.push_back({uint32_t(frame.size()), frame.empty() ? nullptr : frame.data()});
    return NewPixelData(VR::OB, int32_t(buffers.size()), buffers.data());
}

// Cuts native pixel data into frames of equal size, or gives empty when the image parameters and
// the value do not agree. With 3 frames of 9 bytes, 27 are needed: a padded value of 28 passes,
// one of 26 does not. The product is taken in 64 bits so that a large image cannot wrap and seem
// to fit.
std::optional<TurLosslessDDEFactory::TNativeFrames> TurLosslessDDEFactory::FNativeFrames(
    const iDDE& source, const TurImageParameters& image) {
    if (source.GetVR() != VR::OB && source.GetVR() != VR::OW) return std::nullopt;
    const std::optional<TojFrameFormat> format = TurPixelDataCompressor::FrameFormat(image);
    if (!format || image.numberOfFrames <= 0) return std::nullopt;
    TNativeFrames native;
    native.bytes = LittleEndianPixelBytes(source);
    native.frameSize = uint32_t(format->FrameBytes());
    // The value holds every frame whole (a pad byte may follow).
    if (uint64_t(native.frameSize) * uint64_t(image.numberOfFrames) > native.bytes.size()) return std::nullopt;
    native.count = image.numberOfFrames;
    return native;
}

iDDE* TurLosslessDDEFactory::FEncodeFrames(const TNativeFrames& native, const TurImageParameters& image,
                                          bool lossy) {
    std::unique_ptr<iDDE> target(NewPixelData(VR::OB, 0, nullptr));
    TurFrames& frames = target->GetEPDValue()->FFrames;
    const std::optional<TojFrameCodec> codec = TurPixelDataCompressor::CodecOf(FTransferSyntax);
    if (!codec) return nullptr;
    // Every frame is encoded before any goes in, so that they go in at once.
    std::vector<std::vector<uint8_t>> encodedFrames;
    std::vector<TurFrames::TFrameBytes> bytes;
    uint64_t total = target->GetSize();
    for (int f = 0; f < native.count; ++f) {
        // The frame index is widened before multiplying, since the offset of a late frame can
        // exceed 32 bits.
        const uint8_t* frame = native.bytes.data() + uint64_t(f) * native.frameSize;
        const TurPixelDataCompressor compressor;
        std::vector<uint8_t> encoded;
        uint32_t size = 0;
        if (lossy) {
            const int64_t made = compressor.LossyEncode(frame, native.frameSize, encoded, image);
            // The lossy encoder returns the encoded size itself, and zero or less counts as
            // failure.
            if (made <= 0) return nullptr;
            size = uint32_t(made);
        } else if (!compressor.LossLessEncode(*codec, frame, native.frameSize, encoded, size, image)) {
            return nullptr;
        }
        if (!FrameFits(total, size)) return nullptr;
        // Has to come before the pointer is taken below, as resizing could move the bytes. The
        // pointers already in the list survive the growth of encodedFrames, because moving a
        // vector keeps its heap buffer.
        encoded.resize(size);
        encodedFrames.push_back(std::move(encoded));
        bytes.push_back({size, encodedFrames.back().data()});
    }
    frames.AppendFrames(bytes, true);
    return target.release();
}

iDDE* TurLosslessDDEFactory::Compress(iDDE* source) {
    if (source == nullptr) return nullptr;
    return NullOnMalformed([&]() -> iDDE* {
        // RLE keeps colour in planes, JPEG interleaves its components.
        TurImageParameters image;
        // Set ahead of GetImageParameters because the value is passed to it by reference.
        image.planarConfiguration = FTransferSyntax == TransferSyntax::Rle ? 1 : 0;
        GetImageParameters(image.columns, image.rows, image.bitsStored, image.bitsAllocated,
                           image.photometricInterpretation, image.planarConfiguration, image.numberOfFrames);
        const std::optional<TNativeFrames> native = FNativeFrames(*source, image);
        return native ? FEncodeFrames(*native, image, false) : nullptr;
    });
}

}  // namespace NUV_dicom
