// The MPR algorithm window through its adapter: the top editor's Apply,
// Back and Default reach all three planes' records and fire once; numbers
// outside 1..1000 write nothing; Enter and Escape released on the editor's
// controls apply and undo.
#include "ui/toolwindows/TfmMPRAlgorithmForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "tests/support/QtTestApplication.h"
#include "ui/toolwindows/TfrmMPRAlgorithmInitializationFrame.h"
#include "ui/browser/TurInfoManager.h"
#include "viewer/mpr/uMPRProcessing.h"

namespace {

using namespace ui;
using viewer::TojMPRSingleAlgorithmContainer;

// The five values of a record as a plain copy. A snapshot is compared and printed as a whole, so a
// failed check shows the complete record.
struct Fields { int uniform, average, depth, from, changed; };

Fields Of(const TojMPRSingleAlgorithmContainer& r) { return {r.Uniform, r.Average, r.Depth, r.FromSlice, r.Changed}; }

bool operator==(const Fields& a, const Fields& b) {
    return a.uniform == b.uniform && a.average == b.average && a.depth == b.depth && a.from == b.from &&
           a.changed == b.changed;
}

// Found by the test library when a comparison fails; without it the values would be printed as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << f.uniform << "," << f.average << "," << f.depth << "," << f.from << "," << f.changed;
}

// The window is declared first because the editor reference and the adapter are both initialised
// from it. The records stand for the three planes, with index 0 for top, 1 for front and 2 for
// side.
struct MPRWindowTest : ::testing::Test {
    TfmMPRAlgorithmForm window;
    TfrmMPRAlgorithmInitializationFrame& top = *window.TopMPRAlgorithmInitializationFrame;
    TojMPRProcessingManager adapter{window};
    TojMPRSingleAlgorithmContainer records[3];
    int applied = 0;
    void OnApplyTop() { ++applied; }

    void SetUp() override {
        adapter.Connect();
        adapter.OnApplyTopAlgorithm.Set<&MPRWindowTest::OnApplyTop>(this);
        // Each plane gets its own record, so that a change made in the top editor can be seen to
        // reach three separate objects.
        adapter.SetTopAlgorithm(&records[0]);
        adapter.SetFrontAlgorithm(&records[1]);
        adapter.SetSideAlgorithm(&records[2]);
    }
    // Fills the top editor as a user would, without applying. Faded stands for Uniform 0 and mip
    // for Average 0 in the record; the numbers are passed as text so that invalid input can be
    // entered too.
    void Edit(bool faded, bool mip, const char* depth, const char* from) {
        (faded ? top.TriangleButton : top.UniformButton)->setChecked(true);
        (mip ? top.MaximalButton : top.AverageButton)->setChecked(true);
        top.DepthEdit->setText(depth);
        top.StepEdit->setText(from);
    }
    void ExpectAll(Fields expected) {
        for (const auto& r : records) EXPECT_EQ(Of(r), expected);
    }
};

TEST_F(MPRWindowTest, ShowsAsDesignedWithOnlyTheTopEditor) {
    window.show();
    EXPECT_EQ(window.width(), 140);
    EXPECT_EQ(window.x(), 686);
    EXPECT_EQ(window.lbCaption->text(), " MPR View");
    EXPECT_EQ(window.GetToolMode(), -1);
    EXPECT_TRUE(top.isVisible());
    // The top frame comes without its enabling box, while the front and side frames are hidden as
    // a whole yet already carry their titles, trailing space included.
    EXPECT_FALSE(top.MPRAlgorithmEnabled->isVisible());
    EXPECT_FALSE(window.FrontMPRAlgorithmInitializationFrame->isVisible());
    EXPECT_EQ(window.FrontMPRAlgorithmInitializationFrame->lbTitle->text(), "Front ");
    EXPECT_EQ(window.SideMPRAlgorithmInitializationFrame->lbTitle->text(), "Side ");
}

