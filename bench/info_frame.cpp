// The information window's element grid, offscreen: a fresh grid filled
// with the listing of a file and searched down to the last row's text, as a
// user does who opens the window and looks for the file's last element; and,
// apart, the read and listing of the file that the fill starts from.
// bench/info_frame.sh times dcmdump on the same file in the same run and
// prints the ratios.
// Usage: info_frame [benchmark flags] FILE TEXT
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <string>

#include "dicom/factories/uDicomFileObjectInfo.h"
#include "dicom/factories/uFileObject.h"
#include "platform_qt/Application.h"
#include "ui/browser/TDicomFileInfoFrame.h"

namespace {

std::string gFile;
QString gText;

void BM_FillAndSearch(benchmark::State& state) {
    NUV_dicom::TurDicomFileObject file;
    if (const std::string error = file.Load(gFile); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    NUV_dicom::TurDicomFileObjectInfo listing;
    file.FillInfo(listing);
    int64_t rows = 0;
    for (auto _ : state) {
        ui::TDicomFileInfoFrame frame;
        frame.resize(680, 300);
        if (!frame.SetDicomFileInfo(&listing).empty() || !frame.FindString(gText)) {
            state.SkipWithError("the text is not in the listing");
            return;
        }
        rows = frame.GetSelectedRow() + 1;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FillAndSearch)->Unit(benchmark::kMillisecond);

// The listing the grid is filled from: the file read and listed.
void BM_Listing(benchmark::State& state) {
    for (auto _ : state) {
        NUV_dicom::TurDicomFileObject file;
        file.Load(gFile);
        NUV_dicom::TurDicomFileObjectInfo listing;
        file.FillInfo(listing);
        benchmark::DoNotOptimize(listing.GetCount());
    }
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: info_frame [benchmark flags] FILE TEXT\n");
        return 2;
    }
    gFile = argv[1];
    gText = QString::fromUtf8(argv[2]);
    int qtArgc = 1;
    platform::Application app(qtArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
