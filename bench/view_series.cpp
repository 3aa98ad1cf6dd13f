// The whole view path timed in one process, offscreen: the program's viewer
// manager with its real sources, file-load queue, packages and slots over a
// catalogued series folder (the current folder, so its "Current Local" tab
// lists it). The series of the most images is ticked and viewed in slot 1,
// then stepped image by image through the navigator window's step until
// every image has been in memory and drawn.
//
// The system's fixed waits (50 ms per local result, the 50 ms completion
// poll, the 20 ms show) run on a clock that fires at once: the time they
// would take is counted apart and printed as "waits". The timing starts once
// the program has settled after the series was listed, as a user's View would.
//
// Usage: view_series   (in the catalogued folder, QT_QPA_PLATFORM=offscreen)
// Prints: "images N", "first_image_s S", "all_images_s S", "waits_ms W".
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/Timer.h"
#include "sources/MainFormLink.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TeqQueueLoadFromFile.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TeqViewerManager.h"
#include "sources/TojFileSetReader.h"
#include "sources/UserInterfaceComponent.h"
#include "ui/browser/TContainsFrameViewer.h"
#include "ui/browser/TPreselectFrame.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqPatientListManager.h"
#include "ui/adapters/uPylaxonUserInterfaceLib.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"
#include "viewer/pixels/uPixelsBuffer.h"
#include "viewer/slots/uShowDicomPackageManager.h"

namespace {

using Clock = std::chrono::steady_clock;

struct MainForm : sources::MainFormLink {
    void BeginClose() override {}
    void ShowForm() override {}
    void HideForm() override {}
};

// Runs the due calls a millisecond at a time, and the window events every
// ten, until `done` holds; false when ten virtual minutes pass first.
bool RunUntil(platform::ManualClock& clock, const std::function<bool()>& done) {
    for (int64_t waited = 0; !done(); ++waited) {
        if (waited > 600'000) return false;
        clock.Advance(1);
        if (waited % 10 == 9) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return true;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::ManualClock clock;
    viewer::TyxAvailableDicomObjectFactory images;
    sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
    sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
    sources::UserInterfaceComponent::CurrentMaker() = [] {
        return std::make_unique<ui::TurPylaxonUserInterfaseComponent>();
    };
    sources::TeqViewerManager::SetImageMaker(&images);
    int status = 1;
    {
        MainForm form;
        sources::TeqViewerManager manager(form);
        manager.Initialization();
        auto& frame = static_cast<ui::TPreselectFrame&>(manager.GetSourceManager()->GetFrame());
        ui::TeqPatientListManager* tab = frame.TabCount() > 0 ? frame.GetTab(0) : nullptr;
        if (tab == nullptr) {
            std::fprintf(stderr, "no source tab: run in a catalogued folder\n");
            return 1;
        }
        NUV_dicom::TeqSeriesContainerNode* series = nullptr;
        RunUntil(clock, [&] { return !tab->GetPatientList().Patients.empty(); });
        // A user presses View in a program that has settled: the start-up's
        // windows are drawn and the listed patients painted before the clock
        // for View starts.
        for (int settle = 0; settle < 100; ++settle) {
            clock.Advance(1);
            QCoreApplication::processEvents();
        }
        for (const auto& patient : tab->GetPatientList().Patients)
            for (const auto& study : patient->Studies)
                for (const auto& each : study->Series)
                    if (series == nullptr || each->GetCountFiles() > series->GetCountFiles()) series = each.get();
        if (series == nullptr) {
            std::fprintf(stderr, "no series listed\n");
            return 1;
        }
        viewer::TeqShowDicomPackageManager* display = manager.GetShowDicomPackageManager();
        sources::TeqQueueLoadFromFile* queue = manager.GetQueue();
        // The current image of the active slot has its frame and nothing is asked for.
        auto drawn = [&] {
            viewer::TyxShowDicomPackage* active = display->GetActive();
            if (active == nullptr || active->GetDicomPackage() == nullptr || queue->IsBusy()) return false;
            viewer::TyxDicomPackageBasis* package = active->GetDicomPackage();
            viewer::TyxAvailableDicomObjectBasis* image =
                package->GetAvailableDicomObject(package->GetNavigator()->GetCurrentIndex());
            return image != nullptr && image->GetShowPort()->GetPixelsBuffer() != nullptr &&
                   image->GetShowPort()->GetPixelsBuffer()->GetState() != viewer::TyxPixelsBuffer::kNoFrame;
        };

        const int64_t before = clock.Now();
        const Clock::time_point start = Clock::now();
        ui::TContainsFrameViewer* content = tab->GetContainsFrame();
        content->GetTree()->SelectedSeries(series, true);
        content->FViewClick("View", 1);
        const bool first = RunUntil(clock, drawn);
        const double firstSeconds = Seconds(start);
        viewer::TurINavigator* navigator = sources::UserInterfaseComponent->GetManager()->GetStackNavigatorManager();
        int32_t count = 0;
        bool all = first;
        if (first) {
            viewer::TyxDicomPackageBasis* package = display->GetActive()->GetDicomPackage();
            count = package->GetImageCount();
            for (int32_t i = 1; i < count && all; ++i) {
                navigator->OnStep(1);
                all = RunUntil(clock, drawn) && package->GetNavigator()->GetCurrentIndex() == i;
            }
        }
        const double allSeconds = Seconds(start);
        if (!all) {
            std::fprintf(stderr, "the series was not shown to its end\n");
        } else {
            std::printf("images %d\nfirst_image_s %.6f\nall_images_s %.6f\nwaits_ms %lld\n", count, firstSeconds,
                        allSeconds, static_cast<long long>(clock.Now() - before));
            status = 0;
        }
    }
    sources::TeqViewerManager::SetImageMaker(nullptr);
    sources::UserInterfaceComponent::CurrentMaker() = nullptr;
    sources::SourceManagerUILink::SetCurrent(nullptr);
    sources::TojDicomDirReader::SetCurrent(nullptr);
    return status;
}
