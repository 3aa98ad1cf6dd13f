// Decoding speed of the frame codecs on 512 x 512 frames, in megapixels per
// second. The frames come from NUV_BENCH_FRAMES when it names a folder (the
// streams DCMTK made, see codecs_vs_dcmtk.sh), else from our own encoders.
// "bench_codecs --write-frames DIR" writes the native frames for that script.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dicom/codecs/uImageConverter.h"
#include "dicom/codecs/uLosslessJpeg.h"

namespace {

using NUV_dicom::TojFrameCodec;
using NUV_dicom::TojFrameFormat;
using NUV_dicom::TojImageConverter;
using Bytes = std::vector<uint8_t>;

constexpr int kSize = 512;

const TojFrameFormat kGrey16 = TojFrameFormat::Grey(kSize, kSize, 16);
const TojFrameFormat kRgb8 = TojFrameFormat::RGB(kSize, kSize);

// A body-like image: a bright disc on a dark field with soft gradients,
// structures and a little noise, as a CT or camera frame has.
Bytes makeFrame(const TojFrameFormat& f) {
    // Brightness is worked out below as a fraction of this value, so one picture serves both
    // sample depths.
    const int maxValue = (1 << f.bitsStored) - 1;
    Bytes frame(size_t(f.FrameBytes()));
    // The seed is fixed, so each call for a format yields the same frame and runs stay comparable.
    // It must not be zero, since the shifts and XORs below would then leave it at zero.
    uint32_t state = 2463534242u;
    size_t i = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < f.samplesPerPixel; ++c) {
                // The generator advances once per sample, not per pixel, so the colour channels
                // get different noise.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // The centre is fixed at 256, half of kSize; another frame size would shift the
                // disc off centre.
                const double dx = x - 256.0, dy = y - 256.0, r2 = dx * dx + dy * dy;
                // At the centre the first channel is 0.45 + 0.1 * 512 / 1024 = 0.5, and each
                // further channel adds 0.05. The field outside stays at a flat 0.02, which gives
                // long runs of equal samples.
                double v = r2 < 200.0 * 200.0 ? 0.45 + 0.1 * (x + y) / 1024.0 + 0.05 * c : 0.02;
                if ((dx - 60) * (dx - 60) + dy * dy < 40 * 40) v = 0.8;
                // The noise spans about -0.004 to +0.004, roughly one level of 255. The bright
                // structure lies inside the disc, so it gets noise too.
                if (r2 < 200.0 * 200.0) v += (double(state % 64) - 32.0) / 8000.0;
                const int sample = std::clamp(int(v * maxValue), 0, maxValue);
                if (f.bitsAllocated == 8) {
                    frame[i++] = uint8_t(sample);
                } else {
                    // Low byte first: 16-bit samples are stored little-endian.
                    frame[i++] = uint8_t(sample);
                    frame[i++] = uint8_t(sample >> 8);
                }
            }
    return frame;
}

// A file that cannot be opened gives an empty result, which stream() takes as missing.
Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream a benchmark decodes: DCMTK's when given, else ours.
Bytes stream(const std::string& name, TojFrameCodec codec, const TojFrameFormat& f, int selectionValue) {
    // A stream from the folder is used as it is: selectionValue affects only our own lossless
    // encoding.
    if (const char* dir = std::getenv("NUV_BENCH_FRAMES")) {
        Bytes bytes = readFile(std::filesystem::path(dir) / (name + ".frame"));
        if (!bytes.empty()) return bytes;
        std::cerr << "no " << name << ".frame in " << dir << ", using our own encoding\n";
    }
    const Bytes frame = makeFrame(f);
    // The buffer starts at the encoder's capacity and is cut to the size written; a negative size
    // leaves the stream empty.
    Bytes coded(TojImageConverter::EncodeCapacity(codec, f));
    int64_t size;
    if (codec == TojFrameCodec::LosslessJPEG)
        size = NUV_dicom::EncodeLosslessFrame(frame.data(), coded.data(), coded.size(), f.width, f.height,
                                              f.bitsStored, f.samplesPerPixel, selectionValue);
    else
        size = TojImageConverter().EncodeFrame(codec, f, frame.data(), frame.size(), coded.data(), coded.size());
    coded.resize(size_t(std::max<int64_t>(size, 0)));
    return coded;
}

void decode(benchmark::State& state, const std::string& name, TojFrameCodec codec, const TojFrameFormat& f,
            int selectionValue) {
    // Making or reading the stream happens before the loop, so it is not timed.
    const Bytes coded = stream(name, codec, f, selectionValue);
    Bytes out(size_t(f.FrameBytes()));
    TojImageConverter converter;
    // One untimed decode proves the stream usable, because the timed loop ignores the result.
    if (!converter.DecodeFrame(codec, f, coded.data(), coded.size(), out.data(), out.size())) {
        state.SkipWithError("the stream does not decode");
        return;
    }
    for (auto _ : state) {
        converter.DecodeFrame(codec, f, coded.data(), coded.size(), out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    // kIsRate divides the total by the elapsed time: 262,144 pixels decoded in 1 ms give about 262
    // MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(f.Pixels()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    // Coded size over native size, so 0.5 means the stream takes half the space.
    state.counters["ratio"] = double(coded.size()) / double(f.FrameBytes());
}

// The name must match the .frame file in the folder; the final 0 is unused for RLE.
void BM_RleDecodeGrey16(benchmark::State& s) { decode(s, "rle_grey16", TojFrameCodec::RLE, kGrey16, 0); }
void BM_RleDecodeRgb8(benchmark::State& s) { decode(s, "rle_rgb8", TojFrameCodec::RLE, kRgb8, 0); }
void BM_LosslessDecodeGrey16Sv1(benchmark::State& s) {
    decode(s, "jpeg_sv1", TojFrameCodec::LosslessJPEG, kGrey16, 1);
}
// Selection value 6 predicts from three neighbours, where 1 uses only the left one, so the pair
// compares predictor cost.
void BM_LosslessDecodeGrey16Sv6(benchmark::State& s) {
    decode(s, "jpeg_sv6", TojFrameCodec::LosslessJPEG, kGrey16, 6);
}

BENCHMARK(BM_RleDecodeGrey16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RleDecodeRgb8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LosslessDecodeGrey16Sv1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LosslessDecodeGrey16Sv6)->Unit(benchmark::kMillisecond);

// Returns the process's exit code. The folder must already exist, as opening a file does not
// create it.
int writeFrames(const std::filesystem::path& dir) {
    for (const auto& [name, f] : std::map<std::string, TojFrameFormat>{{"grey16", kGrey16}, {"rgb8", kRgb8}}) {
        const Bytes frame = makeFrame(f);
        std::ofstream out(dir / (name + ".raw"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
        if (!out) {
            std::cerr << "cannot write " << (dir / (name + ".raw")) << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, and only with exactly one folder
    // given.
    if (argc == 3 && std::strcmp(argv[1], "--write-frames") == 0) return writeFrames(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
