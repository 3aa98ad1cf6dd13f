// The series tree frame: its scroll bar, the mouse wheel and the selection
// it reports or keeps quiet about.
#include "ui/seriestree/TeqContainsFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include "tests/support/QtTestApplication.h"
#include "tests/ui/TreeLists.h"

namespace {

using namespace NUV_dicom;
using namespace ui;
using treetest::List;

// The frame is a child of the form, which deletes it. The tree hands back the list's own series
// nodes and not copies, as the selection test shows, so the fixture holds the list while the tree
// displays it.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        form.resize(800, 600);
        frame = new TeqContainsFrame(&form, 1024);
        frame->OnChangeStatusSelectedSeries.Set<&Frame::OnSeries>(this);
    }
    void OnSeries(TeqSeriesContainerNode*) { ++reports; }
    void Fill(std::unique_ptr<TeqPatientList> next) {
        list = std::move(next);
        frame->FillContainer(list.get());
    }
    // Each patient has one study with one CT series, so it takes one line while closed and three
    // once opened.
    std::unique_ptr<TeqPatientList> Patients(int count) {
        std::vector<treetest::PatientShape> patients(size_t(count), {"P", {{"s", {{"CT"}}}}});
        return List(patients);
    }

    QWidget form;
    TeqContainsFrame* frame = nullptr;
    std::unique_ptr<TeqPatientList> list;
    int reports = 0;
};

// The maximum is the index of the last visible line: 30 closed patients give 29, and opening one
// adds its study and its series, 32 lines, giving 31. An empty tree would come to -1 by the same
// sum and is held at 0.
TEST_F(Frame, TheScrollBarCountsTheVisibleLinesAndNeverGoesBelowZero) {
    Fill(List({}));
    EXPECT_EQ(frame->GetScrollBar()->maximum(), 0);
    EXPECT_EQ(frame->GetScrollBar()->minimum(), 0);
    EXPECT_EQ(frame->GetScrollBar()->width(), 16);
    Fill(Patients(30));
    EXPECT_EQ(frame->GetScrollBar()->maximum(), 29);
    frame->SelectedPatient(list->Patients[0].get(), true);  // opens the patient: two more lines
    EXPECT_EQ(frame->GetScrollBar()->maximum(), 31);
    // The bar drives the tree: setting its value makes that line the first one shown.
    frame->GetScrollBar()->setValue(5);
    EXPECT_EQ(frame->GetContainer()->GetFirstLine(), 5);
}

// The wheel count looks at the sign of the delta and not at its size, and the eleventh message in
// a row moves the tree and starts a new count. A change of direction starts it again too: after
// ten down and one up, ten more down still fall one short, whereas a running sum would have
// reached eleven.
TEST_F(Frame, ElevenWheelMessagesInOneDirectionMoveOneLine) {
    Fill(Patients(30));
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> runs;  // notches, delta
        int line;
    };
    const Case cases[] = {
        {"ten down: nothing", {{10, -120}}, 10},
        {"eleven down: one line", {{11, -120}}, 11},
        {"eleven up: one line back", {{11, 120}}, 9},
        {"a small turn counts as one message", {{11, -1}}, 11},
        {"ten down, one up, ten down: nothing", {{10, -120}, {1, 120}, {10, -120}}, 10},
        {"twenty-two down: two lines", {{22, -120}}, 12},
    };
    for (const Case& c : cases) {
        TeqContainsFrame fresh(&form, 1024);
        fresh.FillContainer(list.get());
        fresh.GetScrollBar()->setValue(10);
        for (auto [notches, delta] : c.runs)
            for (int i = 0; i < notches; ++i) fresh.FrameMouseWheel(delta);
        EXPECT_EQ(fresh.GetContainer()->GetFirstLine(), c.line) << c.name;
    }
}

// Same rule as above, but through Qt's event delivery, so the frame's own handling of QWheelEvent
// is covered too.
TEST_F(Frame, EachWheelEventCountsOnceWhateverItsAngle) {
    Fill(Patients(30));
    for (int i = 0; i < 11; ++i) {
        // Summing the angles, or counting 480 as four notches, would move the tree at another
        // event than the eleventh, i = 10.
        const int angle = i % 2 ? 15 : 480;  // a fine step or four notches at once
        // The vertical angle is negative, which is a turn down, towards higher lines.
        QWheelEvent event(QPointF(2, 2), frame->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame, &event);
        EXPECT_EQ(frame->GetContainer()->GetFirstLine(), i < 10 ? 0 : 1) << i;
    }
}

