// The browser frame: tabs made by the source manager's calls, lists routed by
// tab id, Find and Apply querying the active tab, View relayed with the frame
// disabled meanwhile.
#include "ui/browser/TPreselectFrame.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

#include "platform/Timer.h"
#include "platform_qt/MessageService.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/TreeLists.h"
#include "ui/browser/TFiltersForm.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqPatientListManager.h"
#include "widgets/TeqInfoPanel.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;

// The frame is declared after the window it is built on, so it is destroyed while that window
// still exists. The clock comes before both, and time for the timers passes only when a test calls
// Advance.
struct FrameTest : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::CurrentDirScope scope{dir.path()};
    platform::ManualClock clock;
    QWidget window;
    std::unique_ptr<TPreselectFrame> frame;
    // Each entry pairs the id of the asking tab with the client that is to answer.
    std::vector<std::pair<uint32_t, uint32_t>> queries;
    std::vector<std::tuple<SeriesList, int, bool>> views;
    // Starts as true, so a false afterwards proves both that OnView ran and that it found the
    // frame disabled.
    bool enabledWhileViewing = true;
    // Only records the query and sends no answer. A test plays the source's part by calling
    // AddPatientList itself.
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
    // Find stays hidden until there is a tab to search in.
    EXPECT_FALSE(frame->GetFind()->GetVisible());
    frame->CreatePylaxonCurrentLocalTab("Current Local", "/data", 5);
    ASSERT_EQ(frame->TabCount(), 1);
    EXPECT_EQ(frame->GetPageControl()->tabText(0), "Current Local");
    EXPECT_TRUE(frame->GetFind()->GetVisible());
    EXPECT_FALSE(frame->GetRefresh()->GetVisible());
    // The answer is the client id given when the tab was made, not the tab's index, which would be
    // 0 here. An unknown path gives -1.
    EXPECT_EQ(frame->SearchByPath("/data"), 5);
    EXPECT_EQ(frame->SearchByPath("/other"), -1);

    frame->DefaultLoading();
    clock.Advance(20);
    TeqPatientListManager* tab = frame->GetTab(0);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].first, uint32_t(tab->GetTabId()));
    EXPECT_EQ(queries[0].second, 5u);

    auto list = List({{"A", {{"s", {{"CT"}}}}}, {"B", {{"t", {{"MR"}}}}}});
    // An id that matches no tab must leave the existing tab's list alone.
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
    // Apply empties the list at once, before any answer arrives, so old patients do not stand
    // beside a new filter.
    frame->GetFiltersForm()->FbtApplyClick(nullptr);
    EXPECT_EQ(queries.size(), 2u);
    EXPECT_TRUE(tab->GetPatientList().Patients.empty());

    // Despite its name the method looks for a client id: 99 matches none and is ignored, while 5
    // removes the tab that sits at index 0.
    frame->DeleteByIndex(99);
    EXPECT_EQ(frame->TabCount(), 1);
    frame->DeleteByIndex(5);
    EXPECT_EQ(frame->TabCount(), 0);
}

