#pragma once
// The pixel buffers of colour images: RGB (TyxRGBBuffer) and YBR_FULL
// (TyxYBRFullBuffer), three 8-bit samples a pixel. Once decoded, a frame is
// converted into one word a pixel, bytes 0, red, green, blue; the rows, turns
// and flips are those of every pixel buffer. The render writes blue, green,
// red on a 24-bit screen and the grey level trunc(0.299 R + 0.587 G +
// 0.114 B) on an 8-bit one, every byte XORed with 255 when the view is
// inverted. Colour images have no window and no lookup table.
#include <cstdint>
#include <optional>

#include "viewer/pixels/uPixelsBuffer.h"

namespace viewer {

class TyxThreeChanelGroup : public TyxPixelsBuffer {
public:
    using TyxPixelsBuffer::TyxPixelsBuffer;

    int32_t GetBytesPerPixel() const override { return 4; }
    bool Render() override;
    // Colour images have no readout: 1 everywhere.
    std::optional<int32_t> GetPixelValue(int32_t column, int32_t row) const override;

    // Replace the frame memory, which holds three samples a pixel
    // interleaved (R G B R G B ...) or planar (all first, all second, all
    // third samples), by its pixel words. False when no memory is to be had.
    virtual bool ConvertInterleaved() = 0;
    virtual bool ConvertPlanar() = 0;

    // One screen pixel: blue, green, red (3 bytes; 4 with an opaque fourth)
    // or the grey level (1 byte), XORed with invert.
    static void PutPixel(uint8_t* out, int32_t bytesPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                         uint8_t invert) {
        if (bytesPerPixel >= 3) {
            out[0] = uint8_t(blue ^ invert);
            out[1] = uint8_t(green ^ invert);
            out[2] = uint8_t(red ^ invert);
            if (bytesPerPixel == 4) out[3] = 0xFF;
        } else {
            out[0] = uint8_t(Grey(red, green, blue) ^ invert);
        }
    }

    // The grey level of a pixel on an 8-bit screen.
    static uint8_t Grey(uint32_t red, uint32_t green, uint32_t blue) {
        return uint8_t(0.299 * red + 0.587 * green + 0.114 * blue);
    }

protected:
    bool FConvertFrame(bool keepSigned) override;
    // The conversion of both concrete buffers; ybr turns Y, Cb, Cr into R, G, B.
    bool FConvert(bool planar, bool ybr);
};

class TyxRGBBuffer : public TyxThreeChanelGroup {
public:
    using TyxThreeChanelGroup::TyxThreeChanelGroup;
    bool ConvertInterleaved() override { return FConvert(false, false); }
    bool ConvertPlanar() override { return FConvert(true, false); }
};

class TyxYBRFullBuffer : public TyxThreeChanelGroup {
public:
    using TyxThreeChanelGroup::TyxThreeChanelGroup;
    bool ConvertInterleaved() override { return FConvert(false, true); }
    bool ConvertPlanar() override { return FConvert(true, true); }

    // R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr - 128),
    // B = Y + 1.772 (Cb - 128), each held as float32, truncated toward zero
    // and kept within 0..255. Returns the pixel word.
    static uint32_t ToPixel(uint8_t y, uint8_t cb, uint8_t cr);
};

}  // namespace viewer
