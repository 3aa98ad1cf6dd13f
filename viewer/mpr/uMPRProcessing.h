#pragma once
// The planes of a multi-planar reconstruction: the axial plane (top), a
// coronal (front) and a sagittal (side) plane through a series of parallel
// axial slices. Each plane knows its slices and its current slice, writes
// the current slice's position into its own record (from which the
// localizer draws the slice lines), and holds the slab settings by which
// neighbouring slices are combined.
#include <cstdint>
#include <vector>

#include "viewer/packages/uRecordNames.h"

namespace viewer {

// How the slices of a slab are combined; every field 1 at first.
class TojMPRSingleAlgorithmContainer {
public:
    uint8_t Uniform = 1;    // 1 "Uniform": every slice weighs the same; 0 "Faded"
    uint8_t Average = 1;    // 1 "MPR Average": the mean; 0 "MIP": the maximum
    int32_t Depth = 1;      // slices in the slab ("Depth:"); 1 the current slice alone
    int32_t FromSlice = 1;  // "From slice:"
    uint8_t Changed = 1;    // applied and to be rebuilt; the slab fill clears it
};

class TyxMPRProcessing {
public:
    enum : int32_t { kTop = 0, kFront = 1, kSide = 2 };

    // Slices: top the source images, front the rows, side the columns of the
    // first source image; the current slice starts in the middle.
    TyxMPRProcessing(int32_t kind, std::vector<const TeqDICOMFileInfo*> images, TeqDICOMFileInfo* planeRecord);
    virtual ~TyxMPRProcessing() = default;
    TyxMPRProcessing(const TyxMPRProcessing&) = delete;
    TyxMPRProcessing& operator=(const TyxMPRProcessing&) = delete;

    // Writes the current slice's position into the plane's record.
    virtual void UpdatePosition() = 0;

    // Clamped to 0 .. count - 1, then UpdatePosition.
    void SetCurrentSlice(int32_t slice);
    int32_t GetCurrentSlice() const { return FSlice; }
    int32_t GetSliceCount() const { return FSliceCount; }
    // The first source image of the slab held in memory, within 0 .. image count - 1.
    void SetFirstSourceIndex(int32_t index);
    int32_t GetFirstSourceIndex() const { return FFirstSource; }
    int32_t GetKind() const { return FKind; }
    TojMPRSingleAlgorithmContainer* GetAlgorithm() { return &FAlgorithm; }

protected:
    int32_t FKind;
    TojMPRSingleAlgorithmContainer FAlgorithm;
    int32_t FSlice = 0;
    int32_t FSliceCount = 0;
    int32_t FFirstSource = 0;
    std::vector<const TeqDICOMFileInfo*> FImages;
    const TeqDICOMFileInfo* FFirstRecord = nullptr;
    TeqDICOMFileInfo* FPlaneRecord;
};

// Position (first x, first y, z of the current image).
class TyxMPRProcessingTop : public TyxMPRProcessing {
public:
    TyxMPRProcessingTop(std::vector<const TeqDICOMFileInfo*> images, TeqDICOMFileInfo* planeRecord)
        : TyxMPRProcessing(kTop, std::move(images), planeRecord) {}
    void UpdatePosition() override;
};

// Position (first x, (rows - slice) x row spacing + first y, first z).
class TyxMPRProcessingFront : public TyxMPRProcessing {
public:
    TyxMPRProcessingFront(std::vector<const TeqDICOMFileInfo*> images, TeqDICOMFileInfo* planeRecord)
        : TyxMPRProcessing(kFront, std::move(images), planeRecord) {}
    void UpdatePosition() override;
};

// Position ((columns - slice) x column spacing + first x, rows x row spacing + first y, first z).
class TyxMPRProcessingSide : public TyxMPRProcessing {
public:
    TyxMPRProcessingSide(std::vector<const TeqDICOMFileInfo*> images, TeqDICOMFileInfo* planeRecord)
        : TyxMPRProcessing(kSide, std::move(images), planeRecord) {}
    void UpdatePosition() override;
};

}  // namespace viewer