TEST_F(FrameTest, ViewIsRelayedWithTheFrameDisabledMeanwhile) {
    frame->CreatePylaxonCurrentLocalTab("Current Local", "/data", 5);
    // The text is a layout digit followed by four bits, one per slot, set where the slot holds an
    // image: layout 7 with an image in the third.
    frame->SetParametersForButtons("70010");
    TeqPatientListManager* tab = frame->GetTab(0);
    auto list = List({{"A", {{"s", {{"CT"}}}}}});
    frame->AddPatientList(uint32_t(tab->GetTabId()), *list);
    // Taken from the tab's own list, because the tree selects by node address. The pointer is good
    // only while the tab keeps this list.
    TeqSeriesContainerNode* series = tab->GetPatientList().Patients[0]->Studies[0]->Series[0].get();
    tab->GetContainsFrame()->GetTree()->SelectedSeries(series, true);
    // The 1 is the slot, which reaches OnView unchanged; the "View" action arrives there with the
    // mpr flag false.
    tab->GetContainsFrame()->FViewClick("View", 1);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(std::get<0>(views[0]), SeriesList{series});
    EXPECT_EQ(std::get<1>(views[0]), 1);
    EXPECT_FALSE(std::get<2>(views[0]));
    // The handler runs inside FViewClick, so the frame is disabled before the relay and enabled
    // again by the time the click returns.
    EXPECT_FALSE(enabledWhileViewing);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(FrameTest, OnlyTheFirstRemoteTabShows) {
    frame->CreatePylaxonRemoteDBTab("Remote DB", "10.0.0.1", 1);
    frame->CreatePylaxonRemoteDBTab("Remote DB", "10.0.0.2", 2);
    EXPECT_TRUE(frame->GetPageControl()->isTabVisible(0));
    // The second tab exists with its own client and address although it is hidden, so a later Find
    // can bring it forward.
    EXPECT_FALSE(frame->GetPageControl()->isTabVisible(1));
    EXPECT_EQ(frame->GetTab(1)->GetRemoteClientId(), 2);
    EXPECT_EQ(frame->GetTab(1)->GetServerAddress(), "10.0.0.2");
}

// Remote tabs over three servers; Find goes to the server whose range holds
// the filter's dates.
struct RemoteFindTest : FrameTest {
    // The frame gets a pointer to this vector, not a copy: it reads the ranges from it and writes
    // new client ids back into it.
    std::vector<sources::PYLAXON_SERVER_INFO> servers;
    platform::RecordedMessages messages;
    std::vector<int32_t> connects;
    // -1 stands for a failed connection; a test sets another value to let the next attempt
    // succeed.
    int32_t connectAnswer = -1;
    // The first argument is the server's position in the list, and the new client id goes back
    // through the reference.
    void OnConnect(int32_t server, int32_t& id) {
        connects.push_back(server);
        id = connectAnswer;
    }
    static platform::DateTime Date(const char* text) {
        platform::DateTime value;
        // EXPECT and not ASSERT, since the fatal form returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(platform::readDateTime(text, value)) << text;
        return value;
    }
    // An empty message means that the server is used without asking the user first.
    void Server(const char* address, int32_t id, const char* from, const char* to, const char* message = "") {
        servers.push_back({address, id, Date(from), Date(to), message});
    }
    void SetUp() override {
        // The base has to run first: it creates the frame whose closure is set below.
        FrameTest::SetUp();
        // The main server holds the last years, the others older ones.
        Server("10.0.0.1", 1, "01/01/2020", "31/12/2026");
        Server("10.0.0.2", 2, "01/01/2010", "31/12/2019");
        Server("10.0.0.3", 3, "01/01/2000", "31/12/2009");
        frame->OnConnectServer.Set<&RemoteFindTest::OnConnect>(this);
    }
    // Not part of SetUp, so that a test can alter the servers first. Tabs are made in list order,
    // which makes a server's position also its tab index.
    void MakeTabs() {
        frame->SetServerList(&servers);
        for (const auto& server : servers) frame->CreatePylaxonRemoteDBTab("Remote DB", server.IPAddress, server.ClientId);
        frame->GetPageControl()->setCurrentIndex(0);
    }
    void Find(const char* from, const char* to) {
        TeqFiltersContainer filters("");
        *filters.GetField(TeqFiltersContainer::DateFrom) = from;
        *filters.GetField(TeqFiltersContainer::DateTo) = to;
        frame->FOnFindContains(&filters);
    }
    bool Visible(int index) const { return frame->GetPageControl()->isTabVisible(index); }
};

TEST_F(RemoteFindTest, TheServerOfTheDatesAnswersInPlaceOfTheFirstTab) {
    MakeTabs();
    auto list = List({{"A", {{"s", {{"CT"}}}}}});
    // Gives the third tab an old list, so that the check after Find shows it being emptied and not
    // merely empty from the start.
    frame->AddPatientList(uint32_t(frame->GetTab(2)->GetTabId()), *list);

    // 2001 to 2002 lies within 2000 to 2009, the range of the third server, so tab 2 takes the
    // place of tab 0 and client 3 is asked.
    Find("01/01/2001", "31/12/2002");
    EXPECT_EQ(frame->GetPageControl()->currentIndex(), 2);
    EXPECT_TRUE(Visible(2));
    EXPECT_FALSE(Visible(0));
    EXPECT_TRUE(frame->GetTab(2)->GetPatientList().Patients.empty());
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0], std::make_pair(uint32_t(frame->GetTab(2)->GetTabId()), 3u));
    EXPECT_TRUE(messages.messages.empty());

    // A range that no server holds asks nothing and changes no tab.
    Find("01/01/1990", "31/12/2002");
    // One server must hold the whole span. The call before starts in 1990, ahead of the oldest
    // range, and an empty first date fits no range either.
    Find("", "31/12/2002");
    EXPECT_EQ(queries.size(), 1u);
    EXPECT_EQ(frame->GetPageControl()->currentIndex(), 2);
}

TEST_F(RemoteFindTest, AWarningDeclinedGoesOnToTheNextServerOfTheRange) {
    // Widened to 2000 through 2026, the first range now overlaps the second, and 2011 to 2012 fits
    // both. The list order decides which server is offered first.
    servers[0].DateFrom = Date("01/01/2000");
    servers[0].Message = "Archive of the old building";
    MakeTabs();
    messages.answer = platform::MessageResult::Cancel;
    Find("01/01/2011", "31/12/2012");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Archive of the old building");
    EXPECT_EQ(messages.messages[0].caption, "Warning");
    EXPECT_EQ(messages.messages[0].buttons, platform::MessageButtons::OkCancel);
    ASSERT_EQ(queries.size(), 1u);
    // Declining moves on to client 2. The third server ends in 2009 and does not come into
    // question.
    EXPECT_EQ(queries[0].second, 2u);

    // Agreed to, the first server answers.
    messages.answer = platform::MessageResult::Ok;
    Find("01/01/2011", "31/12/2012");
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[1], std::make_pair(uint32_t(frame->GetTab(0)->GetTabId()), 1u));
}

