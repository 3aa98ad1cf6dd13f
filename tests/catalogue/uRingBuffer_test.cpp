#include "catalogue/uRingBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

using namespace NUV_dicom;

namespace {

using NUV_dicom::TeqRingBuffer;

int values[8];
void* p(int i) { return &values[i]; }

std::vector<void*> items(const TeqRingBuffer& ring) {
    std::vector<void*> held;
    for (int32_t i = 0; i < ring.GetCount(); ++i) held.push_back(ring.GetItem(i));
    return held;
}

TEST(RingBuffer, KeepsItemsInOrderAcrossTheWrap) {
    TeqRingBuffer ring(3);
    EXPECT_EQ(ring.GetCount(), 0);
    EXPECT_EQ(ring.GetItem(0), nullptr);
    ring.Pop();  // nothing to drop
    EXPECT_EQ(ring.GetCount(), 0);

    ASSERT_TRUE(ring.Push(p(1)));
    ASSERT_TRUE(ring.Push(p(2)));
    ASSERT_TRUE(ring.Push(p(3)));
    EXPECT_FALSE(ring.Push(p(4))) << "a full ring took an item over the oldest";
    EXPECT_EQ(items(ring), (std::vector<void*>{p(1), p(2), p(3)}));

    ring.Pop();
    EXPECT_EQ(items(ring), (std::vector<void*>{p(2), p(3)}));
    ASSERT_TRUE(ring.Push(p(4)));  // the write index wraps
    EXPECT_EQ(items(ring), (std::vector<void*>{p(2), p(3), p(4)}));
    EXPECT_FALSE(ring.Push(p(5)));
    EXPECT_EQ(ring.GetItem(3), nullptr);
    EXPECT_EQ(ring.GetItem(-1), nullptr);
    EXPECT_EQ(ring.GetItem(1000), nullptr);

    for (int i = 0; i < 3; ++i) ring.Pop();
    EXPECT_EQ(ring.GetCount(), 0);
    EXPECT_EQ(ring.GetItem(0), nullptr);
    // Empty again: the next push starts a new run wherever the write index is.
    ASSERT_TRUE(ring.Push(p(6)));
    EXPECT_EQ(items(ring), (std::vector<void*>{p(6)}));
}

TEST(RingBuffer, CountsOnlyNonNullItems) {
    TeqRingBuffer ring(4);
    ASSERT_TRUE(ring.Push(p(1)));
    ASSERT_TRUE(ring.Push(nullptr));
    ASSERT_TRUE(ring.Push(p(3)));
    EXPECT_EQ(ring.GetCount(), 2);
    EXPECT_EQ(ring.GetItem(1), nullptr);
    EXPECT_EQ(ring.GetItem(2), p(3));

    TeqRingBuffer none(0);
    EXPECT_FALSE(none.Push(p(1)));
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetItem(0), nullptr);
    none.Pop();
}

TEST(RingBuffer, AProducerAndAConsumerThreadPassEveryItemOnceInOrder) {
    constexpr uintptr_t kItems = 200000;
    // A broken ring could lose an item and leave both threads waiting: they
    // give up at a deadline far beyond any normal run, and the test fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
    TeqRingBuffer ring(64);
    std::thread producer([&] {
        for (uintptr_t i = 1; i <= kItems && !late();) {
            if (ring.Push(reinterpret_cast<void*>(i))) {
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<uintptr_t> received;
    received.reserve(kItems);
    while (received.size() < kItems && !late()) {
        // Only this thread pops, so the oldest item stays put between the two calls.
        if (void* item = ring.GetItem(0)) {
            received.push_back(reinterpret_cast<uintptr_t>(item));
            ring.Pop();
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    ASSERT_EQ(received.size(), kItems) << "items were lost";
    EXPECT_EQ(ring.GetCount(), 0);
    bool inOrder = true;
    for (uintptr_t i = 0; i < kItems && inOrder; ++i) inOrder = received[i] == i + 1;
    EXPECT_TRUE(inOrder) << "items lost, repeated or out of order";
}

}  // namespace
