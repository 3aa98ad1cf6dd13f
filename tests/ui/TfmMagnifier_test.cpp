// The magnifier window: the factor stepped within 1..3, the size items and
// the optimisation switch; the second panel opens on show.
#include "ui/toolwindows/TfmMagnifier.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "tests/support/QtTestApplication.h"

namespace {

using namespace ui;

// Keeps the reported values in order. A missing, doubled or unwanted event shows up as a different
// list.
struct Events {
    std::vector<int32_t> factors, sizes;
    std::vector<bool> optimization;
    void OnFactor(int32_t f) { factors.push_back(f); }
    void OnSize(int32_t i) { sizes.push_back(i); }
    void OnOptimization(bool on) { optimization.push_back(on); }
};

TEST(MagnifierWindow, TheFactorStaysWithinOneToThree) {
    TfmMagnifier window;
    Events events;
    window.OnChangeMagnification.Set<&Events::OnFactor>(&events);
    // The label stays empty until a factor has been set.
    EXPECT_EQ(window.lbMagnifier->text(), "");
    EXPECT_EQ(window.GetToolMode(), 2);
    // Setting the factor from code fires nothing: the list checked below starts with 2, from the
    // first click that has an effect.
    window.SetMagnification(3);
    window.dbMagnifierUp->click();  // at 3: nothing
    window.dbMagnifierDown->click();
    window.dbMagnifierDown->click();
    window.dbMagnifierDown->click();  // at 1: nothing
    // The clicks go 3, 2, 1, then stay at 1, then 2. Stepping up at once shows that the refused
    // click did not push the factor below 1.
    window.dbMagnifierUp->click();
    EXPECT_EQ(events.factors, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(window.lbMagnifier->text(), "2");
}

TEST(MagnifierWindow, SizeItemsAndOptimizationOnTheSecondPanel) {
    TfmMagnifier window;
    Events events;
    window.OnChangeSizeIndex.Set<&Events::OnSize>(&events);
    window.OnChangeOptimization.Set<&Events::OnOptimization>(&events);
    window.show();
    EXPECT_TRUE(window.PanelBottom->isVisible());
    EXPECT_TRUE(window.chbOptimization->isChecked());
    EXPECT_TRUE(window.rgSizeItems->button(0)->isChecked());
    // The button's id in the group is the size index that is reported.
    window.rgSizeItems->button(2)->click();
    // The box starts checked, so one click switches it off and reports false.
    window.chbOptimization->click();
    EXPECT_EQ(events.sizes, std::vector<int32_t>{2});
    EXPECT_EQ(events.optimization, std::vector<bool>{false});
    // The setters move the controls to a given state without firing. The lists must keep one entry
    // each, or a value set by the engine would be sent back to it as a user's choice.
    window.SetSizeIndex(1);
    window.SetOptimization(true);
    EXPECT_TRUE(window.rgSizeItems->button(1)->isChecked());
    EXPECT_EQ(events.sizes.size(), 1u);
    EXPECT_EQ(events.optimization.size(), 1u);
}

}  // namespace
