/*
 * Works out the native layout of a frame from the image parameters, then sizes and allocates the
 * output buffer before the codec runs on it. The public coding methods pick the format and turn
 * away codecs of the wrong kind; FDecode and FEncode hold the size checks they share. Results
 * travel through the out parameters, and after encoding only the reported size, not the length of
 * the buffer, tells where the data ends. IsLossy stands apart and only queries the data set being
 * converted.
 */
#include "dicom/factories/uPixelDataCompressor.h"

#include <limits>

#include "dicom/factories/uDDEFactory.h"
#include "dicom/factories/uTransferSyntax.h"
#include "platform/Text.h"

namespace NUV_dicom {

namespace {

// No codec here turns one encoded byte into more than 768 decoded bytes
// (a baseline JPEG block of 64 grey pixels needs 2 bits, and decodes to
// RGB); a frame that claims more is damaged, and is refused before its
// buffer is allocated.
constexpr uint64_t kMaxExpansion = 1024;
constexpr uint64_t kMaxExpansionSlack = 4096;

bool Plausible(uint64_t decodedBytes, uint32_t frameSize) {
    // Widened before multiplying, since 4 MB times 1024 already wraps in 32 bits. With the slack,
    // a 10-byte frame may claim up to 10 * 1024 + 4096 = 14336 bytes.
    return decodedBytes <= uint64_t(frameSize) * kMaxExpansion + kMaxExpansionSlack;
}

}  // namespace

std::optional<TojFrameCodec> TurPixelDataCompressor::CodecOf(uint8_t transferSyntax) {
    switch (transferSyntax) {
        case TransferSyntax::JpegLossless: return TojFrameCodec::LosslessJPEG;
        case TransferSyntax::Rle: return TojFrameCodec::RLE;
        case TransferSyntax::JpegBaseline: return TojFrameCodec::BaselineJPEG;
        default: return std::nullopt;
    }
}

std::optional<TojFrameFormat> TurPixelDataCompressor::FrameFormat(const TurImageParameters& image) {
    const std::string& photometric = image.photometricInterpretation;
    TojFrameFormat format;
    if (photometric == "MONOCHROME1" || photometric == "MONOCHROME2") {
        format = TojFrameFormat::Grey(image.columns, image.rows, image.bitsStored);
        // Overrides the width derived from bits stored, so that 8 stored bits kept in 16-bit words
        // count as two bytes a sample; 0 keeps the derived width.
        if (image.bitsAllocated != 0) format.bitsAllocated = image.bitsAllocated;
    } else if (photometric == "RGB") {
        format = TojFrameFormat::RGB(image.columns, image.rows, image.planarConfiguration != 0);
        if (image.bitsStored != 8 || (image.bitsAllocated != 0 && image.bitsAllocated != 8)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const uint64_t bytes = format.FrameBytes();
    // The upper bound lets later code narrow frame sizes to uint32_t without loss.
    if (bytes == 0 || bytes > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return format;
}

bool TurPixelDataCompressor::FDecode(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* frame,
                                     uint32_t frameSize, std::vector<uint8_t>& out, uint32_t& outSize) const {
    const uint64_t bytes = format.FrameBytes();
    if (!Plausible(bytes, frameSize)) return false;
    out.assign(size_t(bytes), 0);
    // Set before decoding, so it holds the expected size even on failure; callers must go by the
    // returned bool.
    outSize = uint32_t(bytes);
    return DecodeFrame(codec, format, frame, frameSize, out.data(), out.size());
}

int64_t TurPixelDataCompressor::FEncode(TojFrameCodec codec, const TojFrameFormat& format, const uint8_t* frame,
                                        uint32_t frameSize, std::vector<uint8_t>& out) const {
    // A longer frame passes, for example one with a pad byte; a shorter one would let the codec
    // read past its end.
    if (frameSize < format.FrameBytes()) return -1;
    const uint64_t capacity = EncodeCapacity(codec, format);
    if (capacity == 0 || capacity > std::numeric_limits<uint32_t>::max()) return -1;
    out.assign(size_t(capacity), 0);
    const int64_t size = EncodeFrame(codec, format, frame, frameSize, out.data(), out.size());
    // An encoded size of 0 counts as failure too, so callers see either a positive size or -1.
    return size > 0 ? size : -1;
}

bool TurPixelDataCompressor::LossLessDecode(TojFrameCodec codec, const uint8_t* frame, uint32_t frameSize,
                                            std::vector<uint8_t>& out, uint32_t& outSize,
                                            const TurImageParameters& image) const {
    std::optional<TojFrameFormat> format = FrameFormat(image);
    if (!format || codec == TojFrameCodec::BaselineJPEG) return false;
    // The planar configuration describes the native data set, not the decoder's output, so it is
    // overridden here.
    format->planar = false;  // decoded colour is always interleaved
    return FDecode(codec, *format, frame, frameSize, out, outSize);
}

bool TurPixelDataCompressor::LossLessEncode(TojFrameCodec codec, const uint8_t* frame, uint32_t frameSize,
                                            std::vector<uint8_t>& out, uint32_t& outSize,
                                            const TurImageParameters& image) const {
    const std::optional<TojFrameFormat> format = FrameFormat(image);
    if (!format || codec == TojFrameCodec::BaselineJPEG) return false;
    const int64_t size = FEncode(codec, *format, frame, frameSize, out);
    if (size <= 0) return false;
    // out keeps its full capacity; only its first outSize bytes are the encoded frame.
    outSize = uint32_t(size);
    return true;
}

bool TurPixelDataCompressor::LossyDecode(int columns, int rows, const uint8_t* frame, uint32_t frameSize,
                                         std::vector<uint8_t>& out, uint32_t& outSize, bool grey) const {
    const TojFrameFormat format = grey ? TojFrameFormat::Grey(columns, rows, 8) : TojFrameFormat::RGB(columns, rows);
    const uint64_t bytes = format.FrameBytes();
    if (bytes == 0 || bytes > std::numeric_limits<uint32_t>::max()) return false;
    return FDecode(TojFrameCodec::BaselineJPEG, format, frame, frameSize, out, outSize);
}

int64_t TurPixelDataCompressor::LossyEncode(const uint8_t* frame, uint32_t frameSize, std::vector<uint8_t>& out,
                                            const TurImageParameters& image) const {
    const std::optional<TojFrameFormat> format = FrameFormat(image);
    // Refuses grey frames held in 16-bit words, even with 8 or fewer bits stored; RGB has passed
    // the same test in FrameFormat.
    if (!format || format->bitsAllocated != 8) return -1;
    return FEncode(TojFrameCodec::BaselineJPEG, *format, frame, frameSize, out);
}

bool TurPixelDataCompressor::IsLossy(TurDDEFactoryBasis* factory) {
    iDDE* element = nullptr;
    // An attached data set without the element gives false; the owner is not asked as well.
    if (factory->FDataSet != nullptr) element = factory->FDataSet->Find(tags::LossyImageCompression);
    else factory->FOnGetDDE(tags::LossyImageCompression.Value(), element, false);
    return element != nullptr && platform::trim(element->GetText()) == "01";
}

}  // namespace NUV_dicom
