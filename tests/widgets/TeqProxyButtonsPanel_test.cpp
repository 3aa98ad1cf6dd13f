// The slot widget: cells arranged for each layout, lit under the mouse, and
// clicks reported with the caption and the cell number.
#include "widgets/TeqProxyButtonsPanel.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "tests/support/QtTestApplication.h"
#include "widgets/Colors.h"

namespace {

using namespace widgets;

struct Click {
    std::string caption;
    int cell = 0;
    int count = 0;
    void On(const std::string& c, int n) {
        caption = c;
        cell = n;
        ++count;
    }
};

class SlotWidget : public ::testing::Test {
protected:
    void SetUp() override {
        form_.resize(200, 200);
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        panel_ = std::make_unique<TeqProxyButtonsPanel>(&form_);
        panel_->OnClick.Set<&Click::On>(&click_);
        panel_->SetCaption("View");
    }
    QWidget form_;
    std::unique_ptr<TeqProxyButtonsPanel> panel_;
    Click click_;
};

TEST_F(SlotWidget, CellsAreArrangedForEveryLayout) {
    // Outer panel 60 x 80, header 20: columns of (60 - 5) / n, rows of (80 - 20 - 5) / n.
    struct Case {
        int layout;
        QRect cells[4];
    };
    const Case cases[] = {
        {0, {{2, 23, 56, 55}, {2, 79, 56, 55}, {2, 135, 56, 55}, {2, 191, 56, 55}}},
        {1, {{2, 23, 27, 55}, {30, 23, 27, 55}, {58, 23, 27, 55}, {86, 23, 27, 55}}},
        {2, {{2, 23, 56, 27}, {2, 51, 56, 27}, {2, 79, 56, 27}, {2, 107, 56, 27}}},
        {3, {{2, 23, 18, 55}, {21, 23, 18, 55}, {40, 23, 18, 55}, {59, 23, 18, 55}}},
        {4, {{2, 23, 27, 27}, {30, 23, 27, 27}, {2, 51, 27, 27}, {30, 51, 27, 27}}},
        {5, {{2, 23, 56, 18}, {2, 42, 56, 18}, {2, 61, 56, 18}, {2, 80, 56, 18}}},
        {6, {{2, 23, 13, 55}, {16, 23, 13, 55}, {30, 23, 13, 55}, {44, 23, 13, 55}}},
        {7, {{2, 23, 27, 27}, {30, 23, 27, 27}, {2, 51, 27, 27}, {30, 51, 27, 27}}},
        {8, {{2, 23, 56, 13}, {2, 37, 56, 13}, {2, 51, 56, 13}, {2, 65, 56, 13}}},
    };
    for (const Case& c : cases) {
        panel_->SetMask(c.layout, "1111");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(panel_->GetCell(i + 1)->geometry(), c.cells[i]) << "layout " << c.layout << " cell " << i + 1;
    }
    // Another layout number leaves the cells where they are.
    panel_->SetMask(9, "1111");
    EXPECT_EQ(panel_->GetCell(4)->geometry(), QRect(2, 65, 56, 13));
}

TEST_F(SlotWidget, TheMaskShowsCellsAndTheMouseLightsAndClicksThem) {
    panel_->SetMask(4, "1110");
    QWidget* outer = panel_->GetPanel();
    EXPECT_TRUE(outer->isVisible());
    EXPECT_EQ(outer->size(), QSize(60, 80));
    EXPECT_TRUE(panel_->GetCell(1)->isVisibleTo(outer));
    EXPECT_TRUE(panel_->GetCell(3)->isVisibleTo(outer));
    EXPECT_FALSE(panel_->GetCell(4)->isVisibleTo(outer));

    // Into cell 2: it lights up and a click reports it.
    QTest::mouseMove(outer, QPoint(40, 30));
    EXPECT_EQ(panel_->GetCellColor(2), widgets::clGray);
    EXPECT_EQ(panel_->GetCellColor(1), widgets::clBlack);
    QTest::mouseClick(outer, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(click_.count, 1);
    EXPECT_EQ(click_.caption, "View");
    EXPECT_EQ(click_.cell, 2);

    // The gap between cells 1 and 2 (x = 29) and the edge pixel of a cell
    // light nothing; a click there fires nothing.
    for (const QPoint p : {QPoint(29, 30), QPoint(30, 30), QPoint(10, 50)}) {
        QTest::mouseMove(outer, p);
        for (int cell = 1; cell <= 4; ++cell)
            EXPECT_EQ(panel_->GetCellColor(cell), widgets::clBlack) << p.x() << "," << p.y() << " cell " << cell;
        QTest::mouseClick(outer, Qt::LeftButton, {}, p);
    }
    EXPECT_EQ(click_.count, 1);

    // The hidden cell 4 never lights.
    QTest::mouseMove(outer, QPoint(40, 60));
    EXPECT_EQ(panel_->GetCellColor(4), widgets::clBlack);

    // "0000" hides the widget although cells were shown.
    panel_->SetMask(4, "0000");
    EXPECT_FALSE(outer->isVisible());
    panel_->SetMask(0, "1000");
    EXPECT_TRUE(outer->isVisible());
}

TEST_F(SlotWidget, TheCaptionIsCentredInTheHeader) {
    QLabel* label = nullptr;
    for (QLabel* l : panel_->GetPanel()->findChildren<QLabel*>())
        if (l->text() == "View") label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pos(), QPoint((56 - label->width()) / 2, (20 - label->height()) / 2));
    EXPECT_FALSE(panel_->GetPanel()->isVisible());  // hidden until a mask is given
}

}  // namespace
