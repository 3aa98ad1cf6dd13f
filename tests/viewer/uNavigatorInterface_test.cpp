/*
 * Sends window and canvas events through a shown package and checks the image index they lead to,
 * the cine state and the calls logged on the way back. The user interface and canvas are connected
 * first, then the package is set and the slot made active, which lets events reach the navigator.
 * Cine ticks come from a fake clock that the tests advance by hand, so no real time passes.
 */
#include "viewer/slots/uNavigatorInterface.h"

#include <gtest/gtest.h>

#include "tests/viewer/ToolFakes.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uShowDicomPackage.h"

using namespace tooltest;
using packagetest::Series;

namespace {

// One shown package with a package of `count` images on a usual canvas.
class Navigation : public ToolTest {
protected:
    // The shown package is declared after the canvas and the package it points to, so it is
    // destroyed before them.
    FakeCanvasManager canvas{&log, SlotFrame::kUsual};
    std::unique_ptr<TyxDicomPackageUsual> package;
    TyxShowDicomPackage shown{1};

    void SetUp() override {
        shown.SetUserInterfaceManager(&ui);
        shown.SetCanvasManager(&canvas);
    }
    std::unique_ptr<TyxDicomPackageUsual> Make(int32_t count, int32_t cineInterval = -1) {
        Series series("OT");
        // The interval is put on each image of the series. With the default of -1 the cine runs at
        // 40 ms, which the clock steps in the tests count on.
        for (int32_t i = 0; i < count; ++i) series.Add().CineInterval = cineInterval;
        auto made = std::make_unique<TyxDicomPackageUsual>(&screen, nullptr, &maker);
        packagetest::Load(*made, series);
        return made;
    }
    void Show(int32_t count, int32_t cineInterval = -1) {
        auto made = Make(count, cineInterval);
        // The new package is handed over before it replaces the old one in the member, so a
        // repeated Show does not delete a package that is still being shown.
        shown.SetDicomPackage(made.get());
        package = std::move(made);
        shown.SetActive(true);
    }
    int32_t Current() { return package->GetNavigator()->GetCurrentIndex(); }
    TyxCinematorInterface& Cine() { return shown.GetCinematorInterface(); }
};

}  // namespace

TEST_F(Navigation, WindowCommandsMoveTheState) {
    Show(10);
    ui.Navigator.OnLast();
    EXPECT_EQ(Current(), 9);
    ui.Navigator.OnStep(-3);
    EXPECT_EQ(Current(), 6);
    ui.Navigator.OnFirst();
    EXPECT_EQ(Current(), 0);
    ui.Navigator.OnGoToImage(4);
    EXPECT_EQ(Current(), 4);
    canvas.OnStep(2);
    EXPECT_EQ(Current(), 6);

    log.clear();
    shown.GetNavigatorInterface().UpdateInterface(false);
    // Image 6 of 10 has images and pages on both sides, so the six buttons are enabled. With true
    // as the argument, as below, the position and the canvas are updated without the buttons.
    EXPECT_EQ(log, (Log{"Navigator.SetPosition(6)", "Canvas.SetCurrentCanvas(0)", "Navigator.SetFirstEnabled(true)",
                        "Navigator.SetLastEnabled(true)", "Navigator.SetNextEnabled(true)",
                        "Navigator.SetPreviousEnabled(true)", "Navigator.SetNextPageEnabled(true)",
                        "Navigator.SetPreviousPageEnabled(true)"}));
    log.clear();
    shown.GetNavigatorInterface().UpdateInterface(true);
    EXPECT_EQ(log, (Log{"Navigator.SetPosition(6)", "Canvas.SetCurrentCanvas(0)"}));
}

