// Calls posted from other threads run on the user-interface thread, or are
// dropped and freed with their owner.
#include "platform_qt/UiThreadCalls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform_qt/Application.h"
#include "tests/support/QtTestApplication.h"

namespace {

using platform::UiThreadCalls;

TEST(UiThreadCalls, CallsFromOtherThreadsRunOnTheUiThreadInOrder) {
    UiThreadCalls calls;
    // Needs no lock: the posted calls write it on the thread that also reads it.
    std::vector<int> order;
    bool allOnUiThread = true;
    std::thread poster([&] {
        // The calls run after this loop has ended, so `i` is captured by value and the rest by
        // reference.
        for (int i = 0; i < 5; ++i)
            calls.Post([&, i] {
                allOnUiThread = allOnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
                order.push_back(i);
            });
    });
    poster.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the event loop";
    // One pass need not deliver everything. The limit of 100 rounds makes a lost call fail the
    // test instead of hanging it.
    for (int round = 0; round < 100 && order.size() < 5; ++round) platform::ProcessMessages();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnUiThread);
}

TEST(UiThreadCalls, PendingCallsDieWithTheirOwnerAndFreeWhatTheyCarry) {
    auto carried = std::make_shared<int>(7);
    std::weak_ptr<int> watch = carried;
    bool ran = false;
    {
        UiThreadCalls calls;
        // The pointer moves into the thread and from there into the call, leaving the pending call
        // as its only owner. `mutable` is what allows moving it out again.
        std::thread poster([&calls, &ran, body = std::move(carried)]() mutable {
            calls.Post([&ran, body = std::move(body)] { ran = *body == 7; });
        });
        poster.join();
        EXPECT_FALSE(watch.expired()) << "the pending call holds what it carries";
    }
    // Gives a leftover event the chance to run wrongly; `ran` is still alive to show it.
    platform::ProcessMessages();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired()) << "the dropped call freed what it carried";
}

}  // namespace
