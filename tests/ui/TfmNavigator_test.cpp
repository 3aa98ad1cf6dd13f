// The navigator window: steps and hold-to-repeat on a manual clock, the
// indicator and labels, the cine panel's buttons and the cine toggles of the
// tool bar button, sbCinemator and the pop-up item.
#include "ui/toolwindows/TfmNavigator.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "platform/Timer.h"
#include "tests/support/QtTestApplication.h"
#include "widgets/TukIndicator.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// The clock is built before the window and destroyed after it, so the window's repeat timer can
// run on test time; nothing here waits for real time.
struct NavigatorTest : ::testing::Test {
    platform::ManualClock clock;
    TfmNavigator window;
    QToolButton stackButton, cineButton;
    QAction cineItem{"Cinema"};
    Log log;

    // Steps, jumps and speed changes share one log, so a check also catches an event of the wrong
    // kind.
    void Fired(const std::string& what) { log.push_back(what); }
    void OnNavigate(int32_t code) { Fired("step " + std::to_string(code)); }
    void OnGoToImage(int32_t position) { Fired("go " + std::to_string(position)); }
    void OnChangeSpeed(int32_t interval) { Fired("speed " + std::to_string(interval)); }

    void SetUp() override {
        window.OnNavigate.Set<&NavigatorTest::OnNavigate>(this);
        window.OnGoToImage.Set<&NavigatorTest::OnGoToImage>(this);
        window.OnChangeSpeed.Set<&NavigatorTest::OnChangeSpeed>(this);
        // A QToolButton is not checkable by default, and isChecked() would then stay false
        // whatever the window did.
        stackButton.setCheckable(true);
        cineButton.setCheckable(true);
        window.SetToolButton(&stackButton);
        window.SetCineButton(&cineButton);
        window.SetCineMenuItem(&cineItem);
        window.show();
    }
};

TEST_F(NavigatorTest, HoldingNextRepeatsEvery300MsAndTheClickAddsOne) {
    // Clicked in this order, the buttons give the step codes 1 to 6.
    for (QToolButton* button : {window.tbFirst, window.tbPreviousPage, window.tbPrevious, window.tbNext,
                                window.tbNextPage, window.tbLast})
        button->click();
    EXPECT_EQ(log, (Log{"step 1", "step 2", "step 3", "step 4", "step 5", "step 6"}));

    log.clear();
    QTest::mousePress(window.tbNext, Qt::LeftButton);
    // In 1000 ms the repeats fall at 300, 600 and 900. The release inside the button adds the
    // click's own step, which makes four.
    clock.Advance(1000);
    QTest::mouseRelease(window.tbNext, Qt::LeftButton);
    // A further second after the release must add nothing, or the timer would still be running.
    clock.Advance(1000);
    EXPECT_EQ(log, (Log{"step 4", "step 4", "step 4", "step 4"}));

    // Released outside the button: the repeat stops and no click step follows.
    log.clear();
    QTest::mousePress(window.tbPrevious, Qt::LeftButton);
    // Time for one repeat, at 300 ms. Since the release below falls outside the button, Qt sends
    // no click and the log keeps this one step.
    clock.Advance(350);
    QTest::mouseRelease(window.tbPrevious, Qt::LeftButton, {}, QPoint(-20, -20));
    clock.Advance(1000);
    EXPECT_EQ(log, (Log{"step 3"}));
}

TEST_F(NavigatorTest, AHoldEndsWithTheReleaseTheHiddenWindowOrTheDisabledButton) {
    // What ends the hold of Next after one repeat; nothing repeats after it.
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"released on the disabled button",
         [&] {
             // The button is disabled while held, so its release brings no click. The repeat has
             // to end by the disabling and not wait for that click.
             window.SetNextEnabled(false);
             QTest::mouseRelease(window.tbNext, Qt::LeftButton);
         }},
        {"button disabled, released elsewhere", [&] { window.SetNextEnabled(false); }},
        {"window hidden", [&] { window.hide(); }},
    };
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        // The cases before may have hidden the window or disabled the button, so both are restored
        // before the next press.
        window.show();
        window.SetNextEnabled(true);
        log.clear();
        QTest::mousePress(window.tbNext, Qt::LeftButton);
        clock.Advance(350);
        end();
        // Long enough for ten more repeats if the hold had not ended.
        clock.Advance(3000);
        EXPECT_EQ(log, (Log{"step 4"}));
        // Lets the button up for the next case. It follows the check so that a step it might cause
        // is not counted; the log is cleared before the next press.
        QTest::mouseRelease(window.tbNext, Qt::LeftButton);
    }
}

