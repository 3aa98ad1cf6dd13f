/*
 * Turns frames of three 8-bit samples a pixel into one 32-bit word a pixel and draws those words
 * as screen rows. FConvertFrame decodes a compressed frame, then lets FConvert, mostly by way of
 * the virtual ConvertInterleaved or ConvertPlanar, replace FMainBuffer by the words. Render reads
 * FMainBuffer as such words, so the conversion has to come first. It gets the rectangle, zoom and
 * rows from FBeginRender, picks a plain or zoomed loop for the pixel size, and reports the result
 * through SetRendered.
 */
#include "viewer/pixels/uThreeChanelGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uPixelWalk.h"
#include "viewer/pixels/uScreenBuffer.h"

namespace viewer {

namespace {

// Red, Green and Blue undo these shifts, and RenderZoomed passes the same 8, 16 and 24 to
// BlendChannel; the four places must change together.
uint32_t Word(uint32_t red, uint32_t green, uint32_t blue) { return red << 8 | green << 16 | blue << 24; }
uint32_t Red(uint32_t word) { return (word >> 8) & 0xFF; }
uint32_t Green(uint32_t word) { return (word >> 16) & 0xFF; }
uint32_t Blue(uint32_t word) { return word >> 24; }

// Clamping comes before the cast because a float outside the range of uint8_t has no defined
// conversion: 240.9 gives 240, -3.2 gives 0 and 300 gives 255.
uint8_t ToByte(float value) { return uint8_t(std::clamp(std::trunc(value), 0.0f, 255.0f)); }

template <int BytesPerPixel>
void Put(uint8_t* out, uint32_t red, uint32_t green, uint32_t blue, uint8_t invert) {
    TyxThreeChanelGroup::PutPixel(out, BytesPerPixel, red, green, blue, invert);
}

template <int BytesPerPixel>
void RenderPlain(const uint32_t* words, int32_t width, int32_t height, const TRect& rect, int32_t outWidth,
                 int32_t outHeight, uint8_t invert, const TyxScreenRows& out) {
    for (int32_t j = 0; j < outHeight; ++j) {
        // Output row 0 is the bottom one, and rect.bottom counts from the top while the words
        // start with the bottom row. With height 100 and rect.bottom 80, j = 0 reads stored row 20
        // and j = 1 row 21.
        const uint32_t* row = words + int64_t(height - rect.bottom + j) * width + rect.left;
        uint8_t* dst = out.Row(j);
        for (int32_t i = 0; i < outWidth; ++i, dst += BytesPerPixel)
            Put<BytesPerPixel>(dst, Red(row[i]), Green(row[i]), Blue(row[i]), invert);
    }
}

template <int BytesPerPixel>
void RenderZoomed(const uint32_t* words, int32_t width, int32_t height, const TRect& rect, float zoom,
                  int32_t outWidth, int32_t outHeight, uint8_t invert, const TyxScreenRows& out) {
    const TyxBilinearWalk walk(width, height, rect, zoom, outWidth, outHeight);
    // The walk hands over row ranges, with `to` excluded; the body writes only to the output rows
    // of its own range.
    walk.Run([&](int32_t from, int32_t to) {
        for (int32_t j = from; j < to; ++j) {
            uint8_t* dst = out.Row(j);
            walk.ForRowTaps(j, [&](int32_t i, const TyxBilinearWalk::Taps& t) {
                const uint32_t blue = TyxBilinearWalk::BlendChannel(words, t, 24);
                const uint32_t green = TyxBilinearWalk::BlendChannel(words, t, 16);
                const uint32_t red = TyxBilinearWalk::BlendChannel(words, t, 8);
                Put<BytesPerPixel>(dst + int64_t(i) * BytesPerPixel, red, green, blue, invert);
            });
        }
    });
}

}  // namespace

// For y = 100, cb = 128, cr = 228 red is 240.2, green 28.586 and blue 100, which are stored as
// 240, 28 and 100.
uint32_t TyxYBRFullBuffer::ToPixel(uint8_t y, uint8_t cb, uint8_t cr) {
    const float red = float(y + 1.402 * (cr - 128));
    const float green = float(y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128));
    const float blue = float(y + 1.772 * (cb - 128));
    return Word(ToByte(red), ToByte(green), ToByte(blue));
}