TEST_F(MPRWindowTest, ApplyBackAndDefaultReachAllThreePlanes) {
    Edit(true, true, "7", "3");
    top.ApplySpeedButton->click();
    // The triangle and maximal buttons give 0 and 0, then follow depth 7, first slice 3 and the
    // changed mark 1. One click fires one event although three records are written.
    ExpectAll({0, 0, 7, 3, 1});
    EXPECT_EQ(applied, 1);

    // This edit is never applied. Back throws it away and reloads the record's 7 and 3; it does
    // not step back to the values before the last Apply.
    Edit(false, false, "9", "9");
    top.BackSpeedButton->click();
    EXPECT_TRUE(top.TriangleButton->isChecked());
    EXPECT_TRUE(top.MaximalButton->isChecked());
    EXPECT_EQ(top.DepthEdit->text(), "7");
    EXPECT_EQ(top.StepEdit->text(), "3");
    // Back keeps the values but clears the changed mark, and it fires the event like Apply does.
    ExpectAll({0, 0, 7, 3, 0});
    EXPECT_EQ(applied, 2);

    top.SetDefaultSpeedButton->click();
    // Default writes 1 to each field and sets the mark, since this counts as a change and not as
    // an undo.
    ExpectAll({1, 1, 1, 1, 1});
    EXPECT_TRUE(top.UniformButton->isChecked());
    EXPECT_TRUE(top.AverageButton->isChecked());
    EXPECT_EQ(top.DepthEdit->text(), "1");
    EXPECT_EQ(top.StepEdit->text(), "1");
    EXPECT_EQ(applied, 3);
}

TEST_F(MPRWindowTest, NumbersOutsideTheUpDownRangeWriteNothing) {
    // With the mark cleared, even a write of the same values would show, because Apply sets it to
    // 1.
    records[0].Changed = 0;
    // Empty, not a number, one step outside either end, a fraction, and a number too large for 32
    // bits.
    for (const char* depth : {"", "x", "0", "1001", "2.5", "99999999999"}) {
        Edit(true, true, depth, "3");
        top.ApplySpeedButton->click();
        EXPECT_EQ(Of(records[0]), (Fields{1, 1, 1, 1, 0})) << '"' << depth << '"';
    }
    // A depth of 1000 is still allowed, so it is the empty second field that blocks this Apply:
    // both numbers must be valid before either is written.
    Edit(true, true, "1000", "");
    top.ApplySpeedButton->click();
    EXPECT_EQ(Of(records[0]), (Fields{1, 1, 1, 1, 0}));
    // Counted over the seven attempts: refused input does not fire the event either.
    EXPECT_EQ(applied, 0);
}

TEST_F(MPRWindowTest, EnterAppliesAndEscapeUndoesWhenReleasedOnTheControls) {
    window.show();
    Edit(false, true, "5", "2");
    // Just the release is sent, with no press before it, so the editor must act on the release. A
    // radio button is used to show that Enter works outside the number fields too.
    QTest::keyRelease(top.MaximalButton, Qt::Key_Return);
    ExpectAll({1, 0, 5, 2, 1});
    // The 12 is typed but not applied, so Escape brings back 5 from the record and clears the
    // changed mark.
    top.DepthEdit->setText("12");
    QTest::keyRelease(top.DepthEdit, Qt::Key_Escape);
    EXPECT_EQ(top.DepthEdit->text(), "5");
    EXPECT_EQ(Of(records[0]), (Fields{1, 0, 5, 2, 0}));
    // One event comes from Enter and one from Escape.
    EXPECT_EQ(applied, 2);

    // The arrows step the edit within 1..1000.
    top.DepthEdit->setText("1000");
    top.UpDown1->Up->click();
    // At the upper limit the arrow leaves the text as it is instead of wrapping or going past it.
    EXPECT_EQ(top.DepthEdit->text(), "1000");
    top.UpDown1->Down->click();
    EXPECT_EQ(top.DepthEdit->text(), "999");
}

TEST_F(MPRWindowTest, TheEnabledBoxEnablesTheEditorsControls) {
    // The front editor is used because its box can be switched. Its frame need not be shown, since
    // isEnabled() does not depend on visibility.
    auto& front = *window.FrontMPRAlgorithmInitializationFrame;
    front.MPRAlgorithmEnabled->setChecked(false);
    EXPECT_FALSE(front.DepthEdit->isEnabled());
    EXPECT_FALSE(front.ApplySpeedButton->isEnabled());
    EXPECT_FALSE(front.UpDown2->isEnabled());
    front.MPRAlgorithmEnabled->setChecked(true);
    EXPECT_TRUE(front.UniformButton->isEnabled());
}

}  // namespace
