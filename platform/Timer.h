#pragma once
// Timers on the user-interface thread (no Qt).
//
// Timer: fires its OnTimer closure every Interval milliseconds while it is
// enabled; enabling it, or changing the interval while enabled, starts the
// count again. A handler that wants to run once disables its timer first.
//
// DeferredCalls: one-shot calls posted from an object to itself ("deliver this
// in 50 ms"). The calls belong to the DeferredCalls member of their owner:
// when the owner is destroyed, calls still pending are dropped, so a deferred
// call never reaches a destroyed owner.
//
// Both take their ticks from the TimerClock current when they are made. The
// application installs the event loop's clock (platform/qt); a test installs a
// ManualClock and moves time on by hand. Making a timer with no clock
// installed is an error (std::logic_error).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/EventClosure.h"

namespace platform {

// The source of one-shot ticks. Calls run on the user-interface thread.
class TimerClock {
public:
    using Ticket = uint64_t;
    virtual ~TimerClock() = default;
    // Calls `call` once, `delayMs` from now; the ticket cancels it.
    virtual Ticket Schedule(int delayMs, std::function<void()> call) = 0;
    // Cancelling a ticket that has fired or was cancelled does nothing.
    virtual void Cancel(Ticket ticket) = 0;

    // The clock installed last; throws std::logic_error when there is none.
    static TimerClock& Current();
    // Makes `clock` (may be null) the current clock and returns the one it
    // replaces, for the caller to put back when `clock` goes.
    static TimerClock* Install(TimerClock* clock);
};

// A clock that only moves when told to, for tests. Installs itself as the
// current clock for its lifetime; timers made meanwhile tick on it and must
// not outlive it.
class ManualClock : public TimerClock {
public:
    ManualClock();
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    Ticket Schedule(int delayMs, std::function<void()> call) override;
    void Cancel(Ticket ticket) override;

    // Moves time on by `ms`, running every call that falls due on the way in
    // time order. A call may schedule further calls, or advance the clock
    // itself (as a slow handler would let time pass).
    void Advance(int64_t ms);
    int64_t Now() const { return now_; }
    size_t PendingCount() const { return pending_.size(); }

private:
    struct Key {
        int64_t due;
        Ticket ticket;  // tickets grow, so equal due times run in order of scheduling
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : ticket < o.ticket; }
    };
    std::map<Key, std::function<void()>> pending_;
    int64_t now_ = 0;
    Ticket next_ = 1;
    TimerClock* previous_;
};

class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    EventClosure<> OnTimer;

private:
    void Arm();
    void Disarm();
    void Tick();

    TimerClock& clock_;
    int interval_ = 1000;
    bool enabled_ = false;
    TimerClock::Ticket ticket_ = 0;
};

class DeferredCalls {
public:
    DeferredCalls();
    ~DeferredCalls();  // drops the calls still pending
    DeferredCalls(const DeferredCalls&) = delete;
    DeferredCalls& operator=(const DeferredCalls&) = delete;

    void Post(int delayMs, std::function<void()> call);
    void CancelAll();
    size_t PendingCount() const { return pending_->size(); }

private:
    TimerClock& clock_;
    // Shared with the scheduled calls, which remove their own ticket.
    std::shared_ptr<std::set<TimerClock::Ticket>> pending_;
};

}  // namespace platform