TEST_F(NavigatorTest, TheEnginesPositionAndCountAreShownWithoutBeingSentBack) {
    window.SetCount(10);
    // Positions count from 0 and the label from 1: position 9 of 10 reads "10".
    window.SetPosition(9);
    EXPECT_EQ(window.Label1->text(), "10");
    EXPECT_EQ(window.Label3->text(), " of 10");
    EXPECT_EQ(window.GetPosition(), 9);
    // Had the setters fired, the engine would get its own position back as a request to go there.
    EXPECT_TRUE(log.empty());
    // The user's drag is.
    window.FIndicator->FThumbMouseDown();
    // The drag goes nowhere, yet it must report exactly one jump, and not one for each mouse
    // event.
    window.FIndicator->FThumbMouseMove(0, 0);
    window.FIndicator->FThumbMouseUp();
    ASSERT_EQ(log.size(), 1u);
    // rfind() with start 0 tests for the prefix; the position itself is left open.
    EXPECT_EQ(log[0].rfind("go ", 0), 0u);
}

TEST_F(NavigatorTest, DirectionAndStopShowTheMatchingButtons) {
    // The buttons sit on the panel that this opens; while it is closed isVisible() would be false
    // for each of them.
    window.SetMaximized(true);
    // Visible: forward, back, resume forward, resume back, stop.
    struct Case {
        const char* call;
        bool forward;
        bool stopped;
        const char* shown;
    };
    // Each digit is one button in the order above. While playing, the direction's button and stop
    // are shown; when stopped, the direction's resume button takes the place of stop.
    const Case cases[] = {
        {"playing forward", true, false, "10001"},
        {"playing back", false, false, "01001"},
        {"stopped back", false, true, "01010"},
        {"stopped forward", true, true, "10100"},
    };
    for (const Case& c : cases) {
        // Both values are set for each case because the window keeps them from the one before.
        window.SetStopped(c.stopped);
        window.SetForward(c.forward);
        std::string shown;
        for (QToolButton* b : {window.sbForward, window.sbBack, window.sbResumeForward, window.sbResumeBack, window.sbStop})
            shown += b->isVisible() ? "1" : "0";
        EXPECT_EQ(shown, c.shown) << c.call;
    }
}

TEST_F(NavigatorTest, SpeedIsShownAsFramesPerSecondWithoutFiringTheTrackBar) {
    // The speed is the interval between images in milliseconds, so 100 gives 1000 / 100 = 10 a
    // second.
    window.SetSpeed(100);
    EXPECT_EQ(window.Label2->text(), "10 fs");
    EXPECT_EQ(window.TrackBarSpeed->value(), 100);
    // An interval of 0 has no rate: the number is left out and nothing is divided by it.
    window.SetSpeed(0);
    EXPECT_EQ(window.Label2->text(), " fs");
    EXPECT_TRUE(log.empty());
    // A change at the track bar itself does fire, and it sends the interval and not the rate.
    window.TrackBarSpeed->setValue(250);
    EXPECT_EQ(log, (Log{"speed 250"}));
}

TEST_F(NavigatorTest, TheCineItemOpensAndClosesThePanelAndClosingReleasesTheButtons) {
    window.hide();
    // From the hidden state one trigger has to show the window, open its panel and press the three
    // buttons, including the one outside for the window itself.
    cineItem.trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.PanelBottom->isVisible());
    EXPECT_TRUE(cineButton.isChecked());
    EXPECT_TRUE(window.sbCinemator->isChecked());
    EXPECT_TRUE(stackButton.isChecked());
    // The second trigger closes just the panel; the window stays for stepping through the images.
    cineItem.trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.PanelBottom->isVisible());
    EXPECT_FALSE(cineButton.isChecked());

    // The tool bar's cine button opens it again; disabling the cine leaves the panel open.
    cineButton.click();
    EXPECT_TRUE(window.PanelBottom->isVisible());
    // Disabling also releases sbCinemator, although the panel it stands for stays open.
    window.SetCineEnabled(false);
    EXPECT_FALSE(window.sbCinemator->isEnabled());
    EXPECT_FALSE(window.sbCinemator->isChecked());
    EXPECT_TRUE(window.PanelBottom->isVisible());

    // Closing the window must release the buttons and the item outside it, or they would show a
    // window that is gone.
    window.sbClose->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(cineButton.isChecked());
    EXPECT_FALSE(cineItem.isChecked());
    EXPECT_FALSE(stackButton.isChecked());
}

}  // namespace
