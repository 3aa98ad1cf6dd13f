// The browser over the real source manager in the demonstration file set:
// one "Current Local" tab lists the patients of its DICOMDIR, and the slot
// cells of ticked series hand them to the source manager's preparation.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <algorithm>
#include <optional>

#include "platform/Timer.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TojFileSetReader.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"
#include "ui/TContainsFrameViewer.h"
#include "ui/TPreselectFrame.h"
#include "ui/TeqContainsFrame.h"
#include "ui/TeqPatientListManager.h"
#include "widgets/TeqInfoPanel.h"
#include "widgets/TeqProxyButtonsPanel.h"

namespace {

using NUV_dicom::TeqSeriesContainerNode;
using ui::SeriesList;

// The source manager with its preparation recorded.
struct Manager : sources::TeqSourceDicomFileManager {
    struct Request {
        SeriesList series;
        int slot;
        bool mpr;
        bool view;
    };
    std::vector<Request> requests;
    void FStartPreparation(const SeriesList& series, int slot, bool mpr, bool view) override {
        requests.push_back({series, slot, mpr, view});
    }
};

struct BrowserSourcesTest : ::testing::Test {
    testsupport::TempDir dir;
    std::optional<testsupport::CurrentDirScope> scope;
    platform::ManualClock clock;
    std::shared_ptr<sources::SourceManagerUILink> previous;
    std::shared_ptr<const sources::TojDicomDirReader> previousReader;

    void SetUp() override {
        NUV_REQUIRE_PYTHON_MODULES("pydicom");
        ASSERT_EQ(browsertest::MakeDemo(dir / "demo"), "");
        scope.emplace(dir / "demo");
        previous = sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
        previousReader = sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
    }
    void TearDown() override {
        if (!previous) return;  // skipped
        sources::SourceManagerUILink::SetCurrent(previous);
        sources::TojDicomDirReader::SetCurrent(previousReader);
    }
};

TEST_F(BrowserSourcesTest, TheDemonstrationPatientsAreListedAndTheCellsReachTheSourceManager) {
    Manager manager;
    ASSERT_EQ(manager.Initialization("Pylaxon"), "");
    EXPECT_NE(widgets::InfoPanelPatient, nullptr);
    auto& frame = static_cast<ui::TPreselectFrame&>(manager.GetFrame());
    ASSERT_EQ(frame.TabCount(), 1);
    EXPECT_EQ(frame.GetPageControl()->tabText(0), "Current Local");

    manager.DefaultLoading();
    for (int i = 0; i < 10; ++i) clock.Advance(20);
    ui::TeqPatientListManager* tab = frame.GetTab(0);
    NUV_dicom::TeqPatientList& list = tab->GetPatientList();
    ASSERT_EQ(list.Patients.size(), 2u);
    std::vector<std::string> names;
    for (const auto& patient : list.Patients) names.push_back(patient->GetField(NUV_dicom::TeqPatientContainer::PatientName));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, browsertest::PydicomPatientNames(dir / "demo"));

    // The CT axial series: 40 images.
    TeqSeriesContainerNode* axial = nullptr;
    for (const auto& patient : list.Patients)
        for (const auto& study : patient->Studies)
            for (const auto& series : study->Series)
                if (series->GetField(NUV_dicom::TeqSeriesContainer::Modality) == "CT" && series->GetCountFiles() == 40)
                    axial = series.get();
    ASSERT_NE(axial, nullptr);
    ui::TContainsFrameViewer* content = tab->GetContainsFrame();
    auto selected = [&] {
        SeriesList s;
        content->GetTree()->GetSelectedSeries(&s);
        return s;
    };

    content->GetTree()->SelectedSeries(axial, true);
    EXPECT_TRUE(content->GetSlotWidget(0)->GetPanel()->isVisibleTo(content));
    content->FViewClick("View", 1);
    ASSERT_EQ(manager.requests.size(), 1u);
    EXPECT_EQ(manager.requests[0].series, SeriesList{axial});
    EXPECT_EQ(manager.requests[0].slot, 1);
    EXPECT_FALSE(manager.requests[0].mpr);
    EXPECT_TRUE(manager.requests[0].view);
    EXPECT_TRUE(selected().empty());

    manager.SetParametersForButtons("70010");
    content->GetTree()->SelectedSeries(axial, true);
    EXPECT_TRUE(content->GetSlotWidget(1)->GetPanel()->isVisibleTo(content));
    content->FViewClick("M P R", 2);
    content->GetTree()->SelectedSeries(axial, true);
    EXPECT_TRUE(content->GetSlotWidget(2)->GetPanel()->isVisibleTo(content));
    content->FViewClick("Localizer", 3);
    ASSERT_EQ(manager.requests.size(), 3u);
    EXPECT_EQ(manager.requests[1].slot, 2);
    EXPECT_TRUE(manager.requests[1].mpr);
    EXPECT_TRUE(manager.requests[1].view);
    EXPECT_EQ(manager.requests[2].series, SeriesList{axial});
    EXPECT_EQ(manager.requests[2].slot, 3);
    EXPECT_FALSE(manager.requests[2].view);
    EXPECT_TRUE(frame.IsEnabled());
}

}  // namespace
