#pragma once
// A CT package with scouts for the localizer canvas and window: axial slices
// over a coronal scout (row direction (1, 0, 0), column direction
// (0, 0, -1), 2 mm pixels, origin (0, 0, 0)), so that slice i, at z = -(10 +
// 10 i) by default, crosses the scout along image row 5 + 5 i. The scouts'
// show ports draw into the localizer canvas as the real ones do: render the
// visible rectangle, copy the screen buffer into the canvas, fire OnDrawn;
// or, given the program's own image maker, they are the real ones.
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/viewer/PackageFixture.h"
#include "canvases/uCanvasLocalizerOld.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"

namespace localizertest {

using namespace packagetest;

class DrawingPort : public FakePort {
public:
    DrawingPort(TeqDICOMFileInfo* record, TyxScreenBuffer* screen) : FakePort(record, screen, nullptr), Screen(screen) {
        if (Buffer != nullptr) Buffer->AllocateMainBuffer();
    }

    void SetCanvas(CanvasCell* canvas) override { Canvas = dynamic_cast<TyxCanvasLocalizerOld*>(canvas); }
    void Redraw() override {
        ++Redraws;
        if (Canvas == nullptr || Buffer == nullptr) return;
        const TRect rect = Geometry.ComputeVisibleRect(Canvas->GetAvailableWidth(), Canvas->GetAvailableHeight());
        if (Buffer->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom)) Draw();
    }
    // What the load queue's update does once the frame is in memory.
    void Draw() {
        if (Canvas == nullptr) return;
        Canvas->DrawScreen(*Screen);
        OnDrawn(this);
    }

    TyxScreenBuffer* Screen;
    TyxCanvasLocalizerOld* Canvas = nullptr;
    int32_t Redraws = 0;
};

class ScoutImage : public TyxAvailableDicomObjectBasis {
public:
    ScoutImage(TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen)
        : Record(record), Port(record, screen) {}
    TukShowPortBasis* GetShowPort() override { return &Port; }
    TeqDICOMFileInfo* GetFileInfo() override { return Record; }

    TojDICOMFileInfoWithPixelRepresentation* Record;
    DrawingPort Port;
};

class ScoutMaker : public TyxAvailableDicomObjectMaker {
public:
    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                            TyxScreenBuffer* screen) override {
        return std::make_unique<ScoutImage>(record, screen);
    }
    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeMPRContainer(TojDICOMFileInfoWithPixelRepresentation* record,
                                                                   TyxScreenBuffer* screen) override {
        return std::make_unique<ScoutImage>(record, screen);
    }
    std::unique_ptr<TyxAvailableDicomObjectMPR> MakeMPRPlane(int32_t, TyxScreenBuffer*, const TyxImageList*) override {
        return nullptr;
    }
};

constexpr int32_t kScoutColumns = 64, kScoutRows = 48;
constexpr uint8_t kScoutGrey = 100;

struct ScoutPackage {
    // `slices` axial slices at z = -(10 + 10 i) over `scouts` coronal
    // scouts; reversed, slice i lies where slice (slices - 1 - i) would.
    explicit ScoutPackage(int32_t slices = 6, int32_t scouts = 1, const std::string& modality = "CT",
                          bool reversed = false, TyxAvailableDicomObjectMaker* realMaker = nullptr)
        : real(realMaker != nullptr), package(&screen, nullptr, real ? realMaker : &maker) {
        Series series(modality);
        for (int32_t i = 0; i < slices; ++i) {
            TojDICOMFileInfoWithPixelRepresentation& r = series.Add(1, 16, 16, 1);
            r.RowCosines = {1, 0, 0};
            r.ColumnCosines = {0, 1, 0};
            r.ImagePosition = {0, 0, -(10.0f + 10.0f * float(reversed ? slices - 1 - i : i))};
        }
        for (int32_t s = 0; s < scouts; ++s) {
            TojDICOMFileInfoWithPixelRepresentation& r = series.Add(1, kScoutColumns, kScoutRows, 1);
            r.ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
            r.RowCosines = {1, 0, 0};
            r.ColumnCosines = {0, 0, -1};
            r.ImagePosition = {0, 0, 0};
            r.RowSpacing = 2.0f;
            r.ColumnSpacing = 2.0f;
            r.WindowCount = 1;
            r.WindowCenters[0] = 128;
            r.WindowWidths[0] = 256;
        }
        queue.Listen(package);
        Load(package, series);
        if (!real) return;
        // What the memory manager grants the real images.
        for (int32_t i = 0; i < package.GetLocalizerCount(); ++i)
            package.GetLocalizerObject(i)->GetShowPort()->GetPixelsBuffer()->AllocateMainBuffer();
    }

    ScoutImage& Scout(int32_t index) { return *static_cast<ScoutImage*>(package.GetLocalizerObject(index)); }
    TeqDICOMFileInfo& Slice(int32_t index) { return *package.GetImage(index)->GetFileInfo(); }
    // Every requested scout frame arrives, all samples kScoutGrey, and is drawn.
    void Arrive() {
        std::vector<TukShowPortBasis*> ports;
        for (const FakeLoadQueue::Frame& f : queue.Frames) ports.push_back(f.port);
        queue.DeliverFrames(kScoutGrey);
        for (TukShowPortBasis* port : ports) {
            if (real)
                port->Update();
            else
                static_cast<DrawingPort*>(port)->Draw();
        }
    }

    TyxScreenBuffer screen;
    ScoutMaker maker;
    FakeLoadQueue queue;
    bool real;
    TyxDicomPackageUsual package;
};

}  // namespace localizertest
