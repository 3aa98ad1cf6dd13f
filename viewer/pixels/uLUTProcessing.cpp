/*
 * Maps samples through a modality lookup table; with an empty table they pass through, cut to 16
 * bits.
 */
#include "viewer/pixels/uLUTProcessing.h"

namespace viewer {

TyxLUTProcessing::TyxLUTProcessing(const TeqDICOMFileInfo* record)
    : FTable(record->LutEntryCount > 0 ? size_t(record->LutEntryCount) : 0, 0),
      FRecord(record),
      FLastIndex(int32_t(FTable.size()) - 1) {}

uint16_t TyxLUTProcessing::Map(int32_t sample) const {
    if (FTable.empty()) return uint16_t(sample);
    // 64 bits prevent overflow; with first value -1000, sample -990 reads entry 10.
    int64_t index = int64_t(sample) - FRecord->LutFirstValue;
    if (index < FFirstIndex) index = FFirstIndex;
    if (index > FLastIndex) index = FLastIndex;
    return FTable[size_t(index)];
}

}  // namespace viewer
