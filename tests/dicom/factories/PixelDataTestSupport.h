#pragma once
// Helpers of the pixel-data tests: native sources made by pydicom, the data
// set of a file read through the factory of its transfer syntax, a data set
// written as a DICOM file, and the pixels of a native data set.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uLosslessDDEFactory.h"
#include "dicom/factories/uLossyDDEFactory.h"
#include "dicom/objects/uIOD.h"
#include "platform/Text.h"
#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {

namespace fs = std::filesystem;

// JPEG lossless of any selection value (DCMTK's +el) decodes as code 5.
inline uint8_t CodeOfUID(const std::string& uid) {
    if (platform::trim(uid) == "1.2.840.10008.1.2.4.57") return TransferSyntax::JpegLossless;
    return TransferSyntaxCode(uid);
}

inline std::unique_ptr<TurExplicitDDEFactory<TurLEV>> ReaderFor(uint8_t code) {
    if (code == TransferSyntax::JpegLossless || code == TransferSyntax::Rle)
        return std::make_unique<TurLosslessDDEFactory>(code);
    if (code == TransferSyntax::JpegBaseline) return std::make_unique<TurLossyDDEFactory>();
    if (code == TransferSyntax::ExplicitLittleEndian) return std::make_unique<TurExplicitDDEFactory<TurLEV>>();
    return nullptr;
}

struct LoadedFile {
    uint8_t code = 0;
    std::unique_ptr<TurIOD> set;
    std::vector<uint8_t> bytes;  // the data set as in the file
    iDDE* PixelData() const { return set->Find(tags::PixelData); }
};

// The data set of an explicit VR little-endian, JPEG or RLE file, read
// whole; a test failure and no set when it cannot be read.
inline LoadedFile Load(const fs::path& path) {
    LoadedFile loaded;
    const std::optional<DataSetOfFile> file = ReadDataSetOfFile(path);
    if (!file) {
        ADD_FAILURE() << "not a DICOM file: " << path;
        return loaded;
    }
    loaded.code = CodeOfUID(file->uid);
    const auto reader = ReaderFor(loaded.code);
    if (reader == nullptr) {
        ADD_FAILURE() << "no reader for " << file->uid << " of " << path;
        return loaded;
    }
    size_t failedAt = 0;
    std::optional<Elements> elements = ReadAll(*reader, file->bytes, &failedAt);
    if (!elements) {
        ADD_FAILURE() << "unreadable at " << failedAt << ": " << path;
        return loaded;
    }
    loaded.set = std::make_unique<TurIOD>();
    for (auto& element : *elements) loaded.set->Add(element.release());
    loaded.bytes = file->bytes;
    return loaded;
}

inline std::vector<uint8_t> ValueBytes(const iDDE& element) {
    const uint8_t* bytes = element.GetBuffer();
    return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + element.GetValueSize()) : std::vector<uint8_t>();
}

inline uint16_t UShortOf(const TurDDESet<iDDE>& set, uint32_t tag) {
    const iDDE* element = set.Find(tag);
    return element != nullptr ? element->GetUShort() : 0xFFFF;
}

inline std::string TextOf(const TurDDESet<iDDE>& set, uint32_t tag) {
    const iDDE* element = set.Find(tag);
    return element != nullptr ? platform::trim(element->GetText()) : "(absent)";
}

// The pixels of a native data set: colour interleaved, a pad byte dropped.
inline std::vector<uint8_t> NativePixels(const TurDDESet<iDDE>& set) {
    const iDDE* pixels = set.Find(tags::PixelData);
    if (pixels == nullptr) return {};
    std::vector<uint8_t> bytes = ValueBytes(*pixels);
    const uint64_t frameBytes = uint64_t(UShortOf(set, 0x00280010)) * UShortOf(set, 0x00280011) *
                                UShortOf(set, 0x00280002) * (UShortOf(set, 0x00280100) > 8 ? 2 : 1);
    const iDDE* framesElement = set.Find(0x00280008);
    const uint64_t frames = framesElement != nullptr ? std::stoul(platform::trim(framesElement->GetText())) : 1;
    if (bytes.size() > frames * frameBytes) bytes.resize(size_t(frames * frameBytes));
    if (UShortOf(set, 0x00280002) == 3 && UShortOf(set, 0x00280006) == 1) {
        std::vector<uint8_t> interleaved(bytes.size());
        const size_t plane = size_t(frameBytes / 3);
        for (size_t f = 0; f < frames; ++f)
            for (size_t i = 0; i < plane; ++i)
                for (size_t c = 0; c < 3; ++c)
                    interleaved[f * frameBytes + i * 3 + c] = bytes[f * frameBytes + c * plane + i];
        bytes = interleaved;
    }
    return bytes;
}

// 16-bit words turned round in place.
inline void SwapWordsOf(std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

// Sample values of native pixel bytes: words when `words`, else bytes.
inline std::vector<uint16_t> Samples(const std::vector<uint8_t>& bytes, bool words) {
    std::vector<uint16_t> samples;
    if (!words) return std::vector<uint16_t>(bytes.begin(), bytes.end());
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(uint16_t(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

// The data set as a DICOM file of the transfer syntax `code`.
inline void WritePart10(const fs::path& path, const TurDDESet<iDDE>& set, uint8_t code) {
    TurExplicitDDEFactory<TurLEV> meta;
    static const uint8_t kVersion[2] = {0x00, 0x01};
    Elements group;
    group.emplace_back(meta.NewDDE(0x0002, 0x0001, {TDDEBytes{2, kVersion}}));
    group.emplace_back(meta.NewDDE(0x0002, 0x0002, {TextOf(set, 0x00080016)}));
    group.emplace_back(meta.NewDDE(0x0002, 0x0003, {TextOf(set, 0x00080018)}));
    group.emplace_back(meta.NewDDE(0x0002, 0x0010, {TransferSyntaxUID(code)}));
    uint32_t length = 0;
    for (const auto& element : group) length += element->GetSize();
    group.emplace(group.begin(), meta.NewDDE(0x0002, 0x0000, {length}));
    std::vector<uint8_t> file(128, 0);
    file.insert(file.end(), {'D', 'I', 'C', 'M'});
    const std::vector<uint8_t> metaBytes = WrittenAll(group);
    file.insert(file.end(), metaBytes.begin(), metaBytes.end());
    std::vector<uint8_t> setBytes(set.GetSize());
    set.WriteToBuffer(setBytes.data());
    file.insert(file.end(), setBytes.begin(), setBytes.end());
    testsupport::writeBytes(path, file);
}

// Replaces the pixel data of a set.
inline void PutPixelData(TurDDESet<iDDE>& set, iDDE* pixels) {
    set.RemoveTag(tags::PixelData);
    set.Insert(pixels);
}

// Native pixel data of pixels decoded by an explicit little-endian factory
// attached to the set, the frames being of transfer syntax `code`.
inline std::unique_ptr<iDDE> DecodedBy(TurDDESet<iDDE>& set, uint8_t code, const iDDE* pixels = nullptr) {
    TurExplicitDDEFactory<TurLEV> target;
    target.FDataSet = &set;
    target.FSourceTransferSyntax = code;
    return std::unique_ptr<iDDE>(target.Decompress(const_cast<iDDE*>(pixels != nullptr ? pixels : set.Find(tags::PixelData))));
}

// `expected` with a pad byte when its length is odd, as a value holds it.
inline std::vector<uint8_t> Padded(std::vector<uint8_t> expected) {
    if (expected.size() % 2 == 1) expected.push_back(0);
    return expected;
}

}  // namespace factories_test
