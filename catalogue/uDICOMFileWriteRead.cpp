#include "catalogue/uDICOMFileWriteRead.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int kOpenAttempts = 5;
constexpr auto kOpenPause = std::chrono::milliseconds(20);

// Offsets of the fields in the 696-byte block.
enum Offset : size_t {
    kFileName = 0,
    kFrameCount = 256,
    kRows = 260,
    kColumns = 264,
    kAreaShape = 268,
    kAreaLeft = 272,
    kAreaTop = 276,
    kAreaRight = 280,
    kAreaBottom = 284,
    kImagePosition = 288,
    kRowCosines = 300,
    kColumnCosines = 312,
    kImageType = 324,
    kBitsStored = 424,
    kBytesPerSample = 428,
    kHighBit = 432,
    kModalityIndex = 436,
    kCompression = 440,
    kPlanarConfiguration = 444,
    kPhotometric = 448,
    kSamplesPerPixel = 452,
    kRescaleIntercept = 456,
    kRescaleSlope = 460,
    kRowSpacing = 464,
    kColumnSpacing = 468,
    kSpacingUnit = 472,
    kWindowCount = 484,
    kWindowWidths = 488,
    kWindowCenters = 528,
    kInstanceNumber = 568,
    kSliceLocation = 584,
    kSliceThickness = 588,
    kSpacingBetweenSlices = 592,
    kCineInterval = 596,
    kDisplayInterval = 600,
    kImageTime = 604,
    kContrastAgent = 623,
    kLutEntryCount = 676,
    kLutFirstValue = 680,
    kLutDataOffset = 684,
    kIconPixelDataOffset = 688,
    kReserved = 692,  // the frame-length pointer in memory of older writers; written as 0
};
static_assert(kReserved + 4 == TeqDICOMFileWriteRead::kRecordSize);

// Little-endian words, whatever the machine's byte order.
void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t getU32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}
void putU64(uint8_t* at, uint64_t value) {
    putU32(at, static_cast<uint32_t>(value));
    putU32(at + 4, static_cast<uint32_t>(value >> 32));
}
uint64_t getU64(const uint8_t* at) { return getU32(at) | static_cast<uint64_t>(getU32(at + 4)) << 32; }

void putI32(uint8_t* at, int32_t value) { putU32(at, static_cast<uint32_t>(value)); }
int32_t getI32(const uint8_t* at) { return static_cast<int32_t>(getU32(at)); }

