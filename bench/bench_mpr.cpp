// The MPR plane fills over a 512 x 512 x 400 volume of signed 16-bit slices:
// axial, coronal and sagittal planes, one slice or a 50-slice slab by maximum
// or mean, uniform or faded. bench/mpr_vs_numpy.py runs numpy on the same
// volume in the same run, after checking that both give the same planes.
//
//   bench_mpr --write DIR    writes DIR/volume.raw (slices in order, rows top
//                            down, little endian) and DIR/plane_K_M.raw per case
//   bench_mpr [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/PackageFixture.h"
#include "viewer/mpr/uMPRProcessing.h"
#include "viewer/mpr/uMonochromBufferMPR.h"

namespace {

using namespace packagetest;

constexpr int32_t kColumns = 512, kRows = 512, kSlices = 400, kSlab = 50;
// Where each plane's slab starts: slice, row, column.
constexpr int32_t kPositions[3] = {100, 200, 300};

// Modes: 0 one slice, then the slab as uniform maximum, faded maximum,
// uniform mean, faded mean.
struct Mode {
    int32_t depth;
    uint8_t uniform, average;
};
constexpr Mode kModes[5] = {{1, 1, 1}, {kSlab, 1, 0}, {kSlab, 0, 0}, {kSlab, 1, 1}, {kSlab, 0, 1}};

struct Volume {
    Volume() : series("CT") {
        uint32_t seed = 12345;
        for (int32_t s = 0; s < kSlices; ++s) {
            TojDICOMFileInfoWithPixelRepresentation& record = series.Add(1, kColumns, kRows, 2);
            record.PixelRepresentation = 1;
            auto image = std::make_unique<FakeImage>(&record, &screen);
            image->Port->Buffer->AllocateMainBuffer();
            auto* samples = reinterpret_cast<int16_t*>(image->Port->Buffer->GetMainBuffer());
            for (int32_t i = 0; i < kColumns * kRows; ++i) {
                seed = seed * 1664525u + 1013904223u;
                samples[i] = int16_t(seed >> 16);
            }
            sources.push_back(std::move(image));
        }
    }
    const int16_t* Slice(int32_t s) {
        return reinterpret_cast<const int16_t*>(PortOf(sources[size_t(s)].get())->Buffer->GetMainBuffer());
    }

    TyxScreenBuffer screen;
    Series series;
    TyxImageList sources;
};

Volume& TheVolume() {
    static Volume volume;
    return volume;
}

// The frame memory of one plane and the fill that writes it.
struct Plane {
    Plane(Volume& volume, int32_t kind, int32_t mode) : fill(&volume.sources, kind) {
        record.Columns = kind == TyxAvailableDicomObjectMPR::kSagittal ? kRows : kColumns;
        record.Rows = kind == TyxAvailableDicomObjectMPR::kAxial ? kRows : kSlices;
        record.BytesPerSample = 2;
        record.BitsStored = 16;
        record.SamplesPerPixel = 1;
        record.Photometric = kMonochrome2;
        record.FrameCount = 1;
        port = std::make_unique<FakePort>(&record, &volume.screen, nullptr);
        port->Buffer->AllocateMainBuffer();
        settings.Depth = kModes[mode].depth;
        settings.Uniform = kModes[mode].uniform;
        settings.Average = kModes[mode].average;
        fill.SetAlgorithm(&settings);
        position = kPositions[kind];
    }
    void Fill() { fill.Fill(*port->Buffer, position, 0); }
    const uint8_t* Bytes() const { return port->Buffer->GetMainBuffer(); }
    size_t Size() const { return size_t(record.Columns) * size_t(record.Rows) * 2; }

    TojDICOMFileInfoWithPixelRepresentation record;
    std::unique_ptr<FakePort> port;
    TojMPRSingleAlgorithmContainer settings;
    TyxFillMPRBuffer fill;
    int32_t position;
};

void BM_Fill(benchmark::State& state) {
    Plane plane(TheVolume(), int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        plane.Fill();
        benchmark::DoNotOptimize(plane.Bytes());
    }
    state.counters["Mpixels/s"] = benchmark::Counter(double(plane.Size() / 2) * double(state.iterations()) / 1e6,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Fill)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();

int Write(const std::string& folder) {
    Volume& volume = TheVolume();
    std::ofstream out(folder + "/volume.raw", std::ios::binary);
    for (int32_t s = 0; s < kSlices; ++s)
        out.write(reinterpret_cast<const char*>(volume.Slice(s)), std::streamsize(kColumns) * kRows * 2);
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t mode = 0; mode < 5; ++mode) {
            Plane plane(volume, kind, mode);
            plane.Fill();
            std::ofstream file(folder + "/plane_" + std::to_string(kind) + "_" + std::to_string(mode) + ".raw",
                               std::ios::binary);
            file.write(reinterpret_cast<const char*>(plane.Bytes()), std::streamsize(plane.Size()));
            if (!file) return 1;
        }
    std::cout << kColumns << " " << kRows << " " << kSlices << " " << kSlab << " " << kPositions[0] << " "
              << kPositions[1] << " " << kPositions[2] << "\n";
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return Write(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
