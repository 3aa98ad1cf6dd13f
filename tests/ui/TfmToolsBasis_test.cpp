// The tool window base: the toggle by tool bar button and pop-up item, the
// second panel, the tool-mode report on activation, the caption colours and
// the drag by the caption bar.
#include "ui/toolwindows/TfmToolsBasis.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QToolButton>

#include "tests/support/QtTestApplication.h"
#include "widgets/Colors.h"
#include "widgets/TitleDrag.h"

namespace {

using namespace ui;

int CaptionColor(const TfmToolsBasis& window) {
    return widgets::ToWinColor(window.pnlClose->palette().color(QPalette::Window));
}

void Send(QWidget& window, QEvent::Type type) {
    QEvent event(type);
    QApplication::sendEvent(&window, &event);
}

struct ToolWindowTest : ::testing::Test {
    TfmToolsBasis window;
    std::vector<int32_t> modes;
    void OnToolMode(int32_t mode) { modes.push_back(mode); }
    void SetUp() override { window.OnToolMode.Set<&ToolWindowTest::OnToolMode>(this); }
};

TEST_F(ToolWindowTest, StartsBelowTheToolBarWithTheSecondPanelClosed) {
    EXPECT_EQ(window.y(), 107);
    EXPECT_EQ(window.windowTitle(), "ToolsBasis");
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.pnlClose->height(), 19);
    EXPECT_EQ(window.GetToolMode(), -1);
    window.show();
    EXPECT_FALSE(window.PanelBottom->isVisible());
    EXPECT_FALSE(window.sbMinimize->isVisible());
    EXPECT_TRUE(window.sbMaximize->isVisible());
}

TEST_F(ToolWindowTest, SecondPanelOpensAndClosesOnlyWhileMaximizingIsEnabled) {
    window.show();
    window.SetMaximized(true);
    EXPECT_TRUE(window.PanelBottom->isVisible());
    EXPECT_TRUE(window.sbMinimize->isVisible());
    EXPECT_FALSE(window.sbMaximize->isVisible());

    window.SetMaximizeEnabled(false);  // closes the panel first
    EXPECT_FALSE(window.PanelBottom->isVisible());
    EXPECT_FALSE(window.sbMinimize->isVisible());
    EXPECT_FALSE(window.sbMaximize->isVisible());
    window.SetMaximized(true);
    EXPECT_FALSE(window.PanelBottom->isVisible());

    window.SetMaximizeEnabled(true);
    window.sbMaximize->click();
    EXPECT_TRUE(window.PanelBottom->isVisible());
    window.sbMinimize->click();
    EXPECT_FALSE(window.PanelBottom->isVisible());
}

TEST_F(ToolWindowTest, ToolBarButtonAndMenuItemToggleTheWindow) {
    QToolButton button;
    button.setCheckable(true);
    QAction item("Item");
    int oldHandler = 0;
    QObject::connect(&item, &QAction::triggered, [&] { ++oldHandler; });
    window.SetToolButton(&button);
    window.SetMenuItem(&item);

    button.click();  // down after the click: shown, button stays down
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(button.isChecked());
    button.click();  // up: closed, button released
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(button.isChecked());

    item.trigger();  // the item only shows, also when the window is shown
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(button.isChecked());
    item.trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(oldHandler, 0);  // the window's toggle is the item's only handler

    window.ToggleHandler(&window);  // any other sender closes
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(button.isChecked());

    window.sbClose->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ToolWindowTest, ActivationReportsTheToolModeUnlessMutedAndColoursTheCaption) {
    Send(window, QEvent::WindowActivate);  // tool mode -1 is reported too
    window.SetToolMode(7);
    Send(window, QEvent::WindowActivate);
    EXPECT_EQ(CaptionColor(window), widgets::clNavy);
    Send(window, QEvent::WindowDeactivate);
    EXPECT_EQ(CaptionColor(window), widgets::clGray);
    window.SetActivationMuted(true);
    Send(window, QEvent::WindowActivate);
    EXPECT_EQ(CaptionColor(window), widgets::clNavy);
    EXPECT_EQ(modes, (std::vector<int32_t>{-1, 7}));
}

TEST_F(ToolWindowTest, DraggingMovesByTheCursorsMovementAcrossMonitors) {
    window.move(300, 200);
    widgets::TitleDrag* drag = window.GetDrag();
    drag->MouseDown(Qt::LeftButton, QPoint(310, 205));
    EXPECT_EQ(CaptionColor(window), widgets::clNavy);
    drag->MouseMove(QPoint(2300, 215));  // onto a second monitor
    drag->MouseMove(QPoint(2290, 212));
    drag->MouseUp();
    EXPECT_EQ(window.pos(), QPoint(2280, 207));
    EXPECT_EQ(CaptionColor(window), widgets::clNavy);
}

}  // namespace