void putF32(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putU32(at, bits);
}
float getF32(const uint8_t* at) {
    const uint32_t bits = getU32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
void putF64(uint8_t* at, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    putU64(at, bits);
}
double getF64(const uint8_t* at) {
    const uint64_t bits = getU64(at);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// A text cut to its field less the terminator; the block is already zero.
void putText(uint8_t* at, size_t fieldSize, const std::string& text) {
    std::memcpy(at, text.data(), std::min(text.size(), fieldSize - 1));
}
// The text up to its terminator, or the whole field when none is there.
std::string getText(const uint8_t* at, size_t fieldSize) {
    const void* end = std::memchr(at, 0, fieldSize);
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - at) : fieldSize;
    return std::string(reinterpret_cast<const char*>(at), length);
}

template <size_t N>
void putFloats(uint8_t* at, const std::array<float, N>& values) {
    for (size_t i = 0; i < N; ++i) putF32(at + 4 * i, values[i]);
}
template <size_t N>
void getFloats(const uint8_t* at, std::array<float, N>& values) {
    for (size_t i = 0; i < N; ++i) values[i] = getF32(at + 4 * i);
}

void encodeBlock(const TeqDICOMFileInfo& r, uint8_t* b) {
    using R = TeqDICOMFileInfo;
    putText(b + kFileName, R::kFileNameSize, r.FileName);
    putI32(b + kFrameCount, r.FrameCount);
    putI32(b + kRows, r.Rows);
    putI32(b + kColumns, r.Columns);
    putI32(b + kAreaShape, r.AreaShape);
    putI32(b + kAreaLeft, r.AreaLeft);
    putI32(b + kAreaTop, r.AreaTop);
    putI32(b + kAreaRight, r.AreaRight);
    putI32(b + kAreaBottom, r.AreaBottom);
    putFloats(b + kImagePosition, r.ImagePosition);
    putFloats(b + kRowCosines, r.RowCosines);
    putFloats(b + kColumnCosines, r.ColumnCosines);
    putText(b + kImageType, R::kImageTypeSize, r.ImageType);
    putI32(b + kBitsStored, r.BitsStored);
    putI32(b + kBytesPerSample, r.BytesPerSample);
    putI32(b + kHighBit, r.HighBit);
    putI32(b + kModalityIndex, r.ModalityIndex);
    putI32(b + kCompression, r.Compression);
    putI32(b + kPlanarConfiguration, r.PlanarConfiguration);
    putI32(b + kPhotometric, r.Photometric);
    putI32(b + kSamplesPerPixel, r.SamplesPerPixel);
    putF32(b + kRescaleIntercept, r.RescaleIntercept);
    putF32(b + kRescaleSlope, r.RescaleSlope);
    putF32(b + kRowSpacing, r.RowSpacing);
    putF32(b + kColumnSpacing, r.ColumnSpacing);
    putText(b + kSpacingUnit, R::kSpacingUnitSize, r.SpacingUnit);
    putI32(b + kWindowCount, r.WindowCount);
    for (int i = 0; i < R::kMaxWindows; ++i) {
        putF64(b + kWindowWidths + 8 * i, r.WindowWidths[i]);
        putF64(b + kWindowCenters + 8 * i, r.WindowCenters[i]);
    }
    putText(b + kInstanceNumber, R::kInstanceNumberSize, r.InstanceNumber);
    putF32(b + kSliceLocation, r.SliceLocation);
    putF32(b + kSliceThickness, r.SliceThickness);
    putF32(b + kSpacingBetweenSlices, r.SpacingBetweenSlices);
    putI32(b + kCineInterval, r.CineInterval);
    putI32(b + kDisplayInterval, r.DisplayInterval);
    putText(b + kImageTime, R::kImageTimeSize, r.ImageTime);
    putText(b + kContrastAgent, R::kContrastAgentSize, r.ContrastAgent);
    putI32(b + kLutEntryCount, r.LutEntryCount);
    putI32(b + kLutFirstValue, r.LutFirstValue);
    putI32(b + kLutDataOffset, r.LutDataOffset);
    putI32(b + kIconPixelDataOffset, r.IconPixelDataOffset);
    putU32(b + kReserved, 0);
}

void decodeBlock(const uint8_t* b, TeqDICOMFileInfo& r) {
    using R = TeqDICOMFileInfo;
    r.FileName = getText(b + kFileName, R::kFileNameSize);
    r.FrameCount = getI32(b + kFrameCount);
    r.Rows = getI32(b + kRows);
    r.Columns = getI32(b + kColumns);
    r.AreaShape = getI32(b + kAreaShape);
    r.AreaLeft = getI32(b + kAreaLeft);
    r.AreaTop = getI32(b + kAreaTop);
    r.AreaRight = getI32(b + kAreaRight);
    r.AreaBottom = getI32(b + kAreaBottom);
    getFloats(b + kImagePosition, r.ImagePosition);
    getFloats(b + kRowCosines, r.RowCosines);
    getFloats(b + kColumnCosines, r.ColumnCosines);
    r.ImageType = getText(b + kImageType, R::kImageTypeSize);
    r.BitsStored = getI32(b + kBitsStored);
    r.BytesPerSample = getI32(b + kBytesPerSample);
    r.HighBit = getI32(b + kHighBit);
    r.ModalityIndex = getI32(b + kModalityIndex);
    r.Compression = getI32(b + kCompression);
    r.PlanarConfiguration = getI32(b + kPlanarConfiguration);
    r.Photometric = getI32(b + kPhotometric);
    r.SamplesPerPixel = getI32(b + kSamplesPerPixel);
    r.RescaleIntercept = getF32(b + kRescaleIntercept);
    r.RescaleSlope = getF32(b + kRescaleSlope);
    r.RowSpacing = getF32(b + kRowSpacing);
    r.ColumnSpacing = getF32(b + kColumnSpacing);
    r.SpacingUnit = getText(b + kSpacingUnit, R::kSpacingUnitSize);
    r.WindowCount = getI32(b + kWindowCount);
    for (int i = 0; i < R::kMaxWindows; ++i) {
        r.WindowWidths[i] = getF64(b + kWindowWidths + 8 * i);
        r.WindowCenters[i] = getF64(b + kWindowCenters + 8 * i);
    }
    r.InstanceNumber = getText(b + kInstanceNumber, R::kInstanceNumberSize);
    r.SliceLocation = getF32(b + kSliceLocation);
    r.SliceThickness = getF32(b + kSliceThickness);
    r.SpacingBetweenSlices = getF32(b + kSpacingBetweenSlices);
    r.CineInterval = getI32(b + kCineInterval);
    r.DisplayInterval = getI32(b + kDisplayInterval);
    r.ImageTime = getText(b + kImageTime, R::kImageTimeSize);
    r.ContrastAgent = getText(b + kContrastAgent, R::kContrastAgentSize);
    r.LutEntryCount = getI32(b + kLutEntryCount);
    r.LutFirstValue = getI32(b + kLutFirstValue);
    r.LutDataOffset = getI32(b + kLutDataOffset);
    r.IconPixelDataOffset = getI32(b + kIconPixelDataOffset);
}

}  // namespace

