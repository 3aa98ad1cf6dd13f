/*
 * Keeps one block from the C allocator together with its size and read position, and null, 0, 0 is
 * the empty state. Both SetBuffer calls empty the object before allocating, while Append grows the
 * block in place. Clone is built from Append and SetPosition.
 */
#include "catalogue/uBufferObject.h"

#include <cstdlib>
#include <cstring>

namespace NUV_dicom {

TurBufferObject::~TurBufferObject() { Clear(); }

bool TurBufferObject::SetBuffer(uint32_t size) {
    Clear();
    if (size == 0) return true;
    FBuffer = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!FBuffer) return false;
    FSize = size;
    return true;
}

bool TurBufferObject::SetBufferForOverwrite(uint32_t size) {
    Clear();
    if (size == 0) return true;
    FBuffer = static_cast<uint8_t*>(std::malloc(size));
    if (!FBuffer) return false;
    FSize = size;
    return true;
}

bool TurBufferObject::Append(uint32_t n, const void* source) {
    if (n == 0) return true;
    // Subtracting keeps the test itself from wrapping: at FSize 4294967290, n = 5 passes and n = 6
    // is refused.
    if (n > UINT32_MAX - FSize) return false;
    const uint32_t oldSize = FSize;
    if (!FReAllocate(oldSize + n)) return false;
    if (source) std::memcpy(FBuffer + oldSize, source, n);
    return true;
}

bool TurBufferObject::CutEnd(uint32_t n) {
    if (n >= FSize) {
        Clear();
        return false;
    }
    const uint32_t remainder = FSize - n;
    // Shrinking cannot lose bytes; should the allocator refuse to move the
    // block, the larger block simply stays.
    if (void* smaller = std::realloc(FBuffer, remainder)) FBuffer = static_cast<uint8_t*>(smaller);
    FSize = remainder;
    if (FPosition > FSize) FPosition = FSize;
    return true;
}

void TurBufferObject::SetPosition(uint32_t position) { FPosition = position > FSize ? FSize : position; }

void TurBufferObject::Clear() {
    std::free(FBuffer);
    FBuffer = nullptr;
    FSize = 0;
    FPosition = 0;
}

std::unique_ptr<TurBufferObject> TurBufferObject::Clone() const {
    auto copy = std::make_unique<TurBufferObject>();
    // An empty source passes too, because Append accepts n = 0 and leaves the copy empty.
    if (!copy->Append(FSize, FBuffer)) return nullptr;
    copy->SetPosition(FPosition);
    return copy;
}

bool TurBufferObject::FReAllocate(uint32_t newSize) {
    // On a null block realloc acts as malloc; when it fails the old block stays valid, so FBuffer
    // is replaced only after the check.
    void* grown = std::realloc(FBuffer, newSize);
    if (!grown) return false;
    FBuffer = static_cast<uint8_t*>(grown);
    if (newSize > FSize) std::memset(FBuffer + FSize, 0, newSize - FSize);
    FSize = newSize;
    return true;
}

}  // namespace NUV_dicom
