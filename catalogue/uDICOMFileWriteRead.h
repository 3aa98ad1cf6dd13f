#pragma once
// Record files ("StatInfo.dat"): a plain run of per-image records, no header,
// no count, numbers little-endian. Each record is a 696-byte block of fixed
// fields, then, when its frame count N is above 0, N frame lengths and N frame
// offsets (int32 each). Records are encoded field by field, so the layout does
// not depend on how the compiler lays out TeqDICOMFileInfo.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogue/uDICOMFileInfo.h"

namespace NUV_dicom {

// A text member of a record with the size of its field in the file.
template <typename Text>
struct TeqRecordText {
    Text& text;
    size_t fieldSize;  // terminator included
};

// Calls visit(name, offset, field) for each field of the 696-byte block, in
// file order: `field` is the member (int32_t, float, a float or double array)
// or a TeqRecordText. The one list of the block's layout: the encoder, the
// decoder and dicomtool's listing all walk it. Record may be const.
template <typename Record, typename Visit>
void VisitRecordFields(Record& r, Visit&& visit) {
    using R = TeqDICOMFileInfo;
    const auto text = [](auto& member, size_t size) {
        return TeqRecordText<std::remove_reference_t<decltype(member)>>{member, size};
    };
    visit("FileName", 0, text(r.FileName, R::kFileNameSize));
    visit("FrameCount", 256, r.FrameCount);
    visit("Rows", 260, r.Rows);
    visit("Columns", 264, r.Columns);
    visit("AreaShape", 268, r.AreaShape);
    visit("AreaLeft", 272, r.AreaLeft);
    visit("AreaTop", 276, r.AreaTop);
    visit("AreaRight", 280, r.AreaRight);
    visit("AreaBottom", 284, r.AreaBottom);
    visit("ImagePosition", 288, r.ImagePosition);
    visit("RowCosines", 300, r.RowCosines);
    visit("ColumnCosines", 312, r.ColumnCosines);
    visit("ImageType", 324, text(r.ImageType, R::kImageTypeSize));
    visit("BitsStored", 424, r.BitsStored);
    visit("BytesPerSample", 428, r.BytesPerSample);
    visit("HighBit", 432, r.HighBit);
    visit("ModalityIndex", 436, r.ModalityIndex);
    visit("Compression", 440, r.Compression);
    visit("PlanarConfiguration", 444, r.PlanarConfiguration);
    visit("Photometric", 448, r.Photometric);
    visit("SamplesPerPixel", 452, r.SamplesPerPixel);
    visit("RescaleIntercept", 456, r.RescaleIntercept);
    visit("RescaleSlope", 460, r.RescaleSlope);
    visit("RowSpacing", 464, r.RowSpacing);
    visit("ColumnSpacing", 468, r.ColumnSpacing);
    visit("SpacingUnit", 472, text(r.SpacingUnit, R::kSpacingUnitSize));
    visit("WindowCount", 484, r.WindowCount);
    visit("WindowWidths", 488, r.WindowWidths);
    visit("WindowCenters", 528, r.WindowCenters);
    visit("InstanceNumber", 568, text(r.InstanceNumber, R::kInstanceNumberSize));
    visit("SliceLocation", 584, r.SliceLocation);
    visit("SliceThickness", 588, r.SliceThickness);
    visit("SpacingBetweenSlices", 592, r.SpacingBetweenSlices);
    visit("CineInterval", 596, r.CineInterval);
    visit("DisplayInterval", 600, r.DisplayInterval);
    visit("ImageTime", 604, text(r.ImageTime, R::kImageTimeSize));
    visit("ContrastAgent", 623, text(r.ContrastAgent, R::kContrastAgentSize));
    visit("LutEntryCount", 676, r.LutEntryCount);
    visit("LutFirstValue", 680, r.LutFirstValue);
    visit("LutDataOffset", 684, r.LutDataOffset);
    visit("IconPixelDataOffset", 688, r.IconPixelDataOffset);
    // Offset 692: a reserved word, written as 0 and ignored when read.
}

class TeqDICOMFileWriteRead {
public:
    static constexpr size_t kRecordSize = 696;

    size_t GetRecordSize() const { return kRecordSize; }

    // The bytes of one record as the file holds them. Texts longer than their
    // field are cut. Empty when FrameCount > 0 but the frame arrays do not
    // hold FrameCount entries each.
    static std::vector<uint8_t> EncodeRecord(const TeqDICOMFileInfo& record);

    // Appends one record to the file, trying a few times when it cannot be
    // opened. Returns 0 when nothing or not all of the record was written
    // (a cut record is taken off again, so records appended later stay in
    // step), a non-zero value otherwise.
    int AppendRecord(const std::string& fileName, const TeqDICOMFileInfo& record);

    // Every complete record of the block, in file order; a cut last record is
    // ignored. A window count outside 0..5 is read as 0. The object forgets
    // the block afterwards.
    std::vector<std::unique_ptr<TeqDICOMFileInfo>> ReadAll(const void* start, size_t size);

    // The two steps of ReadAll: take a block (not owned) with the cursor at its
    // start; read the next record, or null at the end or at a cut record.
    void SetBlock(const void* start, size_t size);
    std::unique_ptr<TeqDICOMFileInfo> ReadRecord();
    // Bytes of the block taken by the records read so far.
    size_t GetPosition() const { return FPosition; }

private:
    const uint8_t* FStart = nullptr;
    size_t FSize = 0;
    size_t FPosition = 0;
};

}  // namespace NUV_dicom
