// The series tree's rules, without controls: which nodes a list gives, which
// rows they take, and how ticking and opening one node changes the others.
#include "ui/seriestree/TeqProxyContainerContains.h"

#include <gtest/gtest.h>

#include "tests/ui/TreeLists.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;

// A tree that is never drawn, with the series events written down.
class Tree : public ::testing::Test {
protected:
    // Binds the event before any list is filled, so the log in events also holds what a later fill
    // or tick reports.
    void SetUp() override { tree.OnSeriesSelected.Set<&Tree::OnSeries>(this); }
    // Writes one signed series number per event: ticking series 3 adds "+3 ", unticking it adds
    // "-3 ". The blank after each number keeps 1 followed by 3 apart from 13.
    void OnSeries(TeqSeriesContainerNode* series, bool selected) {
        events += (selected ? "+" : "-") + series->GetField(TeqSeriesContainer::SeriesNumber) + " ";
    }
    // The fixture keeps ownership and the tree gets a raw pointer, so a test can still reach the
    // nodes through list. A null list is passed on as null.
    void Fill(std::unique_ptr<TeqPatientList> next) {
        list = std::move(next);
        tree.Fill(list.get());
    }
    // Panels are numbered in tree order, parents before their children, whether or not they have a
    // row. An index past the end throws from at() instead of reading beyond the vector.
    TukProxyPanelNodeBasisContains* Panel(int i) { return tree.GetPanels().at(size_t(i)).get(); }
    // Per panel in tree order: 1 ticked, 0 not.
    std::string Ticks() {
        std::string s;
        for (const auto& p : tree.GetPanels()) s += p->IsSelected() ? '1' : '0';
        return s;
    }
    // Per panel: its row, or '.' when it has none.
    std::string Rows() {
        // Row numbers are joined without a separator, so the string reads as one character per
        // panel only while the rows stay below 10. Tests with more rows ask GetRow directly.
        std::string s;
        for (const auto& p : tree.GetPanels()) s += p->GetRow() < 0 ? std::string(".") : std::to_string(p->GetRow());
        return s;
    }

    TeqProxyContainerContains tree{nullptr, 19, 1024};
    std::unique_ptr<TeqPatientList> list;
    std::string events;
};

TEST_F(Tree, SeriesWithoutFilesAreNotListedAndAFreshTreeShowsItsPatientsClosed) {
    Fill(List({{"A", {{"s", {{"CT", 0}}}}}, {"B", {{"s", {{"CT", 2}, {"MR", 1}}}}}}));
    ASSERT_EQ(tree.GetPanels().size(), 6u);  // A, its study; B, its study, two series
    // A has row 0, B has row 1, and the closed patients' studies and series have none. A's study
    // still gets a panel although its one series has no files.
    EXPECT_EQ(Rows(), "0.1...");
    EXPECT_EQ(tree.GetCountVisible(), 2);
    EXPECT_EQ(Panel(0)->GetKind(), kNodePatient);
    EXPECT_EQ(Panel(1)->GetKind(), kNodeStudy);

    int changes = 0;
    // The event takes a member function as a template argument, so the counter has to be a struct
    // with a method.
    struct Counter {
        int* n;
        void Count() { ++*n; }
    } counter{&changes};
    tree.OnChangeVisibleCount.Set<&Counter::Count>(&counter);
    Panel(0)->FGlyphClick();  // opens A: the patient and its study, two rows
    // A's study takes row 1 and pushes B from row 1 to row 2. The patient and its study both open,
    // yet the count event comes once.
    EXPECT_EQ(Rows(), "012...");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Panel(1)->IsOpen());
}

