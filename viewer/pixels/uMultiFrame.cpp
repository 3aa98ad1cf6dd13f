/*
 * Keeps the current frame number within the frames the record can place and looks up that frame's
 * offset and length.
 */
#include "viewer/pixels/uMultiFrame.h"

namespace viewer {

int32_t TyxMultiFrame::GetFrameCount() const {
    const int32_t count = FRecord->FrameCount;
    if (count <= 0 || FRecord->FrameLengths.size() < size_t(count) || FRecord->FrameOffsets.size() < size_t(count))
        return 0;
    return count;
}

void TyxMultiFrame::SetFrame(int32_t frame) {
    const int32_t count = GetFrameCount();
    // The upper limit must come first: with no frames it yields -1, which the next check raises to
    // 0.
    if (frame >= count) frame = count - 1;
    if (frame < 0) frame = 0;
    FFrame = frame;
}

int32_t TyxMultiFrame::GetFrameOffset() const {
    return FFrame < GetFrameCount() ? FRecord->FrameOffsets[size_t(FFrame)] : 0;
}

int32_t TyxMultiFrame::GetFrameLength() const {
    return FFrame < GetFrameCount() ? FRecord->FrameLengths[size_t(FFrame)] : 0;
}

}  // namespace viewer
