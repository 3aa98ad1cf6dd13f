// Stepping through a series: each step moves the navigator one image on and
// asks the measurement state what the measurement window shows (the current
// image's measurements, whether any image of the series has one, the pixel
// value and calibration buttons), as the slot's interface update does after
// every step. The series holds no measurement, the case in which asking
// whether any image has one looked at every image. Timed for a package of
// 250 to 4,000 images built by the program's own image factory; a step is
// to take the same time whatever the series' length: the program prints
// the time per step at 4,000 images over that at 250 (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "catalogue/uPatientList.h"
#include "platform/Timer.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/packages/uToolsManager.h"

namespace {

constexpr int64_t kFewest = 250;
constexpr int64_t kMost = 4000;

void BM_StepWithMeasurementButtons(benchmark::State& state) {
    const int64_t count = state.range(0);
    platform::ManualClock clock;  // the package's completion poll; never advanced
    viewer::TyxScreenBuffer screen;
    viewer::TyxAvailableDicomObjectFactory maker;
    viewer::TyxDicomPackageUsual package(&screen, nullptr, &maker);
    viewer::TyxRecordList records;
    const NUV_dicom::TeqDICOMFileInfo record = benchsupport::MakeCtRecord(64);
    for (int64_t i = 0; i < count; ++i)
        records.push_back(std::make_unique<NUV_dicom::TojDICOMFileInfoWithPixelRepresentation>(record));
    package.SetDicomFileInfoList(std::make_unique<NUV_dicom::TeqPatientContainerNode>(), std::move(records));
    viewer::TyxNavigatorManagerBasis* navigator = package.GetNavigator();
    viewer::TyxMeasurementManager* measurements = package.GetMeasurementManager();
    if (navigator->GetCount() != count) {
        state.SkipWithError("the package does not hold every image");
        return;
    }
    // Steps to and fro over the same 100 images, so that every size touches
    // as much memory per step and only the work a step does is compared.
    int64_t at = 0;
    for (auto _ : state) {
        at = at + 1 < 100 ? at + 1 : 0;
        navigator->GoToImage(count / 2 - 50 + at);
        benchmark::DoNotOptimize(measurements->HasMeasurements());
        benchmark::DoNotOptimize(measurements->HasAnyMeasurements());
        benchmark::DoNotOptimize(measurements->IsPixelsValueEnabled());
        benchmark::DoNotOptimize(measurements->IsCalibrationEnabled());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepWithMeasurementButtons)->Arg(kFewest)->Arg(kFewest * 4)->Arg(kMost);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RunAndPrintFlatness("BM_StepWithMeasurementButtons", kFewest, kMost, "step", "images");
    benchmark::Shutdown();
    return 0;
}
