/*
 * Drives timers and deferred calls with a clock moved by hand, so due times are exact and no test
 * sleeps. A ManualClock becomes the current clock when it is constructed and must therefore exist
 * before any Timer or DeferredCalls. Advance runs what falls due, and the pending count shows
 * whether anything was left behind.
 */
#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::DeferredCalls;
using platform::ManualClock;
using platform::Timer;

// Counts ticks and records when they came.
struct Listener {
    ManualClock* clock = nullptr;
    Timer* timer = nullptr;
    std::vector<int64_t> ticks;
    bool oneShot = false;
    void OnTick() {
        ticks.push_back(clock->Now());
        // Switches the timer off from inside its own tick, which the timer has to survive.
        if (oneShot) timer->SetEnabled(false);
    }
};

TEST(Timer, FiresEveryIntervalWhileEnabled) {
    ManualClock clock;
    Timer timer;
    Listener listener{&clock, &timer, {}, false};
    timer.OnTimer.Set<&Listener::OnTick>(&listener);
    timer.SetInterval(50);
    clock.Advance(200);
    EXPECT_TRUE(listener.ticks.empty()) << "a disabled timer fired";

    timer.SetEnabled(true);
    clock.Advance(120);
    // Enabled at 200, so the ticks come at 250 and 300 and the clock stops at 320. The disabled
    // time does not count.
    EXPECT_EQ(listener.ticks, (std::vector<int64_t>{250, 300}));

    // Enabling again, or a new interval, counts from now.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    clock.Advance(30);
    // Enabled again at 320, the timer would fire at 370. The new interval set at 350 drops that
    // tick and makes 390 the next.
    timer.SetInterval(40);
    clock.Advance(45);
    EXPECT_EQ(listener.ticks, (std::vector<int64_t>{250, 300, 390}));

    timer.SetEnabled(false);
    clock.Advance(1000);
    EXPECT_EQ(listener.ticks.size(), 3u);
    // Disabling withdraws the waiting tick from the clock instead of ignoring it later.
    EXPECT_EQ(clock.PendingCount(), 0u);
}

TEST(Timer, AHandlerThatDisablesItsTimerRunsOnce) {
    ManualClock clock;
    Timer timer;
    Listener listener{&clock, &timer, {}, true};
    timer.OnTimer.Set<&Listener::OnTick>(&listener);
    timer.SetInterval(50);
    timer.SetEnabled(true);
    clock.Advance(500);
    EXPECT_EQ(listener.ticks, (std::vector<int64_t>{50}));
}

TEST(Timer, WithoutHandlerOrOwnerNothingHappens) {
    ManualClock clock;
    {
        Timer timer;
        timer.SetInterval(10);
        timer.SetEnabled(true);
        clock.Advance(25);  // no handler set: ticks fire nothing
    }
    EXPECT_EQ(clock.PendingCount(), 0u) << "a destroyed timer left a tick behind";
    clock.Advance(100);
}

TEST(DeferredCalls, RunOnceInTimeOrderAndNeverAfterTheOwnerIsGone) {
    ManualClock clock;
    std::vector<std::string> calls;
    {
        DeferredCalls owner;
        owner.Post(50, [&] { calls.push_back("result"); });
        owner.Post(20, [&] { calls.push_back("refresh"); });
        owner.Post(30, [&] { calls.push_back("close"); });
        // At 40 the calls due at 20 and 30 have run, by due time and not in posting order; the one
        // due at 50 still waits.
        clock.Advance(40);
        EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "close"}));
        EXPECT_EQ(owner.PendingCount(), 1u);
    }
    clock.Advance(100);
    EXPECT_EQ(calls.size(), 2u) << "a deferred call reached a destroyed owner";

    DeferredCalls owner;
    owner.Post(10, [&] { calls.push_back("cancelled"); });
    owner.CancelAll();
    clock.Advance(100);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(TimerClock, ATimerNeedsAnInstalledClockAndAManualClockPutsBackTheOneBefore) {
    // Has to come before `outer`, while no clock is installed.
    EXPECT_THROW(Timer(), std::logic_error);
    EXPECT_THROW(DeferredCalls(), std::logic_error);
    ManualClock outer;
    {
        ManualClock inner;
        EXPECT_EQ(&platform::TimerClock::Current(), &inner);
    }
    EXPECT_EQ(&platform::TimerClock::Current(), &outer);
}

}  // namespace