TEST_F(Frame, AFillStartsUntickedAtTheFirstLine) {
    Fill(Patients(30));
    frame->SelectedAll();
    frame->GetScrollBar()->setValue(7);
    EXPECT_EQ(frame->FGetCountSelected(), 30);
    // Reset after SelectedAll, which reports by itself, so the zero expected below speaks for the
    // second fill alone.
    reports = 0;
    Fill(Patients(25));
    EXPECT_EQ(frame->FGetCountSelected(), 0);
    EXPECT_EQ(frame->GetContainer()->GetFirstLine(), 0);
    EXPECT_EQ(frame->GetScrollBar()->value(), 0);
    // 25 closed patients, so the last line has index 24. The range must follow the new list and
    // not keep the 29 of the old one.
    EXPECT_EQ(frame->GetScrollBar()->maximum(), 24);
    EXPECT_EQ(reports, 0);
}

// One patient with one study and two series, so ticking everything reports twice, once a series.
// With both CT and MR ticked, the modality given is that of the first series.
TEST_F(Frame, ClearingTheSelectionReportsNothingAndTickingReportsEachSeries) {
    Fill(List({{"A", {{"s", {{"CT"}, {"MR"}}}}}}));
    frame->SelectedAll();
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(frame->FGetModality(), "CT");
    std::vector<std::string> paths;
    frame->GetSelectedPathList(&paths);
    EXPECT_EQ(paths.size(), 2u);
    reports = 0;
    frame->UnSelectedContainerContains();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(frame->FGetCountSelected(), 0);
    // Reporting is on again afterwards.
    frame->SelectedSeries(list->Patients[0]->Studies[0]->Series[1].get(), true);
    EXPECT_EQ(reports, 1);
    std::vector<TeqSeriesContainerNode*> series;
    EXPECT_TRUE(frame->GetSelectedSeries(&series));
    EXPECT_EQ(series.at(0), list->Patients[0]->Studies[0]->Series[1].get());
    // Collapsing leaves the one patient line, whose index is 0.
    frame->Collapse();
    EXPECT_EQ(frame->GetScrollBar()->maximum(), 0);
}

TEST_F(Frame, RowsCoverTheTreeOnceItIsLaidOutAndAfterEachResize) {
    // Made on a tab not laid out yet, as the browser makes it.
    QWidget tab;
    tab.resize(100, 30);
    auto* tree = new TeqContainsFrame(&tab, 1024);
    Fill(List({{"A", {{"s", {{"CT"}}}}}, {"B", {{"s", {{"MR"}}}}}}));
    // The same list also fills the fixture's frame. Fill stored it there, so it outlives this use
    // by the second tree.
    tree->FillContainer(list.get());
    tab.resize(532, 600);
    tab.show();
    // The widths go up and then down, so rows that merely grow, or keep the width they were
    // created with, fail at one of the steps.
    for (int width : {526, 800, 300}) {
        tree->setGeometry(0, 0, width, 440);
        const int hostWidth = tree->GetPanel()->width();
        // The scroll bar takes 16 pixels, so a tree 526 wide leaves a host of 510, and its rows
        // are expected to be 1020 wide.
        ASSERT_EQ(hostWidth, width - 16);
        tree->SelectedPatient(list->Patients[0].get(), true);
        for (const auto& panel : tree->GetContainer()->GetPanels()) {
            EXPECT_EQ(panel->GetWidth(), 2 * hostWidth) << width;
            // A row object may have no widget behind it, so its stored width is checked first and
            // the widget's only where there is one.
            if (panel->GetPanel()) {
                EXPECT_EQ(panel->GetPanel()->width(), 2 * hostWidth) << width;
            }
        }
        // The patient row's grey band reaches the scroll bar.
        const QImage image = tree->GetPanel()->grab().toImage();
        // The point is two pixels from the right edge and 10 down, inside the first row. It
        // catches a band that stops short even when the widths above are right.
        EXPECT_EQ(image.pixelColor(hostWidth - 2, 10), QColor(128, 128, 128)) << width;
        // Closed again, so the next width opens the patient anew after its resize.
        tree->SelectedPatient(list->Patients[0].get(), false);
    }
}

}  // namespace