std::vector<uint8_t> TeqDICOMFileWriteRead::EncodeRecord(const TeqDICOMFileInfo& record) {
    const size_t frames = record.FrameCount > 0 ? static_cast<size_t>(record.FrameCount) : 0;
    if (record.FrameLengths.size() != frames || record.FrameOffsets.size() != frames) return {};
    std::vector<uint8_t> bytes(kRecordSize + 8 * frames, 0);
    encodeBlock(record, bytes.data());
    uint8_t* lengths = bytes.data() + kRecordSize;
    uint8_t* offsets = lengths + 4 * frames;
    for (size_t i = 0; i < frames; ++i) {
        putI32(lengths + 4 * i, record.FrameLengths[i]);
        putI32(offsets + 4 * i, record.FrameOffsets[i]);
    }
    return bytes;
}

int TeqDICOMFileWriteRead::AppendRecord(const std::string& fileName, const TeqDICOMFileInfo& record) {
    const std::vector<uint8_t> bytes = EncodeRecord(record);
    if (bytes.empty()) return 0;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < kOpenAttempts && !file; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kOpenPause);
        file = std::fopen(fileName.c_str(), "ab");
    }
    if (!file) return 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}

std::vector<std::unique_ptr<TeqDICOMFileInfo>> TeqDICOMFileWriteRead::ReadAll(const void* start, size_t size) {
    SetBlock(start, size);
    std::vector<std::unique_ptr<TeqDICOMFileInfo>> records;
    while (auto record = ReadRecord()) records.push_back(std::move(record));
    SetBlock(nullptr, 0);
    return records;
}

void TeqDICOMFileWriteRead::SetBlock(const void* start, size_t size) {
    FStart = static_cast<const uint8_t*>(start);
    FSize = FStart ? size : 0;
    FPosition = 0;
}

std::unique_ptr<TeqDICOMFileInfo> TeqDICOMFileWriteRead::ReadRecord() {
    const size_t remaining = FSize - FPosition;
    if (remaining < kRecordSize) return nullptr;
    const uint8_t* block = FStart + FPosition;
    auto record = std::make_unique<TeqDICOMFileInfo>();
    decodeBlock(block, *record);
    size_t used = kRecordSize;
    if (record->FrameCount > 0) {
        const uint64_t frames = static_cast<uint64_t>(record->FrameCount);
        if (8 * frames > remaining - kRecordSize) return nullptr;  // cut or garbage count
        const uint8_t* lengths = block + kRecordSize;
        const uint8_t* offsets = lengths + 4 * frames;
        record->FrameLengths.resize(frames);
        record->FrameOffsets.resize(frames);
        for (uint64_t i = 0; i < frames; ++i) {
            record->FrameLengths[i] = getI32(lengths + 4 * i);
            record->FrameOffsets[i] = getI32(offsets + 4 * i);
        }
        used += 8 * frames;
    }
    FPosition += used;
    return record;
}
