/*
 * Runs a timer and a deferred call on the real Qt event loop. Both find their clock through the
 * application object, and messages are processed until two ticks and the call have come or ten
 * seconds have passed.
 */
#include "platform_qt/EventLoopClock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/Timer.h"
#include "platform_qt/Application.h"
#include "tests/support/QtTestApplication.h"

namespace {

using platform::DeferredCalls;
using platform::Timer;

TEST(EventLoopClock, TheApplicationInstallsItAndTimersFireOnTheEventLoop) {
    // No manual clock here: the application object's clock drives the timer.
    ASSERT_NE(dynamic_cast<platform::EventLoopClock*>(&platform::TimerClock::Current()), nullptr);
    Timer timer;
    int ticks = 0;
    // A handler without an object: the pointer given here comes back as the untyped argument.
    timer.OnTimer.SetFunction([](void* count) { ++*static_cast<int*>(count); }, &ticks);
    timer.SetInterval(5);
    timer.SetEnabled(true);
    DeferredCalls deferred;
    bool deferredRan = false;
    deferred.Post(5, [&] { deferredRan = true; });
    QElapsedTimer waited;
    waited.start();
    while ((ticks < 2 || !deferredRan) && waited.elapsed() < 10000) platform::ProcessMessages();
    EXPECT_GE(ticks, 2);
    EXPECT_TRUE(deferredRan);
}

}  // namespace
