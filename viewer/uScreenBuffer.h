#pragma once
// The one render area that every pixel buffer draws into and every show port
// draws from: a render writes its rows there from the first byte, bottom
// row first, without gaps. It starts at 1600 x 1200 pixels of 4 bytes and
// grows before a render that needs more, so holders keep this object and
// never the address of its bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace viewer {

class TyxScreenBuffer {
public:
    static constexpr size_t kInitialSize = size_t{1600} * 1200 * 4;

    // Allocates kInitialSize bytes; when that fails the buffer starts empty.
    TyxScreenBuffer();
    TyxScreenBuffer(const TyxScreenBuffer&) = delete;
    TyxScreenBuffer& operator=(const TyxScreenBuffer&) = delete;

    // Makes room for at least `bytes` bytes, keeping nothing of the old
    // contents when it grows. False when the memory cannot be had; the
    // buffer then keeps its old size.
    bool Reserve(size_t bytes);

    uint8_t* GetBytes() { return FBytes.get(); }
    const uint8_t* GetBytes() const { return FBytes.get(); }
    size_t GetSize() const { return FSize; }

    // What the last render wrote: its size in pixels and bytes per pixel.
    int32_t GetRenderedWidth() const { return FWidth; }
    int32_t GetRenderedHeight() const { return FHeight; }
    int32_t GetRenderedBytesPerPixel() const { return FBytesPerPixel; }
    void SetRendered(int32_t width, int32_t height, int32_t bytesPerPixel);

private:
    std::unique_ptr<uint8_t[]> FBytes;
    size_t FSize = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FBytesPerPixel = 0;
};

}  // namespace viewer
