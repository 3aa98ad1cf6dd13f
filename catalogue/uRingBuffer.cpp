#include "catalogue/uRingBuffer.h"

#include <algorithm>

namespace NUV_dicom {

TeqRingBuffer::TeqRingBuffer(int32_t capacity)
    : FSlots(static_cast<size_t>(std::max(capacity, 0)), nullptr), FCapacity(std::max(capacity, 0)) {}

bool TeqRingBuffer::Push(void* item) {
    std::lock_guard lock(FLock);
    // Full when the write index has come round to the oldest item: the new
    // item is refused rather than written over the oldest.
    if (FCapacity == 0 || FWriteIndex == FReadIndex) return false;
    FSlots[FWriteIndex] = item;
    if (FReadIndex == -1) FReadIndex = FWriteIndex;
    FWriteIndex = (FWriteIndex + 1) % FCapacity;
    return true;
}

void TeqRingBuffer::Pop() {
    std::lock_guard lock(FLock);
    if (FReadIndex == -1) return;
    FSlots[FReadIndex] = nullptr;
    FReadIndex = (FReadIndex + 1) % FCapacity;
    if (FReadIndex == FWriteIndex) FReadIndex = -1;
}

int32_t TeqRingBuffer::FHeld() const {
    if (FReadIndex == -1) return 0;
    const int32_t span = FWriteIndex - FReadIndex;
    return span > 0 ? span : span + FCapacity;
}

void* TeqRingBuffer::GetItem(int32_t index) const {
    std::lock_guard lock(FLock);
    // Slots outside the held items are null, so refusing those indexes
    // answers the same as reading them, and never reads past the array.
    if (index < 0 || index >= FHeld()) return nullptr;
    int32_t slot = FReadIndex + index;
    if (slot >= FCapacity) slot -= FCapacity;
    return FSlots[slot];
}

int32_t TeqRingBuffer::GetCount() const {
    std::lock_guard lock(FLock);
    if (FReadIndex == -1) return 0;
    return static_cast<int32_t>(std::count_if(FSlots.begin(), FSlots.end(), [](void* slot) { return slot != nullptr; }));
}

}  // namespace NUV_dicom
