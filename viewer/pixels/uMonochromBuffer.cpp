/*
 * Turns one-channel frames of 1 or 2 bytes a sample into grey screen pixels and reads single
 * values back. A frame is first converted in place: decoded if compressed, mapped through the
 * lookup table, then inverted for MONOCHROME1. Rendering works on that converted memory, rebuilds
 * the window table that all draws share and writes one table level per pixel, directly at zoom 1.0
 * or through a bilinear walk otherwise. Sample type and screen depth are template parameters,
 * chosen before the pixel loops start. Reading a value back undoes the inversion and applies the
 * rescale slope and intercept.
 */
#include "viewer/pixels/uMonochromBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <thread>
#include <vector>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uLUTProcessing.h"
#include "viewer/pixels/uPixelWalk.h"
#include "viewer/pixels/uSaturate.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uWindowLevel.h"

namespace viewer {

namespace {

// Grey levels of the window table at the screen's depth (4: the opaque
// 32-bit pixels of a render target).
template <int BytesPerPixel>
struct GreyWriter {
    static void Put(uint8_t* out, uint8_t level) {
        if constexpr (BytesPerPixel == 4) {
            // Multiplying by 0x010101 copies the level into the three low bytes: level 0x80 gives
            // 0xFF808080. The copy through memcpy puts no alignment demand on the output.
            const uint32_t w = 0xFF000000u | level * 0x010101u;
            std::memcpy(out, &w, 4);
        } else if constexpr (BytesPerPixel == 3) {
            out[0] = level;
            out[1] = level;
            out[2] = level;
        } else {
            out[0] = level;
        }
    }
    // Four pixels at once: 16 bytes as four words, 12 as three, or 4 as one.
    static void Put4(uint8_t* out, uint8_t g0, uint8_t g1, uint8_t g2, uint8_t g3) {
        if constexpr (BytesPerPixel == 4) {
            const uint32_t w[4] = {0xFF000000u | g0 * 0x010101u, 0xFF000000u | g1 * 0x010101u,
                                   0xFF000000u | g2 * 0x010101u, 0xFF000000u | g3 * 0x010101u};
            std::memcpy(out, w, 16);
        } else if constexpr (BytesPerPixel == 3) {
            // Twelve bytes hold g0 g0 g0 g1, g1 g1 g2 g2, g2 g3 g3 g3. Each word lists its bytes
            // from the lowest up, so this layout relies on little-endian storage.
            const uint32_t w0 = g0 * 0x010101u | uint32_t(g1) << 24;
            const uint32_t w1 = g1 * 0x0101u | g2 * 0x01010000u;
            const uint32_t w2 = g2 | g3 * 0x01010100u;
            std::memcpy(out, &w0, 4);
            std::memcpy(out + 4, &w1, 4);
            std::memcpy(out + 8, &w2, 4);
        } else {
            const uint32_t w = g0 | uint32_t(g1) << 8 | uint32_t(g2) << 16 | uint32_t(g3) << 24;
            std::memcpy(out, &w, 4);
        }
    }
};

// The plain render at zoom 1.0: each row of the rectangle, four samples a step.
template <typename T, int BytesPerPixel>
void RenderPlain(const T* samples, int32_t width, int32_t height, const TRect& rect, int32_t outWidth,
                 int32_t outHeight, const TyxColorTable& table, const TyxScreenRows& out) {
    // The table covers the whole range of T, from its first value on.
    const uint8_t* levels = table.GetEntries();
    // The first sample value is the table's index 0, so subtracting it keeps signed samples from
    // indexing below the table: with int8_t, -128 reads entry 0 and -1 reads entry 127.
    constexpr int32_t first = kFirstSample<T>;
    // Captured by value: stores through byte pointers could otherwise alias them.
    auto rows = [=](int32_t from, int32_t to) {
        for (int32_t j = from; j < to; ++j) {
            // The rectangle's vertical coordinates count from the bottom of the frame while memory
            // starts at the top row. With height 512 and bottom 500, output row 0 comes from frame
            // row 12. The product is taken in 64 bits so that large frames do not overflow it.
            const T* row = samples + int64_t(height - rect.bottom + j) * width + rect.left;
            uint8_t* dst = out.Row(j);
            // Works in whole groups of four: a width of 6 reads and writes 8 pixels, so source and
            // output rows need room up to the next multiple of four.
            for (int32_t i = 0; i < outWidth; i += 4, dst += 4 * BytesPerPixel)
                GreyWriter<BytesPerPixel>::Put4(dst, levels[int32_t(row[i]) - first],
                                                levels[int32_t(row[i + 1]) - first],
                                                levels[int32_t(row[i + 2]) - first],
                                                levels[int32_t(row[i + 3]) - first]);
        }
    };
    // Starting threads costs more than it saves below a few megapixels.
    const int64_t pixels = int64_t(outWidth) * outHeight;
    // The limit is 2,097,152 pixels: a 1024 x 1024 output stays on the calling thread, 2048 x 1024
    // is split. Bands can run side by side because each output row belongs to one band.
    if (pixels < (int64_t{1} << 21))
        rows(0, outHeight);
    else
        RunInBands(outHeight, pixels, rows);
}

template <typename T, int BytesPerPixel>
void RenderZoomed(const T* samples, const TyxBilinearWalk& walk, const TyxColorTable& table,
                  const TyxScreenRows& out) {
    const uint8_t* levels = table.GetEntries();
    // Blended values are truncated to an integer and clamped to the table's own ends before the
    // lookup, so the index v - first stays within its entries.
    const int32_t first = table.GetFirst(), last = table.GetLast();
    walk.Run([&](int32_t jFrom, int32_t jTo) {
        for (int32_t j = jFrom; j < jTo; ++j) {
            uint8_t* dst = out.Row(j);
            walk.ForRow(j, samples, [&](int32_t i, double value) {
                // A blend of samples with weights within 0..1 stays near the
                // sample range, so the plain conversion cannot overflow.
                const int32_t v = std::clamp(int32_t(value), first, last);
                GreyWriter<BytesPerPixel>::Put(dst + int64_t(i) * BytesPerPixel, levels[v - first]);
            });
        }
    });
}

// A walk at the rows' depth.
template <typename T>
void RenderWalk(const T* samples, const TyxBilinearWalk& walk, const TyxColorTable& table, const TyxScreenRows& out) {
    // The depth is tested once per draw, which keeps the branch out of the pixel loop. Any depth
    // other than 4 or 3 is written as one byte a pixel.
    if (out.bytesPerPixel == 4)
        RenderZoomed<T, 4>(samples, walk, table, out);
    else if (out.bytesPerPixel == 3)
        RenderZoomed<T, 3>(samples, walk, table, out);
    else
        RenderZoomed<T, 1>(samples, walk, table, out);
}

// Rebuilds the shared window table over the range of T and draws.
template <typename T>
void Draw(const TyxWindowLevel& windowLevel, const uint8_t* memory, int32_t width, int32_t height, const TRect& rect,
          float zoom, int32_t outWidth, int32_t outHeight, const TyxScreenRows& out) {
    // The table is shared, so it must be rebuilt for this window and sample type before drawing;
    // otherwise the levels of an earlier draw would be used, possibly indexed from another first
    // value.
    windowLevel.UpdateColorTable(kFirstSample<T>, kLastSample<T>);
    const TyxColorTable& table = TyxColorTable::Shared();
    const T* samples = reinterpret_cast<const T*>(memory);
    // At exactly 1.0 output pixels match samples one to one, so no blending is needed and the
    // walk's tables are not built.
    if (zoom != 1.0f)
        RenderWalk(samples, TyxBilinearWalk(width, height, rect, zoom, outWidth, outHeight), table, out);
    else if (out.bytesPerPixel == 4)
        RenderPlain<T, 4>(samples, width, height, rect, outWidth, outHeight, table, out);
    else if (out.bytesPerPixel == 3)
        RenderPlain<T, 3>(samples, width, height, rect, outWidth, outHeight, table, out);
    else
        RenderPlain<T, 1>(samples, width, height, rect, outWidth, outHeight, table, out);
}

// Rebuilds the shared window table over the range of T and draws a walk.
template <typename T>
void DrawWalk(const TyxWindowLevel& windowLevel, const uint8_t* memory, const TyxBilinearWalk& walk,
              const TyxScreenRows& out) {
    windowLevel.UpdateColorTable(kFirstSample<T>, kLastSample<T>);
    RenderWalk(reinterpret_cast<const T*>(memory), walk, TyxColorTable::Shared(), out);
}

// Replaces samples in place, so a second pass would map already mapped values. T decides how the
// stored bits are read before mapping (byte 0xF0 is -16 as int8_t, 240 as uint8_t), and the result
// is narrowed back to T.
template <typename T>
void ApplyLUT(T* samples, uint64_t count, const TyxLUTProcessing& table) {
    for (uint64_t i = 0; i < count; ++i) samples[i] = T(table.Map(int32_t(samples[i])));
}

}  // namespace

TyxMonochromBuffer::TyxMonochromBuffer(const TeqDICOMFileInfo* record, TyxPixelsBufferOwner* owner,
                                       TyxScreenBuffer* screen, const TyxLUTProcessing* lookupTable)
    : TyxOneChanelGroup(record, owner, screen, lookupTable) {}

uint32_t TyxMonochromBuffer::FInversionMask() const {
    // 12 bits stored give 0xFFF and 16 give 0xFFFF. For one-byte samples the cut leaves at most
    // 0xFF.
    const uint32_t mask = (uint32_t{1} << TyxWindowLevel::ReadBitsStored(*FRecord)) - 1;
    return FRecord->BytesPerSample == 1 ? mask & 0xFFu : mask & 0xFFFFu;
}

// With 12 bits stored, sample 100 becomes 4095 - 100 = 3995. XOR is its own inverse: a second call
// on the same frame restores the original samples, so it must run once per filled frame.
void TyxMonochromBuffer::InvertMonochrome1() {
    if (FRecord->Photometric != kMonochrome1 || !HoldsFrameMemory()) return;
    const uint32_t mask = FInversionMask();
    const uint64_t count = uint64_t(GetOrientedWidth()) * uint64_t(GetOrientedHeight());
    if (GetBytesPerPixel() == 1) {
        for (uint64_t i = 0; i < count; ++i) FMainBuffer[i] ^= uint8_t(mask);
    } else {
        // Signed samples may be viewed as unsigned here, since XOR works on the bit pattern alone.
        // Bits above the stored ones stay as they are.
        auto* words = reinterpret_cast<uint16_t*>(FMainBuffer);
        for (uint64_t i = 0; i < count; ++i) words[i] ^= uint16_t(mask);
    }
}

void TyxMonochromBuffer::FApplyLUT(bool readSigned) {
    if (FLookupTable == nullptr || !FLookupTable->IsLoaded() || FLookupTable->GetEntryCount() == 0) return;
    const uint64_t count = uint64_t(GetOrientedWidth()) * uint64_t(GetOrientedHeight());
    const bool wide = GetBytesPerPixel() == 2;
    if (wide && readSigned)
        ApplyLUT(reinterpret_cast<int16_t*>(FMainBuffer), count, *FLookupTable);
    else if (wide)
        ApplyLUT(reinterpret_cast<uint16_t*>(FMainBuffer), count, *FLookupTable);
    else if (readSigned)
        ApplyLUT(reinterpret_cast<int8_t*>(FMainBuffer), count, *FLookupTable);
    else
        ApplyLUT(FMainBuffer, count, *FLookupTable);
}

// The order matters: the lookup table has to see samples before inversion, and both steps need
// decoded data. A failed decode returns before either has changed the memory. When keepSigned is
// false, the table reads even a signed frame as unsigned.
bool TyxMonochromBuffer::FConvertFrame(bool keepSigned) {
    const int32_t bytes = GetBytesPerPixel();
    if (bytes != 1 && bytes != 2) return false;
    if (FRecord->Compression != kUncompressed && !FDecode(bytes, 1)) return false;
    FApplyLUT(keepSigned && FSigned != 0);
    InvertMonochrome1();
    return true;
}

bool TyxMonochromBuffer::Render() {
    TyxDicomProcessingBasis* geometry = FGeometry();
    TyxWindowLevel* windowLevel = FOwner != nullptr ? FOwner->GetWindowLevel() : nullptr;
    // These checks come before FBeginRender, so a buffer with no frame, geometry or window level
    // returns false without starting a render.
    if (!HoldsFrameMemory() || FState == kNoFrame || geometry == nullptr || windowLevel == nullptr) return false;
    TRect rect;
    float zoom = 1.0f;
    int32_t width = 0, height = 0;
    TyxScreenRows out;
    if (!FBeginRender(rect, zoom, width, height, out)) return false;
    const int32_t bytes = GetBytesPerPixel();
    // A black frame or an unsupported sample size still counts as a successful render: the output
    // is filled with black and the state below is recorded.
    if (FBlack || (bytes != 1 && bytes != 2)) {
        out.FillBlack(width, height);
    } else {
        const bool isSigned = FSigned != 0;
        const int32_t w = GetOrientedWidth(), h = GetOrientedHeight();
        if (bytes == 1 && isSigned)
            Draw<int8_t>(*windowLevel, FMainBuffer, w, h, rect, zoom, width, height, out);
        else if (bytes == 1)
            Draw<uint8_t>(*windowLevel, FMainBuffer, w, h, rect, zoom, width, height, out);
        else if (isSigned)
            Draw<int16_t>(*windowLevel, FMainBuffer, w, h, rect, zoom, width, height, out);
        else
            Draw<uint16_t>(*windowLevel, FMainBuffer, w, h, rect, zoom, width, height, out);
    }
    // Recorded only once the pixels are written. A render that returned false earlier leaves the
    // previous window and zoom in place.
    FScreen->SetRendered(width, height, out.bytesPerPixel);
    FWindowWidth = windowLevel->GetWidth();
    FWindowCentre = windowLevel->GetCentre();
    FZoom = zoom;
    return true;
}

// Signedness comes from the caller, not from FSigned. Without frame memory, or with another sample
// size, nothing is written to the rows; the recorded window and zoom are not touched either.
void TyxMonochromBuffer::FDrawWalk(const TyxWindowLevel& windowLevel, const TyxBilinearWalk& walk, bool isSigned,
                                   const TyxScreenRows& out) const {
    if (!HoldsFrameMemory()) return;
    const int32_t bytes = GetBytesPerPixel();
    if (bytes == 1 && isSigned)
        DrawWalk<int8_t>(windowLevel, FMainBuffer, walk, out);
    else if (bytes == 1)
        DrawWalk<uint8_t>(windowLevel, FMainBuffer, walk, out);
    else if (bytes == 2 && isSigned)
        DrawWalk<int16_t>(windowLevel, FMainBuffer, walk, out);
    else if (bytes == 2)
        DrawWalk<uint16_t>(windowLevel, FMainBuffer, walk, out);
}

std::optional<int32_t> TyxMonochromBuffer::GetPixelValue(int32_t column, int32_t row) const {
    // Stricter than Render, which accepts any state but kNoFrame: a value is given only for a
    // prepared frame that is not black.
    if (!HoldsFrameMemory() || FState != kPrepared || FBlack) return std::nullopt;
    const int32_t bytes = GetBytesPerPixel();
    if (bytes != 1 && bytes != 2) return std::nullopt;
    const int64_t index = FIndexOf(column, row);
    if (index < 0) return std::nullopt;
    uint32_t bits = bytes == 1 ? FMainBuffer[index] : reinterpret_cast<const uint16_t*>(FMainBuffer)[index];
    // The stored value of a MONOCHROME1 sample, before its inversion for display.
    if (FRecord->Photometric == kMonochrome1) bits ^= FInversionMask();
    // A lookup table's mapping, applied before the inversion, remains in the value. The narrowing
    // casts restore the sign: 0xFFF0 in a 2-byte signed frame becomes -16, not 65520. With slope 1
    // and intercept -1024, sample 100 then yields -924.
    int32_t sample = int32_t(bits);
    if (FSigned != 0) sample = bytes == 1 ? int32_t(int8_t(bits)) : int32_t(int16_t(bits));
    const double slope = TyxWindowLevel::ReadSlope(FRecord->RescaleSlope);
    const double intercept = TyxWindowLevel::ReadIntercept(FRecord->RescaleIntercept);
    return TruncInt(sample * slope + intercept);
}

}  // namespace viewer