TEST_F(Navigation, ACellPressGoesToThatImageOfThePage) {
    Show(10);
    package->GetNavigator()->SetMatrix(2, 2);
    ui.Navigator.OnGoToImage(5);  // page 4..7
    // The cell counts from the start of the page: 4 + 3 = 7.
    canvas.OnCanvasPress(3);
    EXPECT_EQ(Current(), 7);
    shown.SetActive(false);
    canvas.OnCanvasPress(0);
    canvas.OnStep(1);
    EXPECT_EQ(Current(), 7) << "navigator drags reach only the active slot";
}

TEST_F(Navigation, CineLoopsStopsAndTakesItsSpeed) {
    struct Case {
        bool forward, loop;
        int32_t start, ticks, end;
        bool running;
        const char* what;
    };
    const Case cases[] = {
        {true, true, 3, 2, 1, true, "forward from the last image wraps to the first and goes on"},
        {false, true, 0, 1, 3, true, "backward from the first wraps to the last"},
        {true, false, 2, 2, 3, false, "forward without loop stops at the last"},
        {false, false, 1, 2, 0, false, "backward without loop stops at the first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(4);
        Counter stopped;
        // The counter lives for one pass while the cine lives on, so the handler is set anew each
        // time.
        Cine().OnCineStopped.Set<&Counter::On>(&stopped);
        ui.Cinemator.OnChangeDirection(!c.forward);  // the window reports the direction it shows
        ui.Cinemator.OnChangeLoop(c.loop);
        package->GetNavigator()->GoToImage(c.start);
        ui.Cinemator.OnResume();
        log.clear();
        // One tick takes 40 ms. In the first case two ticks lead from image 3 to 0 and on to 1; in
        // the third, the first tick reaches image 3 and the second stops the cine.
        clock.Advance(40 * c.ticks);
        EXPECT_EQ(Current(), c.end);
        EXPECT_EQ(Cine().IsRunning(), c.running);
        if (!c.running) {
            EXPECT_EQ(stopped.count, 1);
            EXPECT_NE(std::find(log.begin(), log.end(), "Cine.SetStopped(true)"), log.end());
            clock.Advance(400);
            EXPECT_EQ(Current(), c.end) << "a stopped cine does not tick";
        }
        // The looping cases are still running here; they are stopped while the counter their
        // handler points to is still alive.
        Cine().Stop();
    }
}

TEST_F(Navigation, SpeedsBelowTenGiveForty) {
    Show(4, 100);
    EXPECT_EQ(Cine().GetInterval(), 100) << "the series' own interval";
    for (auto [asked, kept] : std::vector<std::pair<int32_t, int32_t>>{{5, 40}, {0, 40}, {-3, 40}, {10, 10}, {250, 250}}) {
        log.clear();
        ui.Cinemator.OnChangeSpeed(asked);
        EXPECT_EQ(Cine().GetInterval(), kept) << asked;
        // The window is told the speed that was kept, not the one asked for, so after 5 it shows
        // 40.
        EXPECT_EQ(log, Log{"Cine.SetSpeed(" + std::to_string(kept) + ")"});
    }
    ui.Cinemator.OnDefaultSpeed();
    EXPECT_EQ(Cine().GetInterval(), 100);
    ui.Cinemator.OnChangeSpeed(10);
    ui.Cinemator.OnResume();
    clock.Advance(30);
    EXPECT_EQ(Current(), 3) << "three ticks of 10 ms";
}

TEST_F(Navigation, SuspendTwiceNeedsResumeTwice) {
    Show(100);
    Counter started;
    Cine().OnCineStarted.Set<&Counter::On>(&started);
    ui.Cinemator.OnResume();
    EXPECT_EQ(started.count, 1);
    Cine().Suspend();
    Cine().Suspend();
    clock.Advance(200);
    EXPECT_EQ(Current(), 0);
    Cine().Resume();
    clock.Advance(200);
    // Suspensions are counted: one Resume takes back one of the two. The cine counts as running
    // all the while, and the started event comes again just with the Resume that lets it tick.
    EXPECT_EQ(Current(), 0) << "still suspended";
    EXPECT_TRUE(Cine().IsRunning());
    Cine().Resume();
    EXPECT_EQ(started.count, 2);
    clock.Advance(80);
    // 80 ms give two ticks; the 400 ms spent suspended are not made up for.
    EXPECT_EQ(Current(), 2);
}

TEST_F(Navigation, PicksAreIgnoredAndStepsAddedDuringACine) {
    Show(100);
    ui.Cinemator.OnResume();
    clock.Advance(40);
    ASSERT_EQ(Current(), 1);
    ui.Navigator.OnGoToImage(50);
    canvas.OnCanvasPress(0);
    EXPECT_EQ(Current(), 1);
    ui.Navigator.OnStep(1);
    // The step is added to the cine's own position, 1 + 1 = 2, whereas the pick of image 50 and
    // the cell press were dropped.
    EXPECT_EQ(Current(), 2);
    EXPECT_TRUE(Cine().IsRunning()) << "a step does not stop the cine";
    ui.Navigator.OnNextPage();
    EXPECT_FALSE(Cine().IsRunning()) << "a page stops it first";
    // The page holds one image here, so the next page is the next image.
    EXPECT_EQ(Current(), 3);
}

TEST_F(Navigation, APageChangeWhilePlayingSuspendsAroundTheRelayout) {
    Show(20);
    Counter started;
    Cine().OnCineStarted.Set<&Counter::On>(&started);
    ui.Cinemator.OnResume();
    package->GetNavigator()->SetMatrix(2, 2);
    // From image 0, four ticks of 40 ms lead to image 4, the first of the second 2 x 2 page. The
    // second started event shows that the suspension was taken back, and the next tick comes 40 ms
    // later as usual.
    clock.Advance(40 * 4);  // the fourth tick leaves the first page
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(started.count, 2) << "resumed after the relayout";
    EXPECT_NE(std::find(log.begin(), log.end(), "Canvas.SetMatrix(2,2,4)"), log.end());
    clock.Advance(40);
    EXPECT_EQ(Current(), 5);
}

TEST_F(Navigation, ACineRunsOnWhileItsPackageIsReplacedAndDeleted) {
    Show(10);
    ui.Cinemator.OnResume();
    clock.Advance(80);
    // Make is used instead of Show so that both packages exist during the switch; the old one is
    // deleted after the slot has let go of it.
    auto replacement = Make(5);
    shown.SetDicomPackage(replacement.get());
    package.reset();
    clock.Advance(400);
    EXPECT_FALSE(Cine().IsRunning());
    // From here on the events have no expectations: the test is that they run through, first with
    // the replacement and then without a package, without reaching a deleted one.
    ui.Navigator.OnStep(1);
    canvas.OnCanvasPress(0);
    canvas.OnWindowLevel(5, 5);
    canvas.OnMove(1, 1);
    canvas.OnZoom(0.1f);
    canvas.OnMagnifierDown(1, 1);
    shown.SetDicomPackage(nullptr);
    replacement.reset();
    clock.Advance(400);
    ui.Cinemator.OnResume();
    clock.Advance(400);
    canvas.OnMove(1, 1);
    canvas.OnStep(1);
}

TEST_F(Navigation, WithoutAPackageOnlyTheCineSwitchAndInfoRemain) {
    // Drops what the setup logged, so the comparison sees the calls of the activation alone.
    log.clear();
    shown.SetActive(true);
    EXPECT_EQ(log, Log{"Cine.SetEnabled(false)"});
    EXPECT_TRUE(ui.Info.OnShowInfo.IsSet());
    // Without a package the navigation, cine and reset events stay unconnected, while the info
    // switch does not need one.
    EXPECT_FALSE(ui.Navigator.OnStep.IsSet());
    EXPECT_FALSE(ui.Cinemator.OnResume.IsSet());
    EXPECT_FALSE(ui.General.OnReset.IsSet());
}
