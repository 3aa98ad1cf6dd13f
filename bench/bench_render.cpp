// Speed of the grey pixel pipeline's renders, in megapixels of output per
// second, beside the plain memory operations they are measured against:
//   - the zoom-1 render of a 512 x 512 16-bit frame into 24-bit screen bytes,
//     and memcpy of as many bytes;
//   - the bilinear render of a 2048 x 2048 16-bit frame into 1600 x 1200
//     (zoom 0.78125), which render_vs_reference.sh sets beside dcm2pnm +Sxv 1600;
//   - the window table rebuilt over the 16-bit range, and memset of its bytes;
//   - a 300 x 300 magnifier render (magnification 2) of the 2048 x 2048
//     frame, and the bilinear render of the same output size (magnifier.sh).
// "bench_render --write-frame FILE" writes the 2048 x 2048 frame (little-endian
// words) for that script.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uMagnifier.h"
#include "viewer/pixels/uMonochromBuffer.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uWindowLevel.h"

namespace {

using namespace viewer;

using benchsupport::MakeCtFrame;
using benchsupport::MakeCtRecord;

// One image shown the way a show port shows it, the frame delivered at once.
class Port : public TyxPixelsBufferOwner {
public:
    Port(int size, float zoom, int canvasWidth, int canvasHeight) : record(MakeCtRecord(size)) {
        geometry = std::make_unique<TyxDicomProcessingUsual>(size, size, false);
        geometry->SetZoomMode(0);
        geometry->SetZoom(zoom);
        frames = std::make_unique<TyxMultiFrame>(&record);
        windowLevel.Initialise(&record, geometry.get(), nullptr);
        buffer = std::make_unique<TyxMonochromBuffer>(&record, this, &screen, nullptr);
        buffer->OnRequestFrame.Set<&Port::OnRequest>(this);
        buffer->AllocateMainBuffer();
        frame = MakeCtFrame(size);
        const TRect rect = geometry->ComputeVisibleRect(canvasWidth, canvasHeight);
        buffer->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
        buffer->DeliverFrame(ticket, frame.data(), frame.size());
    }
    TyxDicomProcessingBasis* GetDicomProcessing() override { return geometry.get(); }
    TyxMultiFrame* GetMultiFrame() override { return frames.get(); }
    TyxWindowLevel* GetWindowLevel() override { return &windowLevel; }
    void OnRequest(const std::string&, int32_t, int32_t, uint64_t t, TeqSeriesContainerNode*) { ticket = t; }

    TeqDICOMFileInfo record;
    std::unique_ptr<TyxDicomProcessingUsual> geometry;
    std::unique_ptr<TyxMultiFrame> frames;
    TyxWindowLevel windowLevel;
    TyxScreenBuffer screen;
    std::unique_ptr<TyxMonochromBuffer> buffer;
    std::vector<uint8_t> frame;
    uint64_t ticket = 0;
};

void Report(benchmark::State& state, double pixels) {
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RenderZoom1Grey16(benchmark::State& state) {
    Port port(512, 1.0f, 512, 512);
    for (auto _ : state) benchmark::DoNotOptimize(port.buffer->Render());
    Report(state, 512.0 * 512);
}

void BM_MemcpyZoom1Output(benchmark::State& state) {
    std::vector<uint8_t> from(512 * 512 * 3, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    Report(state, 512.0 * 512);
}

void BM_RenderBilinear2048To1600(benchmark::State& state) {
    Port port(2048, 0.78125f, 1600, 1200);
    for (auto _ : state) benchmark::DoNotOptimize(port.buffer->Render());
    Report(state, 1600.0 * 1200);
}

void BM_WindowTable16(benchmark::State& state) {
    Port port(8, 1.0f, 8, 8);
    for (auto _ : state) {
        port.windowLevel.UpdateColorTable(0, 65535);
        benchmark::DoNotOptimize(TyxColorTable::Shared().GetEntries());
    }
    Report(state, 65536.0);
}

void BM_MemsetWindowTable16(benchmark::State& state) {
    std::vector<uint8_t> table(65536);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(table.data(), ++value, table.size());
        benchmark::ClobberMemory();
    }
    Report(state, 65536.0);
}

class Canvas : public TyxMagnifierCanvas {
public:
    int32_t GetLeft() const override { return 0; }
    int32_t GetTop() const override { return 0; }
    int32_t GetWidth() const override { return 1024; }
    int32_t GetHeight() const override { return 1024; }
};

void BM_Magnifier300(benchmark::State& state) {
    Port port(2048, 0.5f, 1024, 1024);
    Canvas canvas;
    TyxMagnifier magnifier(nullptr);
    magnifier.SetSize(300);
    magnifier.SetOptimization(state.range(0) != 0);
    magnifier.Start(port.buffer.get(), &canvas, 500, 500);
    for (auto _ : state) {
        magnifier.Render();
        benchmark::DoNotOptimize(magnifier.GetBits());
    }
    Report(state, 300.0 * 300);
}

void BM_RenderBilinear300(benchmark::State& state) {
    Port port(2048, 2.0f, 300, 300);
    for (auto _ : state) benchmark::DoNotOptimize(port.buffer->Render());
    Report(state, 300.0 * 300);
}

BENCHMARK(BM_RenderZoom1Grey16);
BENCHMARK(BM_Magnifier300)->Arg(0)->Arg(1);
BENCHMARK(BM_RenderBilinear300);
BENCHMARK(BM_MemcpyZoom1Output);
BENCHMARK(BM_RenderBilinear2048To1600)->UseRealTime();
BENCHMARK(BM_WindowTable16);
BENCHMARK(BM_MemsetWindowTable16);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-frame") {
        const std::vector<uint8_t> frame = MakeCtFrame(2048);
        std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(frame.data()),
                                                        std::streamsize(frame.size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
