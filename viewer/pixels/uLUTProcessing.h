#pragma once
// The modality lookup table of a monochrome image whose record names one.
// The table is read from the image's file on its own (GetLUTSize bytes at
// GetLUTOffset into GetTable, little-endian entries) before it is used.
#include <cstdint>
#include <vector>

#include "viewer/packages/uRecordNames.h"

namespace viewer {

class TyxLUTProcessing {
public:
    // A zero-filled table of the record's entry count (none when that is not positive).
    explicit TyxLUTProcessing(const TeqDICOMFileInfo* record);

    uint16_t* GetTable() { return FTable.data(); }
    const uint16_t* GetTable() const { return FTable.data(); }
    int32_t GetEntryCount() const { return int32_t(FTable.size()); }
    int32_t GetLUTOffset() const { return FRecord->LutDataOffset; }
    int32_t GetLUTSize() const { return int32_t(FTable.size() * 2); }
    int32_t GetFirstIndex() const { return FFirstIndex; }
    int32_t GetLastIndex() const { return FLastIndex; }
    // The entries at the first and the last index; 0 for an empty table.
    uint16_t GetFirstValue() const { return FTable.empty() ? 0 : FTable[size_t(FFirstIndex)]; }
    uint16_t GetLastValue() const { return FTable.empty() ? 0 : FTable[size_t(FLastIndex)]; }
    // The entry for a sample: index = sample - first mapped value, clamped to the table.
    uint16_t Map(int32_t sample) const;
    bool IsLoaded() const { return FLoaded != 0; }
    void SetLoaded() { FLoaded = 1; }

private:
    std::vector<uint16_t> FTable;
    const TeqDICOMFileInfo* FRecord;
    int32_t FLastIndex;
    int32_t FFirstIndex = 0;
    uint8_t FLoaded = 0;
};

}  // namespace viewer