TEST_F(RemoteFindTest, AServerWithoutAClientIsConnectedOrGivenUp) {
    // Set before MakeTabs, so the tab also starts without a client.
    servers[2].ClientId = -1;
    MakeTabs();
    // Cancel in "Server is unreachable!" ends the choice.
    messages.answer = platform::MessageResult::Cancel;
    Find("01/01/2001", "31/12/2002");
    // The 2 is the server's index in the list. A single entry shows that Cancel stops further
    // attempts, and the checks below show that the current tab stays and nothing is queried.
    EXPECT_EQ(connects, std::vector<int32_t>{2});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Server is unreachable!");
    EXPECT_EQ(messages.messages[0].caption, "Error");
    EXPECT_EQ(messages.messages[0].buttons, platform::MessageButtons::RetryCancel);
    EXPECT_TRUE(queries.empty());
    EXPECT_EQ(frame->GetPageControl()->currentIndex(), 0);

    // Connected now: the server and its tab take the new client.
    connectAnswer = 9;
    Find("01/01/2001", "31/12/2002");
    // The new id has to reach both the server entry and the tab. The query below already carries
    // it, so the connection is made before the query is sent.
    EXPECT_EQ(servers[2].ClientId, 9);
    EXPECT_EQ(frame->GetTab(2)->GetClientId(), 9);
    EXPECT_EQ(frame->GetTab(2)->GetRemoteClientId(), 9);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0], std::make_pair(uint32_t(frame->GetTab(2)->GetTabId()), 9u));
    EXPECT_EQ(frame->GetPageControl()->currentIndex(), 2);
}

TEST_F(FrameTest, ALocalTabWithoutAClientIgnoresFind) {
    // With -1 there is nobody to answer. Unlike a remote tab, a local one makes no attempt to
    // connect and simply drops the request.
    frame->CreatePylaxonCDTab("CD-ROM", "/media/cd", -1);
    TeqFiltersContainer filters("");
    frame->FOnFindContains(&filters);
    EXPECT_TRUE(queries.empty());
}

TEST_F(FrameTest, TheLocalDatabaseProgressShowsUntilTheFirstTabQueriesAgain) {
    frame->CreatePylaxonLocalDBTab("Local DB", "/db/table.ini", 4);
    frame->CreatePylaxonCDTab("CD-ROM", "/media/cd", 6);
    TPreselectFrameProgressBar* progress = frame->GetProgress();
    // The window is never shown, so isVisible would be false in any case. isVisibleTo tells
    // whether the bar would appear if the window did.
    EXPECT_FALSE(progress->isVisibleTo(&window));
    frame->ProgressForLocalDBInit(5);
    frame->ProgressForLocalDB("DOE^JOHN", 3);
    EXPECT_TRUE(progress->isVisibleTo(&window));
    EXPECT_EQ(progress->GetPatientName()->text(), "DOE^JOHN");
    EXPECT_EQ(progress->GetProgressBar()->maximum(), 5);
    EXPECT_EQ(progress->GetProgressBar()->value(), 3);
    // A new start clears the name and sets the value back to 0, so the 3 of the earlier run cannot
    // exceed the new maximum of 2.
    frame->ProgressForLocalDBInit(2);
    EXPECT_EQ(progress->GetPatientName()->text(), "");
    EXPECT_EQ(progress->GetProgressBar()->value(), 0);

    // The bar goes at once but the query waits for a timer, hence no query until the clock has
    // moved.
    frame->RefreshPatientListLocalDB();
    EXPECT_FALSE(progress->isVisibleTo(&window));
    EXPECT_TRUE(queries.empty());
    clock.Advance(20);
    ASSERT_EQ(queries.size(), 1u);
    // The request goes to the local database tab and its client 4, not to the CD tab with client
    // 6.
    EXPECT_EQ(queries[0], std::make_pair(uint32_t(frame->GetTab(0)->GetTabId()), 4u));
}

TEST(BrowserLink, TheInformationPanelsLiveWithTheBrowserWindow) {
    BrowserLink link;
    {
        // The inner block ends the window's life before the last checks. The panels are deleted
        // while their parent still exists, and the global pointers must be null afterwards, as
        // they would otherwise refer to objects that are gone.
        QWidget window;
        link.CreateInfoPanels(window);
        ASSERT_NE(widgets::InfoPanelPatient, nullptr);
        ASSERT_NE(widgets::InfoPanelStudy, nullptr);
        ASSERT_NE(widgets::InfoPanelSeries, nullptr);
        EXPECT_EQ(widgets::InfoPanelSeries->GetParent(), &window);
        link.DeleteInfoPanels();
    }
    EXPECT_EQ(widgets::InfoPanelPatient, nullptr);
    EXPECT_EQ(widgets::InfoPanelStudy, nullptr);
    EXPECT_EQ(widgets::InfoPanelSeries, nullptr);
}

}  // namespace
