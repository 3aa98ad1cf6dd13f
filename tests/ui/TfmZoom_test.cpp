// The zoom window: typed percentages kept within 10..1000 %, the menu's
// steps, the reset and the two fixed-zoom switches.
#include "ui/toolwindows/TfmZoom.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "tests/support/QtTestApplication.h"

namespace {

using namespace ui;

// Collects the factors and the fixed-zoom states that a zoom window fires while its edit, menu and
// buttons are worked. Percentages go in and factors come out, so 250 arrives as 2.5.
struct ZoomTest : ::testing::Test {
    TfmZoom window;
    std::vector<float> zooms;
    std::vector<int32_t> fixed;
    void OnZoom(float factor) { zooms.push_back(factor); }
    void OnFixed(int32_t state) { fixed.push_back(state); }
    void SetUp() override {
        window.OnChangeZoom.Set<&ZoomTest::OnZoom>(this);
        window.OnChangeZoomFixed.Set<&ZoomTest::OnFixed>(this);
    }
};

TEST_F(ZoomTest, TypedPercentagesBecomeFactorsWithin10To1000) {
    EXPECT_EQ(window.GetToolMode(), 8);
    EXPECT_EQ(window.edZoom->text(), "100");
    struct Case { const char* typed; float factor; };
    // 5 is raised to 10 % and 2000 lowered to 1000 %. An empty text counts as the minimum, and
    // "1x0" loses its letter and becomes 10.
    const Case cases[] = {{"5", 0.1f}, {"2000", 10.0f}, {"", 0.1f}, {"250", 2.5f}, {"1x0", 0.1f}};
    for (const Case& c : cases) {
        zooms.clear();
        window.edZoom->clear();
        QTest::keyClicks(window.edZoom, c.typed);  // only the digits get in
        QTest::keyClick(window.edZoom, Qt::Key_Return);
        // Stops the test here if nothing was fired, because the next line reads the first element.
        ASSERT_EQ(zooms.size(), 1u) << c.typed;
        EXPECT_FLOAT_EQ(zooms[0], c.factor) << c.typed;
    }
    zooms.clear();
    window.edZoom->setText("99999999999");
    QTest::keyClick(window.edZoom, Qt::Key_Return);
    // A number too large for 32 bits is dropped, not lowered to 1000 %.
    EXPECT_TRUE(zooms.empty());

    window.SetZoomPercent(37);
    EXPECT_EQ(window.edZoom->text(), "37");
}

TEST_F(ZoomTest, MenuStepsResetAndFixedSwitches) {
    QStringList captions;
    for (QAction* item : window.ppmZoom->actions()) captions << item->text();
    EXPECT_EQ(captions, (QStringList{"10 %", "25 %", "50 %", "75 %", "100 %", "150 %", "200 %", "300 %", "400 %"}));
    window.ppmZoom->actions().last()->trigger();
    window.tbResetZoom->click();
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_FLOAT_EQ(zooms[0], 4.0f);
    EXPECT_FLOAT_EQ(zooms[1], 1.0f);

    window.tbZoomInFixed->click();
    window.tbZoomOutFixed->click();
    window.tbZoomInFixed->click();
    // The state adds 1 for zoom in and 2 for zoom out: in gives 1, both give 3, and releasing in
    // leaves 2.
    EXPECT_EQ(fixed, (std::vector<int32_t>{1, 3, 2}));
    window.SetZoomFixedDown(true, false);
    EXPECT_TRUE(window.GetZoomInFixedDown());
    EXPECT_FALSE(window.GetZoomOutFixedDown());
    // Still three entries: setting the switches from code fires no event.
    EXPECT_EQ(fixed.size(), 3u);
}

}  // namespace
