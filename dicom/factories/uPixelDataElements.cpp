#include "dicom/factories/uPixelDataElements.h"

#include <cstring>
#include <limits>
#include <memory>

#include "dicom/objects/uFrames.h"

namespace NUV_dicom {

namespace {

// The fragment's bytes appended to frame; false when it holds none to give.
bool AppendFragment(const iDDE& fragment, std::vector<uint8_t>& frame) {
    const uint32_t size = fragment.GetValueSize();
    if (size == 0) return true;
    const uint8_t* bytes = fragment.GetBuffer();
    if (bytes == nullptr) return false;
    frame.insert(frame.end(), bytes, bytes + size);
    return true;
}

// Without an offset table each fragment is a frame when their numbers agree.
std::optional<TFrameBytes> FragmentPerFrame(const TurEPDValue& value, int numberOfFrames) {
    const uint32_t items = value.GetCount();
    if (numberOfFrames <= 1 || items < 2 || items - 2 != uint32_t(numberOfFrames)) return std::nullopt;
    TFrameBytes frames(static_cast<size_t>(numberOfFrames));
    for (uint32_t i = 0; i < frames.size(); ++i)
        if (!AppendFragment(*value.GetAt(i + 1), frames[i])) return std::nullopt;
    return frames;
}

// Without an offset table a JPEG frame may still span several fragments:
// each frame's first fragment opens with the start-of-image marker.
std::optional<TFrameBytes> FramesByStartOfImage(const TurEPDValue& value, int numberOfFrames) {
    const uint32_t items = value.GetCount();
    if (numberOfFrames <= 1 || items < 2) return std::nullopt;
    TFrameBytes frames;
    for (uint32_t i = 1; i + 1 < items; ++i) {
        const iDDE& fragment = *value.GetAt(i);
        const uint8_t* bytes = fragment.GetBuffer();
        const bool startsImage = bytes != nullptr && fragment.GetValueSize() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
        if (startsImage) frames.emplace_back();
        if (frames.empty() || !AppendFragment(fragment, frames.back())) return std::nullopt;
    }
    if (frames.size() != size_t(numberOfFrames)) return std::nullopt;
    return frames;
}

// All fragments as one frame, as for an empty table.
std::optional<TFrameBytes> AllFragments(const TurEPDValue& value) {
    if (value.GetCount() < 3) return std::nullopt;
    TFrameBytes frames(1);
    for (uint32_t i = 1; i + 1 < value.GetCount(); ++i)
        if (!AppendFragment(*value.GetAt(i), frames[0])) return std::nullopt;
    return frames;
}

}  // namespace

std::optional<TFrameBytes> GatherFrames(const iDDE& source, int numberOfFrames, bool jpeg) {
    const auto* value = dynamic_cast<const TurEPDValue*>(source.GetValueObject());
    if (value == nullptr || value->IsEmpty()) return std::nullopt;
    const TurFrames& frames = value->FFrames;
    // A table whose entries miss the item starts is read as no table.
    const bool table = frames.HasOffsetTable() && frames.OffsetsFallOnItemStarts();
    if (!table) {
        if (std::optional<TFrameBytes> each = FragmentPerFrame(*value, numberOfFrames)) return each;
        if (jpeg)
            if (std::optional<TFrameBytes> split = FramesByStartOfImage(*value, numberOfFrames)) return split;
        if (frames.HasOffsetTable()) return AllFragments(*value);
    }
    const uint32_t count = frames.GetCount();
    if (count == 0) return std::nullopt;
    // One walk over the fragment items: frame k runs from entry k to entry
    // k + 1 (the last to the end); items before entry 0 belong to none.
    TFrameBytes result(count);
    uint32_t position = 0, k = 0;
    for (uint32_t i = 1; i + 1 < value->GetCount(); ++i) {
        const iDDE& fragment = *value->GetAt(i);
        while (k + 1 < count && position >= frames.GetOffset(k + 1)) ++k;
        if (position >= frames.GetOffset(0) && !AppendFragment(fragment, result[k])) return std::nullopt;
        position += fragment.GetSize();
    }
    return result;
}

namespace {

// Baseline JPEG frames decode to interleaved RGB: the data set says so,
// and its ratio no longer describes the pixel data.
void TellTargetDecodedLossy(TurDDEFactoryBasis& factory) {
    PutInTarget(factory, factory.NewDDE(tags::SamplesPerPixel, {3}));
    PutInTarget(factory, factory.NewDDE(tags::PhotometricInterpretation, {"RGB"}));
    PutInTarget(factory, factory.NewDDE(tags::PlanarConfiguration, {0}));
    RemoveFromTarget(factory, tags::LossyImageCompressionRatio);
}

}  // namespace

std::optional<TDecodedPixelData> DecodePixelData(TurDDEFactoryBasis& factory, const iDDE& source) {
    const std::optional<TojFrameCodec> codec = TurPixelDataCompressor::CodecOf(factory.FSourceTransferSyntax);
    if (!codec) return std::nullopt;
    const bool lossy = *codec == TojFrameCodec::BaselineJPEG;
    TurImageParameters image;
    if (lossy) {
        int none = -1, noPlanar = -1;
        factory.GetImageParameters(image.columns, image.rows, none, none, image.photometricInterpretation, noPlanar,
                                   image.numberOfFrames);
    } else {
        image.planarConfiguration = 0;  // what the data set holds afterwards
        factory.GetImageParameters(image.columns, image.rows, image.bitsStored, image.bitsAllocated,
                                   image.photometricInterpretation, image.planarConfiguration,
                                   image.numberOfFrames);
    }
    const std::optional<TFrameBytes> frames =
        GatherFrames(source, image.numberOfFrames, *codec != TojFrameCodec::RLE);
    if (!frames) return std::nullopt;
    // Frames that cannot be told apart would decode as fewer images than the
    // data set holds: refuse rather than drop the rest.
    if (frames->size() != size_t(image.numberOfFrames)) return std::nullopt;

    // Baseline frames come out as RGB, except those of an inverted grey
    // image: as RGB their samples would read the other way round.
    const bool inverted = lossy && image.photometricInterpretation == "MONOCHROME1";
    TDecodedPixelData decoded;
    if (!lossy) {
        const std::optional<TojFrameFormat> format = TurPixelDataCompressor::FrameFormat(image);
        if (!format) return std::nullopt;
        decoded.words = format->SampleBytes() == 2;
    }
    for (const std::vector<uint8_t>& frame : *frames) {
        if (frame.empty() || frame.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        std::vector<uint8_t> out;
        uint32_t outSize = 0;
        const TurPixelDataCompressor compressor;
        const bool done =
            lossy ? compressor.LossyDecode(image.columns, image.rows, frame.data(), uint32_t(frame.size()), out,
                                           outSize, inverted)
                  : compressor.LossLessDecode(*codec, frame.data(), uint32_t(frame.size()), out, outSize, image);
        if (!done) return std::nullopt;
        if (uint64_t(decoded.bytes.size()) + outSize > std::numeric_limits<uint32_t>::max() - 1) return std::nullopt;
        decoded.bytes.insert(decoded.bytes.end(), out.begin(), out.begin() + outSize);
    }
    if (inverted) RemoveFromTarget(factory, tags::LossyImageCompressionRatio);
    else if (lossy) TellTargetDecodedLossy(factory);
    return decoded;
}

std::vector<uint8_t> LittleEndianPixelBytes(const iDDE& source) {
    const uint8_t* bytes = source.GetBuffer();
    std::vector<uint8_t> result;
    if (bytes != nullptr) result.assign(bytes, bytes + source.GetValueSize());
    if (source.GetVR() == VR::OW && source.AsCVArray<uint16_t, TurBEV>() != nullptr) SwapWords(result);
    return result;
}

void SwapWords(std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

std::optional<std::vector<uint8_t>> JoinFrames(int32_t count, const TFrameBuffer* frames) {
    std::vector<uint8_t> joined;
    if (count <= 0 || frames == nullptr) return joined;
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (frames[i].size > 0 && frames[i].buffer == nullptr) return std::nullopt;
        total += frames[i].size;
    }
    if (total > std::numeric_limits<uint32_t>::max() - 1) return std::nullopt;
    joined.reserve(size_t(total));
    for (int32_t i = 0; i < count; ++i)
        if (frames[i].size > 0) joined.insert(joined.end(), frames[i].buffer, frames[i].buffer + frames[i].size);
    return joined;
}

void PutInTarget(TurDDEFactoryBasis& factory, iDDE* element) {
    if (element == nullptr) return;
    std::unique_ptr<iDDE> owned(element);
    if (factory.FDataSet != nullptr) {
        factory.FDataSet->RemoveTag(element->GetTag());
        factory.FDataSet->Insert(owned.release());
    } else if (factory.FOnAddDDE.IsSet()) {
        factory.FOnAddDDE(owned.release());
    }
}

void RemoveFromTarget(TurDDEFactoryBasis& factory, TDicomTag tag) {
    if (factory.FDataSet != nullptr) factory.FDataSet->RemoveTag(tag);
    else factory.FOnRemoveDDE(tag.Value());
}

}  // namespace NUV_dicom
