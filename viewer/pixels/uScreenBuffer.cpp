/*
 * Hands out the memory a render writes to and records what the last render left there. A render
 * calls BeginRender, which offers the size to the current target first and falls back to the
 * shared bytes, grown by Reserve. After writing its rows it calls SetRendered, which publishes the
 * size and moves the pending FRowsTarget into FRenderedTarget, so readers can tell whose rows hold
 * the picture.
 */
#include "viewer/pixels/uScreenBuffer.h"

#include <cstring>
#include <new>

namespace viewer {

void TyxScreenRows::FillBlack(int32_t width, int32_t height) const {
    for (int32_t j = 0; j < height; ++j) {
        uint8_t* row = Row(j);
        if (bytesPerPixel == 4) {
            const uint32_t black = 0xFF000000u;
            for (int32_t i = 0; i < width; ++i) std::memcpy(row + size_t(i) * 4, &black, 4);
        } else {
            std::memset(row, 0, size_t(width) * size_t(bytesPerPixel));
        }
    }
}

TyxScreenBuffer::TyxScreenBuffer() { Reserve(kInitialSize); }

bool TyxScreenBuffer::Reserve(size_t bytes) {
    if (bytes <= FSize && FBytes) return true;
    // A request for 0 bytes still allocates one, so FBytes is not null after success. The old
    // block is released only once the new one exists.
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
    if (!grown) return false;
    FBytes = std::move(grown);
    FSize = bytes;
    return true;
}

void TyxScreenBuffer::SetTarget(TyxRenderTarget* target) {
    FTarget = target;
    FRowsTarget = nullptr;
}

TyxScreenRows TyxScreenBuffer::BeginRender(int32_t width, int32_t height, int32_t bytesPerPixel) {
    FRowsTarget = nullptr;
    if (FTarget != nullptr && width > 0 && height > 0) {
        const TyxScreenRows rows = FTarget->GetRenderRows(width, height, bytesPerPixel);
        if (rows.bottom != nullptr) {
            FRowsTarget = FTarget;
            return rows;
        }
    }
    // Negative sizes count as 0, and the product is taken in 64 bits: 1600 x 1200 x 4 gives
    // 7,680,000, exactly kInitialSize, so nothing grows.
    const uint64_t bytes = uint64_t(width < 0 ? 0 : width) * uint64_t(height < 0 ? 0 : height) *
                           uint64_t(bytesPerPixel < 0 ? 0 : bytesPerPixel);
    if (bytes > SIZE_MAX || !Reserve(size_t(bytes))) return {};
    return {FBytes.get(), ptrdiff_t(width) * bytesPerPixel, bytesPerPixel};
}

void TyxScreenBuffer::SetRendered(int32_t width, int32_t height, int32_t bytesPerPixel) {
    FWidth = width;
    FHeight = height;
    FBytesPerPixel = bytesPerPixel;
    FRenderedTarget = FRowsTarget;
    FRowsTarget = nullptr;
}

}  // namespace viewer