TEST_F(Tree, TickingAClosedPatientOpensItAndSelectsEverySeriesButAnOffLineOne) {
    Fill(List({{"A", {{"s1", {{"CT"}, {"CT", 1, kLocationOffLine}, {"MR", 1, kLocationFar}}}, {"s2", {{"US"}}}}},
               {"B", {{"s", {{"CT"}}}}}}));
    Panel(0)->SetSelected(true);
    // Panels are A, s1, its three series, s2, its series, B, its study and its series. The 0 at
    // index 3 is the off-line series; the far one at index 4 is ticked.
    EXPECT_EQ(Ticks(), "1110111000");
    EXPECT_EQ(Rows(), "01234567..");
    EXPECT_TRUE(Panel(0)->IsOpen());
    EXPECT_TRUE(Panel(1)->IsOpen());
    EXPECT_TRUE(Panel(5)->IsOpen());
    // The off-line series holds number 2, so the log goes from 1 to 3. Patients and studies are
    // ticked too but send no series event.
    EXPECT_EQ(events, "+1 +3 +4 ");
    EXPECT_EQ(tree.GetCountSelected(), 3);
    std::vector<TeqSeriesContainerNode*> selected;
    EXPECT_TRUE(tree.GetSelectedSeries(&selected));
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[2]->GetField(TeqSeriesContainer::Modality), "US");
    std::vector<std::string> paths;
    tree.GetSelectedPathList(&paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"/data/1/", "/data/3/", "/data/4/"}));
    // CT, MR and US are all selected; the answer is that of the first selected series.
    EXPECT_EQ(tree.GetModality(), "CT");

    // The off-line series cannot be ticked and says nothing.
    events.clear();
    Panel(3)->SetSelected(true);
    EXPECT_FALSE(Panel(3)->IsSelected());
    // Ticking what is ticked already says nothing either.
    Panel(0)->SetSelected(true);
    Panel(2)->SetSelected(true);
    EXPECT_EQ(events, "");
}

TEST_F(Tree, UntickingCascadesUpOnlyFromTheLastSelectedSeries) {
    // Patient A: study s1 with series 1, 2; study s2 with series 3.
    const auto shape = std::vector<treetest::PatientShape>{{"A", {{"s1", {{"CT"}, {"CT"}}}, {"s2", {{"MR"}}}}}};
    struct Case {
        const char* name;
        // The steps run in the order given, and the order matters: the same unticks in another
        // order can leave other parents ticked.
        std::vector<std::pair<int, bool>> steps;  // panel index, tick
        const char* ticks;
        const char* events;
    };
    // Panels: 0 A, 1 s1, 2 series 1, 3 series 2, 4 s2, 5 series 3.
    const Case cases[] = {
        {"ticking a series leaves its parents alone", {{2, true}}, "001000", "+1 "},
        {"the last series of a study unticks the study, the patient keeps a series",
         {{0, true}, {2, false}, {3, false}},
         "100011",
         "+1 +2 +3 -1 -2 "},
        {"the patient's last series unticks the study and the patient",
         {{0, true}, {2, false}, {3, false}, {5, false}},
         "000000",
         "+1 +2 +3 -1 -2 -3 "},
        {"a study whose series are the patient's only ones leaves the patient ticked",
         {{0, true}, {4, false}, {1, false}},
         "100000",
         "+1 +2 +3 -3 -1 -2 "},
        {"unticking the patient unticks everything", {{0, true}, {0, false}}, "000000", "+1 +2 +3 -1 -2 -3 "},
    };
    for (const Case& c : cases) {
        Fill(List(shape));
        // Unticks before the log is cleared, so whatever this reports stays out of the case's
        // expected events.
        tree.UnSelectAll();
        events.clear();
        // Unticking a series goes upward once its study has no ticked series left: after series 1
        // and 2, s1 goes too, but the patient stays for series 3, giving 100011. Unticking a study
        // goes down to its series and not up, so unticking s2 and then s1 ends at 100000, with the
        // patient ticked over no selected series.
        for (auto [index, tick] : c.steps) Panel(index)->SetSelected(tick);
        EXPECT_EQ(Ticks(), c.ticks) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(Tree, TwentyRowsFromTheFirstLine) {
    // The patients have no studies, so each gives one panel and panel i is patient i.
    std::vector<treetest::PatientShape> patients(25);
    for (int i = 0; i < 25; ++i) patients[size_t(i)].name = "P" + std::to_string(i);
    Fill(List(patients));
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Panel(i)->GetRow(), i < 20 ? i : -1) << i;
    // The first line is taken as given, not pulled back to fill the page: P24 gets row 0 and the
    // other nineteen rows stay empty.
    tree.SetFirstLine(24);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Panel(i)->GetRow(), i == 24 ? 0 : -1) << i;
    // P3 to P22 take rows 0 to 19; P23 and P24 fall below the last row.
    tree.SetFirstLine(3);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Panel(i)->GetRow(), i >= 3 && i < 23 ? i - 3 : -1) << i;
}

