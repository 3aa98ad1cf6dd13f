/*
 * Holds one heap block that is replaced only by a larger one, and notes the dimensions of the last
 * render beside it.
 */
#include "viewer/uScreenBuffer.h"

#include <new>

namespace viewer {

TyxScreenBuffer::TyxScreenBuffer() { Reserve(kInitialSize); }

bool TyxScreenBuffer::Reserve(size_t bytes) {
    if (bytes <= FSize && FBytes) return true;
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
    if (!grown) return false;
    // The old block is released only once the new one exists, so a failed allocation leaves both
    // fields unchanged.
    FBytes = std::move(grown);
    FSize = bytes;
    return true;
}

void TyxScreenBuffer::SetRendered(int32_t width, int32_t height, int32_t bytesPerPixel) {
    FWidth = width;
    FHeight = height;
    FBytesPerPixel = bytesPerPixel;
}

}  // namespace viewer
