/*
 * Checks a callable that binds an object to one of its methods, or a plain function to a context
 * pointer, and that does nothing when called unset. The listeners append to a log, which shows who
 * was reached, with what value and in what order.
 */
#include "platform/EventClosure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct Base {
    int padding = 0;  // makes the second base sit at a non-zero offset
    virtual ~Base() = default;
};

struct Listener {
    std::string log;
    void OnSize(uint32_t size) { log += std::to_string(size) + ";"; }
    void OnOther(uint32_t size) { log += "other" + std::to_string(size) + ";"; }
    void OnNothing() { log += "fired;"; }
};

struct Derived : Base, Listener {};

TEST(EventClosure, FiresOnlyWhenSetAndStopsWhenCleared) {
    Listener listener;
    platform::EventClosure<uint32_t> closure;
    EXPECT_FALSE(closure.IsSet());
    closure(1);  // unset: nothing happens

    closure.Set<&Listener::OnSize>(&listener);
    EXPECT_TRUE(closure);
    closure(7);
    closure.Clear();
    closure(8);
    EXPECT_EQ(listener.log, "7;");
}

TEST(EventClosure, ReachesTheMethodThroughABaseAtAnOffset) {
    Derived derived;
    // The pointer is a Derived*, but OnNothing belongs to Listener, so it has to be converted to
    // the Listener part; called with the unadjusted address, the method would write its log to the
    // wrong memory.
    auto closure = platform::EventClosure<>::Of<&Listener::OnNothing>(&derived);
    closure();
    EXPECT_EQ(derived.log, "fired;");
}

TEST(EventClosure, ComparesObjectAndMethod) {
    Listener a, b;
    using Closure = platform::EventClosure<uint32_t>;
    const Closure aSize = Closure::Of<&Listener::OnSize>(&a);
    EXPECT_EQ(aSize, Closure::Of<&Listener::OnSize>(&a));
    // Same method on another object, then another method on the same object: either difference
    // alone makes two closures unequal.
    EXPECT_FALSE(aSize == Closure::Of<&Listener::OnSize>(&b));
    EXPECT_FALSE(aSize == Closure::Of<&Listener::OnOther>(&a));
    EXPECT_EQ(Closure(), Closure());
}

TEST(EventClosure, CallsAPlainFunctionWithItsContext) {
    int total = 0;
    platform::EventClosure<int> closure;
    // The lambda captures nothing, so it can become a plain function pointer; its only state is
    // total, reached through the context.
    closure.SetFunction([](void* context, int value) { *static_cast<int*>(context) += value; }, &total);
    closure(3);
    closure(4);
    EXPECT_EQ(total, 7);
}

// A forwarded event reaches the listener its target has when it fires,
// bound before or after the forwarding, and nothing while the target is unset.
TEST(EventClosure, AForwardedEventReachesTheTargetsListenerOfTheMoment) {
    Listener a, b;
    using Closure = platform::EventClosure<uint32_t>;
    Closure target, part;
    // The link is made once, and from then on the state of target decides where a call to part
    // ends: 1 and 4 nowhere, 2 at a, 3 at b.
    part.Forward(target);
    part(1);
    EXPECT_EQ(a.log, "");
    target.Set<&Listener::OnSize>(&a);
    part(2);
    target.Set<&Listener::OnSize>(&b);
    part(3);
    target.Clear();
    part(4);
    EXPECT_EQ(a.log, "2;");
    EXPECT_EQ(b.log, "3;");
    // Still set although the target was cleared, so IsSet() on a forwarding closure does not tell
    // whether a call will reach a listener.
    EXPECT_TRUE(part.IsSet());
}

}  // namespace
