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
#include <vector>

#include "catalogue/uDICOMFileInfo.h"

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
    // (the file then holds at most a cut last record, which readers ignore),
    // a non-zero value otherwise.
    int AppendRecord(const std::string& fileName, const TeqDICOMFileInfo& record);

    // Every complete record of the block, in file order; a cut last record is
    // ignored. The object forgets the block afterwards.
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
