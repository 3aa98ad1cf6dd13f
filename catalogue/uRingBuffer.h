#pragma once
// A first-in first-out ring of untyped pointers with a fixed capacity, safe
// to use from several threads: every operation holds the ring's lock. A
// sequence of operations (read the count, then the items) is not atomic; a
// caller that needs a consistent view of a shared ring holds its own lock
// around the sequence. The ring never frees what its slots point to.
#include <cstdint>
#include <mutex>
#include <vector>

namespace NUV_dicom {

class TeqRingBuffer {
public:
    // A capacity below 1 makes a ring that refuses every item.
    explicit TeqRingBuffer(int32_t capacity);
    TeqRingBuffer(const TeqRingBuffer&) = delete;
    TeqRingBuffer& operator=(const TeqRingBuffer&) = delete;

    // Appends the item; false, and nothing changes, when every slot is taken.
    bool Push(void* item);
    // Drops the oldest item; nothing happens on an empty ring.
    void Pop();
    // The i-th item from the oldest; null when the ring holds no such item.
    void* GetItem(int32_t index) const;
    // The number of non-null items held (a null pushed is not counted).
    int32_t GetCount() const;
    int32_t GetCapacity() const { return FCapacity; }

private:
    // Items from the read index up to, not including, the write index.
    int32_t FHeld() const;

    mutable std::mutex FLock;
    std::vector<void*> FSlots;  // a freed slot is null
    int32_t FWriteIndex = 0;
    int32_t FReadIndex = -1;    // -1 when empty
    const int32_t FCapacity;
};

}  // namespace NUV_dicom
