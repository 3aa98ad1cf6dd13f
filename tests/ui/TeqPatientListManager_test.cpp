// The source tab: unique ids, queries with the tab's ids, arriving lists
// merged, the time-out after a query and after an edit.
#include "ui/browser/TeqPatientListManager.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform_qt/MessageService.h"
#include "platform/Timer.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/TreeLists.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqEditFrame.h"
#include "ui/browser/TfmEditSeries.h"
#include "widgets/RunModal.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;

// Time and message boxes are replaced, so the time-outs run without waiting and the boxes are
// answered by the test. Tabs are made inside the test bodies and are therefore gone before the
// clock, the messages and the sheet.
struct TabTest : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::CurrentDirScope scope{dir.path()};
    platform::ManualClock clock;
    platform::RecordedMessages messages;
    QWidget sheet;
    std::vector<std::tuple<uint32_t, std::string, uint32_t>> queries;
    int edits = 0;
    // Keeps a copy of the patient name, as the filter is passed by reference and belongs to the
    // tab.
    void OnQuery(uint32_t tag, const TeqFiltersContainer& f, uint32_t client) {
        queries.emplace_back(tag, *f.GetField(TeqFiltersContainer::PatientName), client);
    }
    void OnEdit(const SeriesList&, TeqEditContainer*, const TeqFiltersContainer&, uint32_t, int32_t) { ++edits; }
    // A client of -1 stands for no client. The handlers are set before Initialization, so a query
    // or edit sent from there on would be recorded.
    std::unique_ptr<TeqPatientListManager> Make(int32_t client, int mode = 0) {
        sheet.resize(532, 560);
        auto tab = std::make_unique<TeqPatientListManager>(&sheet, false, client);
        tab->OnQuery.Set<&TabTest::OnQuery>(this);
        tab->OnEdit.Set<&TabTest::OnEdit>(this);
        tab->Initialization(nullptr, mode, "", mode == 3 ? "local" : "");
        return tab;
    }
};

// The last argument is the id asked for, and a number already given out moves on to the next. The
// highest one used is 235959999, after which the count goes back to 0.
TEST_F(TabTest, TwoTabsOfOneMillisecondGetDifferentIds) {
    TeqPatientListManager a(&sheet, false, 1, 120000123);
    TeqPatientListManager b(&sheet, false, 2, 120000123);
    EXPECT_EQ(a.GetTabId(), 120000123);
    EXPECT_EQ(b.GetTabId(), 120000124);
    TeqPatientListManager last(&sheet, false, 3, 235959999);
    TeqPatientListManager wrapped(&sheet, false, 3, 235959999);
    EXPECT_EQ(wrapped.GetTabId(), 0);
}

TEST_F(TabTest, QueriesCarryTheTabsIdsAndNoClientMeansNoQuery) {
    auto tab = Make(7);
    tab->Refresh();
    // Refresh does not ask at once but by a timer, so the query shows up after the clock has
    // moved. Query, further down, sends immediately.
    EXPECT_TRUE(queries.empty());
    clock.Advance(20);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(std::get<0>(queries[0]), uint32_t(tab->GetTabId()));
    EXPECT_EQ(std::get<2>(queries[0]), 7u);

    TeqFiltersContainer filters("");
    *filters.GetField(TeqFiltersContainer::PatientName) = "DOE";
    tab->Query(filters);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(std::get<1>(queries[1]), "DOE");

    auto orphan = Make(-1);
    orphan->Query(filters);
    orphan->Refresh();
    // Gives a delayed refresh of the tab without a client time to fire, so the unchanged count
    // covers both calls.
    clock.Advance(20);
    EXPECT_EQ(queries.size(), 2u);
}

// One answer may arrive in several lists, so each list is added to those already shown. A new
// query empties the tab straight away, before any answer.
TEST_F(TabTest, ArrivingListsAreMergedAndATimeOutOffersRetry) {
    auto tab = Make(7);
    tab->Query(tab->GetFilters());
    auto first = List({{"A", {{"s", {{"CT"}}}}}});
    auto second = List({{"B", {{"t", {{"MR"}}}}}});
    tab->FillPatientList(*first);
    tab->FillPatientList(*second);
    EXPECT_EQ(tab->GetPatientList().Patients.size(), 2u);
    EXPECT_EQ(first->Patients.size(), 1u);  // the caller's list is left alone

    // No answer within the time-out: "Server is unreachable!", Retry asks again.
    messages.answer = platform::MessageResult::Retry;
    tab->Query(tab->GetFilters());
    EXPECT_TRUE(tab->GetPatientList().Patients.empty());
    // Taken after the query above, so the one more expected below is the query sent by Retry.
    const size_t asked = queries.size();
    clock.Advance(60000);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Server is unreachable!");
    EXPECT_EQ(messages.messages[0].caption, "Error");
    EXPECT_EQ(messages.messages[0].buttons, platform::MessageButtons::RetryCancel);
    EXPECT_EQ(queries.size(), asked + 1);
    // A late answer is still shown.
    messages.answer = platform::MessageResult::Cancel;
    // The repeated query times out in its turn. Cancel ends the asking, yet a list arriving after
    // that is still taken in.
    clock.Advance(60000);
    tab->FillPatientList(*first);
    EXPECT_EQ(tab->GetPatientList().Patients.size(), 1u);
}

// After an edit is sent, the tab empties its list and locks the frame until a new list comes.
// Without an answer the time-out has to unlock it, or the user could do nothing more in this tab.
TEST_F(TabTest, TheTimeOutGivesTheFrameBackAfterAnEdit) {
    auto tab = Make(7, 3);
    auto list = List({{"A", {{"s", {{"CT"}}}}}});
    tab->FillPatientList(*list);
    TContainsFrameViewer* content = tab->GetContainsFrame();
    content->GetTree()->SelectedSeries(tab->GetPatientList().Patients[0]->Studies[0]->Series[0].get(), true);
    {
        // Must exist before FEditClick, which opens the edit form and waits for it; the runner
        // fills it in instead of a user. The cast is to a reference, so any other dialog throws
        // here. The returned 1 is the result of Apply, and the new accession number gives the edit
        // something to change.
        widgets::ScopedModalRunner runner([](QDialog& dialog) {
            auto& form = dynamic_cast<TfmEditSeries&>(dialog);
            form.FGetEditFrame()->GetAccessionNumber()->setText("A1");
            form.FbtApplyClick(nullptr);
            return 1;
        });
        content->FEditClick();
    }
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(tab->GetPatientList().Patients.empty());  // until the next list
    EXPECT_FALSE(content->IsInterfaceEnabled());
    messages.answer = platform::MessageResult::Cancel;
    clock.Advance(60000);
    EXPECT_TRUE(content->IsInterfaceEnabled());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Server is unreachable!");
}

}  // namespace
