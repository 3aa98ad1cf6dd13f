// The browser frame: tabs made by the source manager's calls, lists routed by
// tab id, Find and Apply querying the active tab, View relayed with the frame
// disabled meanwhile.
#include "ui/TPreselectFrame.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTabWidget>

#include "platform/Timer.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/TreeLists.h"
#include "ui/TFiltersForm.h"
#include "ui/TeqContainsFrame.h"
#include "ui/TeqPatientListManager.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;

struct FrameTest : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::CurrentDirScope scope{dir.path()};
    platform::ManualClock clock;
    QWidget window;
    std::unique_ptr<TPreselectFrame> frame;
    std::vector<std::pair<uint32_t, uint32_t>> queries;
    std::vector<std::tuple<SeriesList, int, bool>> views;
    bool enabledWhileViewing = true;
    void OnQuery(uint32_t tag, const TeqFiltersContainer&, uint32_t client) { queries.emplace_back(tag, client); }
    void OnView(const SeriesList& s, int slot, bool mpr) {
        views.emplace_back(s, slot, mpr);
        enabledWhileViewing = frame->IsEnabled();
    }
    void SetUp() override {
        window.resize(532, 627);
        frame = std::make_unique<TPreselectFrame>(window);
        frame->OnQuery.Set<&FrameTest::OnQuery>(this);
        frame->OnSendToView.Set<&FrameTest::OnView>(this);
    }
};

TEST_F(FrameTest, ACurrentLocalTabQueriesAndShowsItsList) {
    EXPECT_FALSE(frame->GetFind()->GetVisible());
    frame->CreatePylaxonCurrentLocalTab("Current Local", "/data", 5);
    ASSERT_EQ(frame->TabCount(), 1);
    EXPECT_EQ(frame->GetPageControl()->tabText(0), "Current Local");
    EXPECT_TRUE(frame->GetFind()->GetVisible());
    EXPECT_FALSE(frame->GetRefresh()->GetVisible());
    EXPECT_EQ(frame->SearchByPath("/data"), 5);
    EXPECT_EQ(frame->SearchByPath("/other"), -1);

    frame->DefaultLoading();
    clock.Advance(20);
    TeqPatientListManager* tab = frame->GetTab(0);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].first, uint32_t(tab->GetTabId()));
    EXPECT_EQ(queries[0].second, 5u);

    auto list = List({{"A", {{"s", {{"CT"}}}}}, {"B", {{"t", {{"MR"}}}}}});
    frame->AddPatientList(uint32_t(tab->GetTabId()) + 1, *list);  // another tab's
    EXPECT_TRUE(tab->GetPatientList().Patients.empty());
    frame->AddPatientList(uint32_t(tab->GetTabId()), *list);
    EXPECT_EQ(tab->GetPatientList().Patients.size(), 2u);

    // The first range of a local tab reaches 14600 days back.
    const TeqFiltersContainer& filters = tab->GetFilters();
    EXPECT_EQ(*filters.GetField(TeqFiltersContainer::DateFrom),
              QDate::currentDate().addDays(-14600).toString("dd/MM/yyyy").toStdString());

    // Apply in the filter form queries the active tab again.
    frame->FButtonFindClick();
    EXPECT_TRUE(frame->GetFiltersForm()->isVisible());
    frame->GetFiltersForm()->FbtApplyClick(nullptr);
    EXPECT_EQ(queries.size(), 2u);
    EXPECT_TRUE(tab->GetPatientList().Patients.empty());

    frame->DeleteByIndex(99);
    EXPECT_EQ(frame->TabCount(), 1);
    frame->DeleteByIndex(5);
    EXPECT_EQ(frame->TabCount(), 0);
}

TEST_F(FrameTest, ViewIsRelayedWithTheFrameDisabledMeanwhile) {
    frame->CreatePylaxonCurrentLocalTab("Current Local", "/data", 5);
    frame->SetParametersForButtons("70010");
    TeqPatientListManager* tab = frame->GetTab(0);
    auto list = List({{"A", {{"s", {{"CT"}}}}}});
    frame->AddPatientList(uint32_t(tab->GetTabId()), *list);
    TeqSeriesContainerNode* series = tab->GetPatientList().Patients[0]->Studies[0]->Series[0].get();
    tab->GetContainsFrame()->GetTree()->SelectedSeries(series, true);
    tab->GetContainsFrame()->FViewClick("View", 1);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(std::get<0>(views[0]), SeriesList{series});
    EXPECT_EQ(std::get<1>(views[0]), 1);
    EXPECT_FALSE(std::get<2>(views[0]));
    EXPECT_FALSE(enabledWhileViewing);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(FrameTest, OnlyTheFirstRemoteTabShows) {
    frame->CreatePylaxonRemoteDBTab("Remote DB", "10.0.0.1", 1);
    frame->CreatePylaxonRemoteDBTab("Remote DB", "10.0.0.2", 2);
    EXPECT_TRUE(frame->GetPageControl()->isTabVisible(0));
    EXPECT_FALSE(frame->GetPageControl()->isTabVisible(1));
    EXPECT_EQ(frame->GetTab(1)->GetRemoteClientId(), 2);
    EXPECT_EQ(frame->GetTab(1)->GetServerAddress(), "10.0.0.2");
}

}  // namespace
