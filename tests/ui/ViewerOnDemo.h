#pragma once
// The whole viewer in process over a new demonstration file set, as the
// program puts it together: the browser's link, the file-set reader, the
// user-interface component with the tool windows, the image maker and the
// localizer window; each put back when the fixture goes.
#include <QTest>
#include <memory>
#include <string>

#include "catalogue/uPatientList.h"
#include "sources/MainFormLink.h"
#include "sources/SourceManagerLinks.h"
#include "sources/TeqQueueLoadFromFile.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TeqViewerManager.h"
#include "sources/TojFileSetReader.h"
#include "sources/UserInterfaceComponent.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"
#include "ui/browser/TContainsFrameViewer.h"
#include "ui/browser/TPreselectFrame.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqPatientListManager.h"
#include "ui/toolwindows/TfmLocalizer.h"
#include "ui/adapters/uPylaxonUserInterfaceLib.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"

namespace viewertest {

struct FakeMainForm : sources::MainFormLink {
    void BeginClose() override {}
    void ShowForm() override {}
    void HideForm() override {}
};

class ViewerOnDemo {
public:
    ViewerOnDemo() {
        FPreviousLink = sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
        FPreviousReader = sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
        sources::UserInterfaceComponent::CurrentMaker() = [] {
            return std::make_unique<ui::TurPylaxonUserInterfaseComponent>();
        };
        sources::TeqViewerManager::SetImageMaker(&FImages);
        sources::TeqViewerManager::SetLocalizerWindowMaker([this] {
            std::unique_ptr<ui::TfmLocalizer> window = ui::TfmLocalizer::Create();
            Localizer = window.get();
            return window;
        });
    }
    ~ViewerOnDemo() {
        Manager.reset();
        sources::TeqViewerManager::SetLocalizerWindowMaker(nullptr);
        sources::TeqViewerManager::SetImageMaker(nullptr);
        sources::UserInterfaceComponent::CurrentMaker() = nullptr;
        sources::SourceManagerUILink::SetCurrent(FPreviousLink);
        sources::TojDicomDirReader::SetCurrent(FPreviousReader);
    }
    ViewerOnDemo(const ViewerOnDemo&) = delete;
    ViewerOnDemo& operator=(const ViewerOnDemo&) = delete;

    // Starts the viewer in the demonstration folder and waits for its tab
    // to list the two patients; an error text, empty on success.
    std::string Start() {
        if (!Made.empty()) return Made;
        Manager = std::make_unique<sources::TeqViewerManager>(Form);
        const std::string started = Manager->Initialization();
        if (!started.empty()) return started;
        auto& frame = static_cast<ui::TPreselectFrame&>(Manager->GetSourceManager()->GetFrame());
        if (frame.TabCount() != 1) return "not one tab";
        Tab = frame.GetTab(0);
        if (!QTest::qWaitFor([&] { return Tab->GetPatientList().Patients.size() == 2; }, 20000))
            return "the patients were not listed";
        return "";
    }

    // The listed series of that modality and number of files; null when none.
    NUV_dicom::TeqSeriesContainerNode* Series(const std::string& modality, int32_t files) const {
        for (const auto& patient : Tab->GetPatientList().Patients)
            for (const auto& study : patient->Studies)
                for (const auto& series : study->Series)
                    if (series->GetField(NUV_dicom::TeqSeriesContainer::Modality) == modality &&
                        series->GetCountFiles() == files)
                        return series.get();
        return nullptr;
    }

    // Ticks the series and presses the cell of the slot widget with that
    // caption ("View", "M P R", "Localizer") at a position.
    void Press(std::initializer_list<NUV_dicom::TeqSeriesContainerNode*> series, const std::string& caption,
               int position) {
        ui::TContainsFrameViewer* content = Tab->GetContainsFrame();
        for (NUV_dicom::TeqSeriesContainerNode* node : series) content->GetTree()->SelectedSeries(node, true);
        content->FViewClick(caption, position);
    }

    // Waits until the file-load queue has read everything asked of it.
    bool WaitIdle() const {
        sources::TeqQueueLoadFromFile* queue = Manager->GetQueue();
        // Reading starts on a timer: once busy and idle again, or idle for a while.
        QTest::qWait(200);
        return QTest::qWaitFor([&] { return !queue->IsBusy(); }, 30000);
    }

    testsupport::TempDir Dir;
    std::string Made = browsertest::MakeDemo(Dir / "demo");
    testsupport::EnvScope Config{"XDG_CONFIG_HOME", (Dir / "config").c_str()};
    // The program runs in its demonstration folder (when it could be made).
    testsupport::CurrentDirScope Here{Made.empty() ? Dir / "demo" : Dir.path()};
    FakeMainForm Form;
    std::unique_ptr<sources::TeqViewerManager> Manager;
    ui::TeqPatientListManager* Tab = nullptr;
    ui::TfmLocalizer* Localizer = nullptr;

private:
    viewer::TyxAvailableDicomObjectFactory FImages;
    std::shared_ptr<sources::SourceManagerUILink> FPreviousLink;
    std::shared_ptr<const sources::TojDicomDirReader> FPreviousReader;
};

}  // namespace viewertest
