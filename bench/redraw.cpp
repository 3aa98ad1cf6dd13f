// Speed of a slot's redraw on the offscreen screen: a 512 x 512 16-bit CT
// shown by a real show port in a 1024 x 768 canvas.
//   - the render alone (the visible part into the canvas image, where the
//     redraw renders it);
//   - the whole redraw without measurements: render, orientation letters,
//     paint;
//   - the whole redraw with 20 measurements, five of each kind (line, angle,
//     pixel value, ellipse), labels shown.
// After the runs it prints each redraw against the render alone (goals: the
// plain redraw at most 1.15 times the render; the measurements add at most
// 25 % of the render).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform_qt/Application.h"
#include "canvases/TeqCanvasBasis.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"
#include "viewer/measurements/uMeasurement.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/slots/uShowPort.h"

namespace {

using namespace viewer;

constexpr int kSize = 512;
constexpr int kSlotWidth = 1024;
constexpr int kSlotHeight = 768;


TojDICOMFileInfoWithPixelRepresentation MakeRecord() {
    TojDICOMFileInfoWithPixelRepresentation record(benchsupport::MakeCtRecord(kSize));
    record.FileName = "CT1";
    record.RowSpacing = record.ColumnSpacing = 0.7f;
    record.SpacingUnit = "mm";
    record.RowCosines = {1.0f, 0.0f, 0.0f};
    record.ColumnCosines = {0.0f, 1.0f, 0.0f};
    return record;
}

// One slot: a canvas of 1024 x 768 and the port showing the CT in it.
class Slot {
public:
    Slot() : record(MakeRecord()), image(&record, &screen), canvas(&window, 0) {
        window.resize(kSlotWidth, kSlotHeight);
        canvas.SetWidth(kSlotWidth);
        canvas.SetHeight(kSlotHeight);
        window.show();
        // Repaints reach the screen only once the window is exposed.
        for (int i = 0; i < 100 && (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        port()->SetCanvas(&canvas);
        port()->OnLoadFrame.Set<&Slot::FOnLoad>(this);
        port()->AllocatePixels();
        port()->Redraw();  // asks for the frame
        const std::vector<uint8_t> frame = benchsupport::MakeCtFrame(kSize);
        if (port()->GetPixelsBuffer()->DeliverFrame(ticket, frame.data(), frame.size())) port()->Update();
    }
    TukShowPortUsual* port() { return image.GetShowPortUsual(); }
    bool Render() {
        const TRect rect =
            port()->GetDicomProcessing()->ComputeVisibleRect(canvas.GetAvailableWidth(), canvas.GetAvailableHeight());
        screen.SetTarget(&canvas);
        const bool rendered = port()->GetPixelsBuffer()->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
        screen.SetTarget(nullptr);
        return rendered;
    }
    // The redraw and the paints it asked for.
    void Redraw() {
        port()->Redraw();
        QApplication::processEvents();
    }
    // Five of each kind over the image, made and dragged as the mouse makes them.
    void AddMeasurements() {
        TyxMeasurement* list = port()->GetMeasurement();
        const int32_t width = canvas.GetImageWidth(), height = canvas.GetImageHeight();
        for (int32_t kind = 1; kind <= 4; ++kind)
            for (int32_t i = 0; i < 5; ++i) {
                list->SetKind(kind);
                list->MouseDown(width / 8 + i * width / 6, height / 10 + (kind - 1) * height / 5);
                list->MouseMove(40, 30);
                list->MouseUp();
            }
        port()->Redraw();
    }

    TojDICOMFileInfoWithPixelRepresentation record;
    TyxScreenBuffer screen;
    TyxAvailableDicomObjectUsual image;
    QWidget window;
    viewer::qt::TeqCanvasProcessUsual canvas;
    uint64_t ticket = 0;

private:
    void FOnLoad(const std::string&, int32_t, int32_t, TukShowPortBasis*, uint64_t t, TeqSeriesContainerNode*) {
        ticket = t;
    }
};

void BM_RenderAlone(benchmark::State& state) {
    Slot slot;
    for (auto _ : state) benchmark::DoNotOptimize(slot.Render());
}

void BM_RedrawPlain(benchmark::State& state) {
    Slot slot;
    for (auto _ : state) slot.Redraw();
}

void BM_Redraw20Measurements(benchmark::State& state) {
    Slot slot;
    slot.AddMeasurements();
    if (slot.port()->GetMeasurement()->GetCount() != 20) state.SkipWithError("not 20 measurements");
    for (auto _ : state) slot.Redraw();
}

BENCHMARK(BM_RenderAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw20Measurements)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto render = reporter.seconds.find("BM_RenderAlone");
    const auto plain = reporter.seconds.find("BM_RedrawPlain");
    const auto measured = reporter.seconds.find("BM_Redraw20Measurements");
    if (render != reporter.seconds.end() && plain != reporter.seconds.end() && measured != reporter.seconds.end()) {
        std::printf("\nredraw / render alone (goal: at most 1.15)                 %6.2f\n",
                    plain->second / render->second);
        std::printf("redraw with 20 measurements / render alone                  %6.2f\n",
                    measured->second / render->second);
        std::printf("what the measurements add, of the render (goal: at most 25 %%) %5.1f %%\n",
                    100.0 * (measured->second - plain->second) / render->second);
    }
    benchmark::Shutdown();
    return 0;
}
