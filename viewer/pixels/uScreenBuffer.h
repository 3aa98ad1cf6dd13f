#pragma once
// The one render area that every pixel buffer draws into and every show port
// draws from: a render writes its rows there from the first byte, bottom
// row first, without gaps. It starts at 1600 x 1200 pixels of 4 bytes and
// grows before a render that needs more, so holders keep this object and
// never the address of its bytes.
//
// While a render target is set, a render may write the target's own rows
// instead (a canvas's image, top row first, 32-bit pixels on a 24-bit
// screen), so that the show port has nothing to copy; the saved images and
// every other reader keep the buffer's own rows.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace viewer {

// The rows a render writes: row j (0 the bottom row) starts at
// bottom + j * step; pixels of bytesPerPixel bytes (4: blue, green, red,
// 255; 3: blue, green, red; 1: grey).
struct TyxScreenRows {
    uint8_t* bottom = nullptr;
    ptrdiff_t step = 0;
    int32_t bytesPerPixel = 0;

    uint8_t* Row(int32_t j) const { return bottom + ptrdiff_t(j) * step; }
    // Black rows of `width` pixels, opaque at 4 bytes.
    void FillBlack(int32_t width, int32_t height) const;
};

// Where a render may write instead of the screen buffer.
class TyxRenderTarget {
public:
    // Rows for a render of width x height pixels at the screen's bytes per
    // pixel (3 or 1), or none (bottom null) when the target cannot take it.
    virtual TyxScreenRows GetRenderRows(int32_t width, int32_t height, int32_t bytesPerPixel) = 0;

protected:
    ~TyxRenderTarget() = default;
};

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

    // The target offered to the renders that follow (null: none).
    void SetTarget(TyxRenderTarget* target);
    // The rows of a render of width x height pixels: the target's when it
    // takes them, else this buffer's own bytes, grown as needed. None
    // (bottom null) when the memory cannot be had.
    TyxScreenRows BeginRender(int32_t width, int32_t height, int32_t bytesPerPixel);

    // What the last render wrote: its size in pixels and bytes per pixel,
    // and the target it wrote into (null: this buffer's own bytes).
    int32_t GetRenderedWidth() const { return FWidth; }
    int32_t GetRenderedHeight() const { return FHeight; }
    int32_t GetRenderedBytesPerPixel() const { return FBytesPerPixel; }
    const TyxRenderTarget* GetRenderedTarget() const { return FRenderedTarget; }
    void SetRendered(int32_t width, int32_t height, int32_t bytesPerPixel);

private:
    std::unique_ptr<uint8_t[]> FBytes;
    size_t FSize = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FBytesPerPixel = 0;
    TyxRenderTarget* FTarget = nullptr;
    const TyxRenderTarget* FRowsTarget = nullptr;  // whose rows the render in progress writes
    const TyxRenderTarget* FRenderedTarget = nullptr;
};

}  // namespace viewer
