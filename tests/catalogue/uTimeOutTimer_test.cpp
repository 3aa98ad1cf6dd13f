/*
 * Drives the timeout timer with a hand-advanced clock, so minutes of waiting take no real time.
 * Each test enters an empty temporary folder first, because the interval is taken from a settings
 * file in the current folder. The clock is not passed to the timer, yet advancing it is what makes
 * the timer fire.
 */
#include "catalogue/uTimeOutTimer.h"

#include <gtest/gtest.h>

#include "platform/Timer.h"
#include "tests/support/TestSupport.h"

using namespace NUV_dicom;

namespace {

using NUV_dicom::TeqTimeOutTimer;
using platform::ManualClock;
using testsupport::CurrentDirScope;
using testsupport::TempDir;

struct Counter {
    int fired = 0;
    void OnTimeOut() { ++fired; }
};

TEST(TimeOutTimer, FiresOnceWhenTheIntervalPassesUnlessRestartedOrStopped) {
    TempDir dir;
    CurrentDirScope scope(dir.path());  // no settings file: 60000 ms
    ManualClock clock;
    TeqTimeOutTimer timer;
    Counter counter;
    timer.OnTimeOut.Set<&Counter::OnTimeOut>(&counter);
    EXPECT_EQ(timer.Interval(), 60000);

    clock.Advance(120000);
    EXPECT_EQ(counter.fired, 0) << "fired before Restart";

    timer.Restart();
    clock.Advance(59999);
    EXPECT_EQ(counter.fired, 0);
    clock.Advance(1);
    EXPECT_EQ(counter.fired, 1);
    clock.Advance(600000);
    EXPECT_EQ(counter.fired, 1) << "fired again without Restart";

    // Restarted every second, it never fires.
    for (int second = 0; second < 300; ++second) {
        // Each restart begins a new 60000 ms wait, so 300 steps of 1000 ms, 300000 ms in total,
        // never reach the end of one.
        timer.Restart();
        clock.Advance(1000);
    }
    EXPECT_EQ(counter.fired, 1);

    timer.Stop();
    clock.Advance(600000);
    EXPECT_EQ(counter.fired, 1) << "a stopped timer fired";
    EXPECT_EQ(clock.PendingCount(), 0u);
}

TEST(TimeOutTimer, TheIntervalComesFromTheSettingsFileReadOnce) {
    TempDir dir;
    CurrentDirScope scope(dir.path());
    testsupport::writeText(dir / "vivavuvudur.INI", "[VIVAVUVUDUR]\r\nBuffersTimeOutResponce=2500\r\n");
    ManualClock clock;
    TeqTimeOutTimer timer;
    EXPECT_EQ(timer.Interval(), 2500);
    // Had this value been taken up, the timer would fire 10 ms after Restart, well before the 2499
    // ms checked below.
    testsupport::writeText(dir / "vivavuvudur.INI", "[Vivavuvudur]\r\nBuffersTimeOutResponce=10\r\n");
    Counter counter;
    timer.OnTimeOut.Set<&Counter::OnTimeOut>(&counter);
    timer.Restart();
    clock.Advance(2499);
    EXPECT_EQ(counter.fired, 0) << "the file was read again";
    clock.Advance(1);
    EXPECT_EQ(counter.fired, 1);
}

}  // namespace