// Expects 3 x pixels bytes in FMainBuffer, with the oriented width and height already valid for
// this frame. When the allocation fails the old samples stay in place.
bool TyxThreeChanelGroup::FConvert(bool planar, bool ybr) {
    const uint64_t pixels = uint64_t(GetOrientedWidth()) * uint64_t(GetOrientedHeight());
    auto* words = static_cast<uint32_t*>(std::calloc(size_t(pixels), 4));
    if (words == nullptr) return false;
    const uint8_t* s = FMainBuffer;
    for (uint64_t p = 0; p < pixels; ++p) {
        // With 4 pixels, pixel 1 takes bytes 1, 5 and 9 of a planar frame, but bytes 3, 4 and 5 of
        // an interleaved one.
        const uint8_t s0 = planar ? s[p] : s[3 * p];
        const uint8_t s1 = planar ? s[pixels + p] : s[3 * p + 1];
        const uint8_t s2 = planar ? s[2 * pixels + p] : s[3 * p + 2];
        words[p] = ybr ? TyxYBRFullBuffer::ToPixel(s0, s1, s2) : Word(s0, s1, s2);
    }
    // The samples go only after the last one has been read. FMainBuffer belongs to the malloc
    // family, so the words come from calloc and not from new.
    std::free(FMainBuffer);
    FMainBuffer = reinterpret_cast<uint8_t*>(words);
    return true;
}

bool TyxThreeChanelGroup::FConvertFrame(bool) {
    if (FRecord->BytesPerSample != 1 || FRecord->SamplesPerPixel != 3) return false;
    switch (FRecord->Compression) {
        case kUncompressed:
            if (FRecord->PlanarConfiguration == 0) return ConvertInterleaved();
            if (FRecord->PlanarConfiguration == 1) return ConvertPlanar();
            return true;  // another planar configuration: the bytes stay as they are
        case kCompressionRLE:
            // The decoder gives planes, whatever the planar configuration says.
            return FDecode(1, 3) && ConvertPlanar();
        case kLosslessJPEG: return FDecode(1, 3) && ConvertInterleaved();
        // Calls FConvert directly because the virtual ConvertInterleaved of TyxYBRFullBuffer would
        // apply the YBR formula to samples that are RGB by now.
        case kBaselineJPEG:
            // libjpeg has made RGB of the stream already.
            return FDecode(1, 3) && FConvert(false, false);
        default: return false;
    }
}

std::optional<int32_t> TyxThreeChanelGroup::GetPixelValue(int32_t, int32_t) const { return 1; }

// A false return leaves FZoom and the screen's record of the last render as they were.
bool TyxThreeChanelGroup::Render() {
    TyxDicomProcessingBasis* geometry = FGeometry();
    if (FMainBuffer == nullptr || FState == kNoFrame || geometry == nullptr) return false;
    const bool colour = FRecord->Photometric == kPhotometricRGB || FRecord->Photometric == kYBRFull;
    TRect rect;
    float zoom = 1.0f;
    int32_t width = 0, height = 0;
    TyxScreenRows out;
    if (!FBeginRender(rect, zoom, width, height, out)) return false;
    const uint8_t invert = geometry->GetInvert() ? 0xFF : 0;
    const auto* words = reinterpret_cast<const uint32_t*>(FMainBuffer);
    const int32_t w = GetOrientedWidth(), h = GetOrientedHeight();
    // A photometric other than RGB or YBR_FULL still counts as a completed render, but a black
    // one. The cases below choose the template by pixel size once, so that the loops need not test
    // it for each pixel.
    if (FBlack || !colour)
        out.FillBlack(width, height);
    else if (zoom == 1.0f && out.bytesPerPixel == 4)
        RenderPlain<4>(words, w, h, rect, width, height, invert, out);
    else if (zoom == 1.0f && out.bytesPerPixel == 3)
        RenderPlain<3>(words, w, h, rect, width, height, invert, out);
    else if (zoom == 1.0f)
        RenderPlain<1>(words, w, h, rect, width, height, invert, out);
    else if (out.bytesPerPixel == 4)
        RenderZoomed<4>(words, w, h, rect, zoom, width, height, invert, out);
    else if (out.bytesPerPixel == 3)
        RenderZoomed<3>(words, w, h, rect, zoom, width, height, invert, out);
    else
        RenderZoomed<1>(words, w, h, rect, zoom, width, height, invert, out);
    // Reports the pixel size of the rows received, which a render target may have made 4 bytes on
    // a 24-bit screen.
    FScreen->SetRendered(width, height, out.bytesPerPixel);
    FZoom = zoom;
    return true;
}

}  // namespace viewer
