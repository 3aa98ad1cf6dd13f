#include "viewer/uPixelWalk.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace viewer {

TyxBilinearWalk::TyxBilinearWalk(int32_t width, int32_t height, const TRect& rect, float zoom, int32_t outWidth,
                                 int32_t outHeight)
    : TyxBilinearWalk(width, height, rect.left, int64_t(height) - rect.bottom, zoom, zoom, outWidth, outHeight) {}

TyxBilinearWalk::TyxBilinearWalk(int32_t width, int32_t height, int64_t firstColumn, int64_t firstRow, float zoomX,
                                 float zoomY, int32_t outWidth, int32_t outHeight)
    : FWidth(width), FHeight(height), FOutWidth(std::max(0, outWidth)), FOutHeight(std::max(0, outHeight)) {
    const size_t n = size_t(std::max(FOutWidth, FOutHeight)) + 4;
    std::vector<int32_t> stepX, stepY;
    FTables(zoomX, n, stepX, FFracX);
    FTables(zoomY, n, stepY, FFracY);
    FColumn.resize(size_t(FOutWidth));
    FColumnInside.resize(size_t(FOutWidth));
    int64_t x = firstColumn;
    for (int32_t i = 0; i < FOutWidth; x += stepX[size_t(i)], ++i) {
        FColumn[size_t(i)] = x;
        FColumnInside[size_t(i)] = uint8_t((x >= 0 && x < FWidth ? 1 : 0) | (x + 1 >= 0 && x + 1 < FWidth ? 2 : 0));
    }
    FRow.resize(size_t(FOutHeight));
    int64_t y = firstRow;
    for (int32_t j = 0; j < FOutHeight; y += stepY[size_t(j)], ++j) FRow[size_t(j)] = y;
}

uint32_t TyxBilinearWalk::BlendChannel(const uint32_t* words, const Taps& t, int shift) {
    auto sample = [&](int64_t index) { return index >= 0 ? double((words[index] >> shift) & 0xFF) : 0.0; };
    double value = sample(t.i00) * t.w00;
    value += sample(t.i10) * t.w10;
    value += sample(t.i11) * t.w11;
    value += sample(t.i01) * t.w01;
    return uint32_t(std::clamp(std::trunc(value), 0.0, 255.0));
}

void TyxBilinearWalk::FTables(float zoom, size_t n, std::vector<int32_t>& step, std::vector<float>& frac) {
    const float inv = 1.0f / zoom;
    step.resize(n);
    frac.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double at = double(i) * inv;
        const double whole = std::trunc(at);
        step[i] = int32_t(std::trunc(double(i + 1) * inv - whole));
        frac[i] = float(at - whole);
    }
}

void RunRowBands(int32_t rows, int64_t pixels, void (*band)(const void*, int32_t, int32_t), const void* context) {
    constexpr int64_t kPixelsPerThread = 1 << 17;
    const int64_t wanted = std::min<int64_t>({pixels / kPixelsPerThread, 8, rows});
    const int32_t threads = int32_t(std::min<int64_t>(wanted, std::max(1u, std::thread::hardware_concurrency())));
    if (threads <= 1) {
        band(context, 0, rows);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    const int32_t per = (rows + threads - 1) / threads;
    for (int32_t t = 1; t < threads; ++t) {
        const int32_t from = std::min(rows, t * per), to = std::min(rows, (t + 1) * per);
        try {
            workers.emplace_back(band, context, from, to);
        } catch (const std::system_error&) {
            band(context, from, to);  // no thread to be had: this one does the band
        }
    }
    band(context, 0, std::min(rows, per));
    for (auto& worker : workers) worker.join();
}

}  // namespace viewer