TEST_F(Tree, ClosingAPatientHidesAndClosesItsStudiesAndOpeningShowsThemAgain) {
    Fill(List({{"A", {{"s1", {{"CT"}, {"CT"}}}, {"s2", {{"MR"}}}}}, {"B", {{"s", {{"CT"}}}}}}));
    Panel(0)->SetSelected(true);  // opens A and both studies
    EXPECT_EQ(Rows(), "0123456..");
    Panel(0)->FGlyphClick();  // closes A
    EXPECT_FALSE(Panel(0)->IsOpen());
    EXPECT_FALSE(Panel(1)->IsOpen());
    EXPECT_FALSE(Panel(4)->IsOpen());
    // Panels 1 to 5 lose their rows and B moves up from row 6 to row 1.
    EXPECT_EQ(Rows(), "0.....1..");
    EXPECT_EQ(tree.GetCountVisible(), 2);
    Panel(0)->FGlyphClick();  // opens A again, its studies open
    EXPECT_EQ(Rows(), "0123456..");
    Panel(1)->FGlyphClick();  // closes study s1
    // Only the two series of s1 are hidden; s2, its series and B close up to rows 2, 3 and 4.
    EXPECT_EQ(Rows(), "01..234..");

    tree.Collapse();
    EXPECT_EQ(Rows(), "0.....1..");
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(Panel(i)->IsOpen()) << i;
    // The ticks stay.
    EXPECT_EQ(Ticks(), "111111000");
}

TEST_F(Tree, SelectAllAndSelectByNode) {
    Fill(List({{"A", {{"s1", {{"CT"}}}}}, {"B", {{"s", {{"MR"}, {"MR", 1, kLocationOffLine}}}}}}));
    tree.SelectAll();
    EXPECT_EQ(Ticks(), "1111110");
    EXPECT_EQ(tree.GetCountVisible(), 7);
    tree.UnSelectAll();
    EXPECT_EQ(Ticks(), "0000000");
    events.clear();
    // Ticking by node does not tick the parents: B's first series and A's study with its series
    // give 0110010, both patients left at 0. The log follows the order of the calls, hence +2
    // before +1.
    tree.SelectSeries(list->Patients[1]->Studies[0]->Series[0].get(), true);
    tree.SelectStudy(list->Patients[0]->Studies[0].get(), true);
    EXPECT_EQ(Ticks(), "0110010");
    EXPECT_EQ(events, "+2 +1 ");
    // Unticking a patient that is not ticked stops there, so its ticked series keeps its tick.
    tree.SelectPatient(list->Patients[1].get(), false);  // not ticked: nothing changes
    EXPECT_EQ(Ticks(), "0110010");
}

TEST_F(Tree, AFillReusesThePanelsOfTheListBeforeWithNothingTickedOrOpen) {
    Fill(List({{"A", {{"s1", {{"CT"}, {"CT"}}}}}}));
    tree.SelectAll();
    Fill(List({{"B", {{"t", {{"MR", 1, kLocationOffLine}}}}}, {"C", {}}}));
    // The first list needs two series panels and the second one, so one waits in the store.
    EXPECT_EQ(tree.GetStore().GetCount(), 1);  // one series panel left over
    EXPECT_EQ(Ticks(), "0000");
    EXPECT_EQ(Rows(), "0..1");
    tree.SelectAll();
    // Both patients and the study are ticked, but the only series is off-line. With no series
    // selected the query returns false, the count is 0 and the modality is empty, whatever the
    // parents show.
    EXPECT_EQ(Ticks(), "1101");
    std::vector<TeqSeriesContainerNode*> selected;
    EXPECT_FALSE(tree.GetSelectedSeries(&selected));
    EXPECT_EQ(tree.GetCountSelected(), 0);
    EXPECT_EQ(tree.GetModality(), "");

    Fill(nullptr);
    EXPECT_TRUE(tree.GetPanels().empty());
    EXPECT_EQ(tree.GetCountVisible(), 0);
}

TEST(RowMetrics, FontSizeAndRowHeightFollowTheScreenWidth) {
    // Width 0 gets the same sizes as 1280, the largest in the table.
    const struct {
        int width, font, row;
    } cases[] = {{800, 8, 18}, {1024, 10, 20}, {1152, 12, 24}, {1280, 14, 28}, {0, 14, 28}};
    for (const auto& c : cases) {
        EXPECT_EQ(RowMetricsFor(c.width).fontSize, c.font) << c.width;
        EXPECT_EQ(RowMetricsFor(c.width).rowHeight, c.row) << c.width;
    }
}

}  // namespace
