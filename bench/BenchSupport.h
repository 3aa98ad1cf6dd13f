#pragma once
// What the benchmark programs share: a CT-like test frame and its record,
// and a reporter that keeps each run's time for the ratios a program prints
// after its runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/uDICOMFileInfo.h"

namespace benchsupport {

// size x size 16-bit little-endian samples: a disc of soft tissue with a
// bright structure and noise.
inline std::vector<uint8_t> MakeCtFrame(int size) {
    std::vector<uint8_t> bytes(size_t(size) * size * 2);
    uint32_t state = 2463534242u;
    size_t i = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double dx = x - size / 2.0, dy = y - size / 2.0, r = size * 0.4;
            int v = dx * dx + dy * dy < r * r ? 1040 + int(state % 64) : 24;
            if ((dx - r / 3) * (dx - r / 3) + dy * dy < r * r / 25) v = 2200;
            bytes[i++] = uint8_t(v);
            bytes[i++] = uint8_t(v >> 8);
        }
    return bytes;
}

// The record of MakeCtFrame's frame, uncompressed at offset 0: 12 bits
// stored in 16, MONOCHROME2, rescaled by -1024 and shown in the window
// 40 / 400.
inline NUV_dicom::TeqDICOMFileInfo MakeCtRecord(int size) {
    NUV_dicom::TeqDICOMFileInfo record;
    record.Columns = record.Rows = size;
    record.BytesPerSample = 2;
    record.BitsStored = 12;
    record.HighBit = 11;
    record.SamplesPerPixel = 1;
    record.Photometric = NUV_dicom::kMonochrome2;
    record.FrameCount = 1;
    record.FrameOffsets = {0};
    record.FrameLengths = {size * size * 2};
    record.RescaleIntercept = -1024.0f;
    record.RescaleSlope = 1.0f;
    record.WindowCount = 1;
    record.WindowCenters[0] = 40;
    record.WindowWidths[0] = 400;
    return record;
}

// Keeps each run's real time per iteration in seconds (or its processor time, which
// varies less on a machine shared with other work), by benchmark name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(bool cpuTime = false) : FCpuTime(cpuTime) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = (FCpuTime ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime())
                                                / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> seconds;

private:
    bool FCpuTime;
};

}  // namespace benchsupport
