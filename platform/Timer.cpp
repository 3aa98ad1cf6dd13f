/*
 * Runs repeating timers and one-shot calls over whichever clock is installed. Timer and
 * DeferredCalls take the current clock once, in their constructors, and hand it closures that come
 * back later; a later Install does not move them to another clock. That clock must outlive them,
 * since their destructors may still cancel on it. In Timer, ticket 0 stands for nothing scheduled.
 */
#include "platform/Timer.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

TimerClock* installed = nullptr;

}  // namespace

TimerClock& TimerClock::Current() {
    if (!installed) throw std::logic_error("no timer clock is installed");
    return *installed;
}

TimerClock* TimerClock::Install(TimerClock* clock) {
    TimerClock* previous = installed;
    installed = clock;
    return previous;
}

ManualClock::ManualClock() : previous_(Install(this)) {}

// Clocks nested in one another must be destroyed in reverse order, or a dead one becomes current
// again.
ManualClock::~ManualClock() { Install(previous_); }

TimerClock::Ticket ManualClock::Schedule(int delayMs, std::function<void()> call) {
    Ticket ticket = next_++;
    pending_.emplace(Key{now_ + std::max(delayMs, 0), ticket}, std::move(call));
    return ticket;
}

void ManualClock::Cancel(Ticket ticket) {
    auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& e) { return e.first.ticket == ticket; });
    if (found != pending_.end()) pending_.erase(found);
}

void ManualClock::Advance(int64_t ms) {
    const int64_t target = now_ + ms;
    while (!pending_.empty() && pending_.begin()->first.due <= target) {
        auto first = pending_.begin();
        now_ = std::max(now_, first->first.due);
        // Taken out of the map before it runs, so the call may schedule, cancel or advance without
        // being run twice.
        std::function<void()> call = std::move(first->second);
        pending_.erase(first);
        call();
    }
    // A call may have moved time past the target: if Advance(60) from 0 runs a call at 50 that
    // itself advances by 100, time stays at 150.
    now_ = std::max(now_, target);
}

Timer::Timer() : clock_(TimerClock::Current()) {}

Timer::~Timer() { Disarm(); }

void Timer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) Arm();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) {
        Arm();
    } else {
        Disarm();
    }
}

void Timer::Arm() {
    Disarm();
    // An interval of 0 never fires, as with the Windows timer component.
    if (interval_ > 0) ticket_ = clock_.Schedule(interval_, [this] { Tick(); });
}

void Timer::Disarm() {
    if (ticket_ != 0) clock_.Cancel(ticket_);
    ticket_ = 0;
}

void Timer::Tick() {
    ticket_ = 0;
    Arm();  // the next tick counts from this one; the handler may disable the timer
    OnTimer();
}

DeferredCalls::DeferredCalls()
    : clock_(TimerClock::Current()), pending_(std::make_shared<std::set<TimerClock::Ticket>>()) {}

DeferredCalls::~DeferredCalls() { CancelAll(); }

void DeferredCalls::Post(int delayMs, std::function<void()> call) {
    // The call holds only a weak link to this object's list: once the owner
    // is gone, nothing of it is touched.
    std::weak_ptr<std::set<TimerClock::Ticket>> list = pending_;
    // The ticket is known only after Schedule returns, so the closure shares a cell that is filled
    // in afterwards.
    auto ticket = std::make_shared<TimerClock::Ticket>(0);
    *ticket = clock_.Schedule(delayMs, [list, ticket, call = std::move(call)] {
        auto pending = list.lock();
        if (!pending || pending->erase(*ticket) == 0) return;
        call();
    });
    pending_->insert(*ticket);
}

void DeferredCalls::CancelAll() {
    std::vector<TimerClock::Ticket> tickets;
    tickets.assign(pending_->begin(), pending_->end());
    pending_->clear();
    for (TimerClock::Ticket ticket : tickets) clock_.Cancel(ticket);
}

}  // namespace platform
