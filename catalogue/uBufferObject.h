#pragma once
// The byte buffer handed between the sources, the load queue, the network
// layer and the decoder: one contiguous, zero-filled block with a read
// position. Callers also use its end as a stack of 4-byte words (append 4,
// read at size - 4, cut 4).
//
// Blocks grow by exact re-allocation. Sizes are 32-bit; a request that would
// overflow them, or memory that cannot be had, is reported by a false result
// and leaves the buffer as it was. One thread at a time works on one object;
// different objects may live on different threads.
#include <cstdint>
#include <memory>

namespace NUV_dicom {

class TurBufferObject {
public:
    TurBufferObject() = default;
    ~TurBufferObject();
    TurBufferObject(const TurBufferObject&) = delete;
    TurBufferObject& operator=(const TurBufferObject&) = delete;

    // Replaces the contents by `size` zero bytes, position 0. False when the
    // block cannot be allocated (the buffer is then empty).
    bool SetBuffer(uint32_t size);
    // The same, but the bytes are left as the allocator gives them, for a
    // caller that writes every one of them at once (a read from a file):
    // zero-filling a block of megabytes only to overwrite it costs as much
    // as the read.
    bool SetBufferForOverwrite(uint32_t size);
    // Grows the buffer by n bytes at its end: a copy of `source` when given,
    // else zero bytes. The position stays. n = 0 changes nothing.
    bool Append(uint32_t n, const void* source = nullptr);
    // Shrinks the buffer by n bytes from its end, clamping the position.
    // Cutting all bytes or more empties the buffer and returns false.
    bool CutEnd(uint32_t n);
    // Moves the position, clamped to the size.
    void SetPosition(uint32_t position);
    // Frees the block; size and position 0.
    void Clear();
    // A new buffer with its own copy of the bytes and the same position;
    // null when memory cannot be had.
    std::unique_ptr<TurBufferObject> Clone() const;

    uint8_t* Buffer() { return FBuffer; }  // first byte; null while empty
    const uint8_t* Buffer() const { return FBuffer; }
    // The byte at the position; null while empty.
    const uint8_t* Current() const { return FBuffer ? FBuffer + FPosition : nullptr; }
    uint32_t Size() const { return FSize; }
    uint32_t Position() const { return FPosition; }

private:
    // Resizes the block to newSize, zero-filling growth; false (block kept) on failure.
    bool FReAllocate(uint32_t newSize);

    uint8_t* FBuffer = nullptr;
    uint32_t FSize = 0;
    uint32_t FPosition = 0;
};

}  // namespace NUV_dicom
