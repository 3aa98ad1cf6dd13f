#pragma once
// Which frame of a multi-frame image is current and where its bytes lie in
// the image's file.
#include <cstdint>

#include "viewer/packages/uRecordNames.h"

namespace viewer {

class TyxMultiFrame {
public:
    explicit TyxMultiFrame(const TeqDICOMFileInfo* record) : FRecord(record) {}

    // Clamped to 0 .. count - 1; 0 for an image without frames.
    void SetFrame(int32_t frame);
    int32_t GetFrame() const { return FFrame; }
    // The frames the record places: its frame count, 0 when it gives none
    // or its frame table is shorter.
    int32_t GetFrameCount() const;
    // Offset and length of the current frame in the file; 0 without frames.
    int32_t GetFrameOffset() const;
    int32_t GetFrameLength() const;

private:
    const TeqDICOMFileInfo* FRecord;
    int32_t FFrame = 0;
};

}  // namespace viewer
