#pragma once
// The zoomed walk of the pixel buffers and the magnifier: every output
// pixel blends four neighbouring samples of the bottom-up frame memory.
//
// With inv = 1 / zoom (float32, one zoom per axis), two tables serve each
// axis: step[i], the source pixels between outputs i and i + 1, and
// frac[i] = i inv - trunc(i inv) (float32). Output (i, j) sits on memory
// sample (x, y), x = the first column + the steps before i, y = the first
// memory row + the steps before j (for a visible rectangle: its left, and
// H - bottom), and blends
//   s00 (x, y) w00 + s10 (x + 1, y) w10 + s11 (x + 1, y + 1) w11 + s01 (x, y + 1) w01
// with p = fx fy, w00 = 1 - fy - fx + p, w10 = fx - p, w01 = fy - p, w11 = p,
// all float32, and the sum in double. A sample outside the frame (right of
// a row, above the top row, or before the first row or column) counts as 0.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "viewer/pixels/TRect.h"

namespace viewer {

// The first and last value of a sample type, as the window tables index them.
template <typename T>
inline constexpr int32_t kFirstSample = std::is_signed_v<T> ? int32_t(std::numeric_limits<T>::min()) : 0;
template <typename T>
inline constexpr int32_t kLastSample = int32_t(std::numeric_limits<T>::max());

// Runs body(firstRow, endRow) over bands of `rows` output rows; outputs of
// many pixels are split over several threads (at most 8), kept from call to
// call. Returns when every band is done. A call made while another runs
// (from a band, or from another thread) runs its bands on its own thread.
void RunRowBands(int32_t rows, int64_t pixels, void (*band)(const void* context, int32_t from, int32_t to),
                 const void* context);

template <typename Body>
void RunInBands(int32_t rows, int64_t pixels, Body&& body) {
    using B = std::remove_reference_t<Body>;
    RunRowBands(
        rows, pixels,
        [](const void* context, int32_t from, int32_t to) { (*static_cast<B*>(const_cast<void*>(context)))(from, to); },
        &body);
}

class TyxBilinearWalk {
public:
    // One tap of a blend: a sample index into the frame memory, -1 for a sample
    // outside (which counts as 0), and its weight.
    struct Taps {
        int64_t i00, i10, i11, i01;
        float w00, w10, w11, w01;
    };

    // The visible rectangle of a buffer at one zoom.
    TyxBilinearWalk(int32_t width, int32_t height, const TRect& rect, float zoom, int32_t outWidth,
                    int32_t outHeight);
    // From (firstColumn, firstRow) of the memory, one zoom per axis.
    TyxBilinearWalk(int32_t width, int32_t height, int64_t firstColumn, int64_t firstRow, float zoomX, float zoomY,
                    int32_t outWidth, int32_t outHeight);

    // Runs body(firstRow, endRow) over bands of output rows; large outputs
    // are split over several threads.
    template <typename Body>
    void Run(Body&& body) const;

    // put(taps) of output (i, j).
    template <typename Put>
    void ForOneTaps(int32_t j, int32_t i, Put&& put) const;

    // put(i, taps) for every output column of output row j.
    template <typename Put>
    void ForRowTaps(int32_t j, Put&& put) const;

    // put(i, value) for every output column of output row j: the blend of
    // samples of type T.
    template <typename T, typename Put>
    void ForRow(int32_t j, const T* samples, Put&& put) const;

    // One 8-bit sample (at bit `shift`) of the four pixel words of a blend,
    // summed in double, truncated and kept within 0..255.
    static uint32_t BlendChannel(const uint32_t* words, const Taps& t, int shift);

    int64_t GetColumn(int32_t i) const { return FColumn[size_t(i)]; }
    int64_t GetRow(int32_t j) const { return FRow[size_t(j)]; }

private:
    // step and frac of one axis, n entries.
    static void FTables(float zoom, size_t n, std::vector<int32_t>& step, std::vector<float>& frac);

    int64_t FWidth, FHeight;
    int32_t FOutWidth, FOutHeight;
    std::vector<float> FFracX, FFracY;
    std::vector<int64_t> FColumn;  // x of each output column
    std::vector<int64_t> FRow;     // y of each output row
    std::vector<uint8_t> FColumnInside;  // bit 0: x inside the row, bit 1: x + 1 inside
};

template <typename Body>
void TyxBilinearWalk::Run(Body&& body) const {
    RunInBands(FOutHeight, int64_t(FOutWidth) * FOutHeight, body);
}

template <typename Put>
void TyxBilinearWalk::ForOneTaps(int32_t j, int32_t i, Put&& put) const {
    const int64_t y = FRow[size_t(j)];
    const bool row0 = y >= 0 && y < FHeight;
    const bool row1 = y + 1 >= 0 && y + 1 < FHeight;
    const float fy = FFracY[size_t(j)];
    const int64_t x = FColumn[size_t(i)];
    const uint8_t inside = FColumnInside[size_t(i)];
    const float fx = FFracX[size_t(i)];
    const float p = fx * fy;
    Taps t{-1, -1, -1, -1, 1.0f - fy - fx + p, fx - p, p, fy - p};
    const int64_t at = y * FWidth + x;
    if (row0 && (inside & 1)) t.i00 = at;
    if (row0 && (inside & 2)) t.i10 = at + 1;
    if (row1 && (inside & 1)) t.i01 = at + FWidth;
    if (row1 && (inside & 2)) t.i11 = at + FWidth + 1;
    put(t);
}

template <typename Put>
void TyxBilinearWalk::ForRowTaps(int32_t j, Put&& put) const {
    for (int32_t i = 0; i < FOutWidth; ++i) ForOneTaps(j, i, [&](const Taps& t) { put(i, t); });
}

template <typename T, typename Put>
void TyxBilinearWalk::ForRow(int32_t j, const T* samples, Put&& put) const {
    const int64_t y = FRow[size_t(j)];
    const bool rows = y >= 0 && y + 1 < FHeight;
    const float fy = FFracY[size_t(j)];
    const T* row = rows ? samples + y * FWidth : nullptr;
    const T* above = rows ? row + FWidth : nullptr;
    for (int32_t i = 0; i < FOutWidth; ++i) {
        const float fx = FFracX[size_t(i)];
        const float p = fx * fy;
        const float w00 = 1.0f - fy - fx + p, w10 = fx - p, w11 = p, w01 = fy - p;
        double value;
        if (rows && FColumnInside[size_t(i)] == 3) {
            // All four samples inside: the common case, without index checks.
            const int64_t x = FColumn[size_t(i)];
            value = double(row[x]) * w00;
            value += double(row[x + 1]) * w10;
            value += double(above[x + 1]) * w11;
            value += double(above[x]) * w01;
        } else {
            // Summed in the same order, a sample outside counting as 0.
            value = 0.0;
            ForOneTaps(j, i, [&](const Taps& t) {
                value = (t.i00 >= 0 ? double(samples[t.i00]) : 0.0) * t.w00;
                value += (t.i10 >= 0 ? double(samples[t.i10]) : 0.0) * t.w10;
                value += (t.i11 >= 0 ? double(samples[t.i11]) : 0.0) * t.w11;
                value += (t.i01 >= 0 ? double(samples[t.i01]) : 0.0) * t.w01;
            });
        }
        put(i, value);
    }
}

}  // namespace viewer
