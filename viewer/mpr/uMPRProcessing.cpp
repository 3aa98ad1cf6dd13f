/*
 * Turns a plane's current slice number into a position and writes it to the plane's record. The
 * constructor fixes the slice count from the source images and picks the middle slice, but writes
 * no position; that first happens through SetCurrentSlice or a direct UpdatePosition call. The
 * records are held by pointer and must outlive the plane.
 */
#include "viewer/mpr/uMPRProcessing.h"

#include <algorithm>
#include <utility>

namespace viewer {

TyxMPRProcessing::TyxMPRProcessing(int32_t kind, std::vector<const TeqDICOMFileInfo*> images,
                                   TeqDICOMFileInfo* planeRecord)
    : FKind(kind), FImages(std::move(images)), FPlaneRecord(planeRecord) {
    // A list with a missing record counts as no list.
    if (std::find(FImages.begin(), FImages.end(), nullptr) != FImages.end()) FImages.clear();
    FFirstRecord = FImages.empty() ? nullptr : FImages.front();
    if (FFirstRecord != nullptr) {
        if (kind == kTop) FSliceCount = int32_t(FImages.size());
        if (kind == kFront) FSliceCount = std::max(0, FFirstRecord->Rows);
        if (kind == kSide) FSliceCount = std::max(0, FFirstRecord->Columns);
    }
    // Rounds down: 5 slices start at 2, 4 at 1, and an empty plane at 0.
    FSlice = std::max(0, (FSliceCount - 1) / 2);
}

void TyxMPRProcessing::SetCurrentSlice(int32_t slice) {
    FSlice = std::clamp(slice, 0, std::max(0, FSliceCount - 1));
    UpdatePosition();
}

void TyxMPRProcessing::SetFirstSourceIndex(int32_t index) {
    // No position is computed from this index, so the record needs no update.
    FFirstSource = std::clamp(index, 0, std::max(0, int32_t(FImages.size()) - 1));
}

void TyxMPRProcessingTop::UpdatePosition() {
    if (FFirstRecord == nullptr || FPlaneRecord == nullptr || FSlice >= FSliceCount) return;
    FPlaneRecord->ImagePosition = {FFirstRecord->ImagePosition[0], FFirstRecord->ImagePosition[1],
                                   FImages[size_t(FSlice)]->ImagePosition[2]};
}

void TyxMPRProcessingFront::UpdatePosition() {
    if (FFirstRecord == nullptr || FPlaneRecord == nullptr) return;
    const auto& first = FFirstRecord->ImagePosition;
    // Slices count back from the far edge: with 512 rows, spacing 0.5 and first y -128, slice 0
    // lies at 128 and slice 511 at -127.5.
    const double y = double(FFirstRecord->Rows - FSlice) * FFirstRecord->RowSpacing + first[1];
    FPlaneRecord->ImagePosition = {first[0], float(y), first[2]};
}

void TyxMPRProcessingSide::UpdatePosition() {
    if (FFirstRecord == nullptr || FPlaneRecord == nullptr) return;
    const auto& first = FFirstRecord->ImagePosition;
    const double x = double(FFirstRecord->Columns - FSlice) * FFirstRecord->ColumnSpacing + first[0];
    const double y = double(FFirstRecord->Rows) * FFirstRecord->RowSpacing + first[1];
    FPlaneRecord->ImagePosition = {float(x), float(y), first[2]};
}

}  // namespace viewer
