#pragma once
// The depth of the screen that the pixel buffers render for: 24 bits (three
// equal bytes a grey pixel) or 8 bits (one palette index a pixel).
#include <cstdint>

namespace viewer {

class TyxDisplayTools {
public:
    // The depth of the screen in bits per pixel, as the display settings
    // give it; 32 until set.
    static void SetScreenDepth(int32_t bitsPerPixel);
    static int32_t GetScreenDepth();

    // Reads the screen depth once: 24 or 32 bits give 24 bits and 3 bytes a
    // pixel, any other depth 8 bits and 1 byte.
    void Initialization();
    // 24 or 8; -1 before Initialization.
    int32_t GetBitsPerPixel() const { return FBitsPerPixel; }
    // 3 or 1; -1 before Initialization.
    int32_t GetBytesPerPixel() const { return FBitsPerPixel < 0 ? -1 : FBitsPerPixel / 8; }

private:
    int32_t FBitsPerPixel = -1;
};

}  // namespace viewer
