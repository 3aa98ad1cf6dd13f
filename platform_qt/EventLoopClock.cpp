/*
 * Runs each scheduled call once from a Qt timer. Two maps mirror each other, timer id to call and
 * ticket to timer id, so firing and cancelling must both clear both.
 */
#include "platform_qt/EventLoopClock.h"

#include <QTimerEvent>
#include <algorithm>

namespace platform {

EventLoopClock::EventLoopClock() : previous_(Install(this)) {}

EventLoopClock::~EventLoopClock() {
    // Only while still current: a clock installed later puts back its own
    // predecessor when it goes.
    if (&Current() == this) Install(previous_);
}

TimerClock::Ticket EventLoopClock::Schedule(int delayMs, std::function<void()> call) {
    int id = startTimer(std::max(delayMs, 0), Qt::PreciseTimer);
    // Qt may reuse timer ids; tickets only count up, so an old ticket cannot cancel a newer call.
    Ticket ticket = next_++;
    calls_.emplace(id, Entry{ticket, std::move(call)});
    tickets_.emplace(ticket, id);
    return ticket;
}

void EventLoopClock::Cancel(Ticket ticket) {
    auto found = tickets_.find(ticket);
    if (found == tickets_.end()) return;
    killTimer(found->second);
    calls_.erase(found->second);
    tickets_.erase(found);
}

void EventLoopClock::timerEvent(QTimerEvent* event) {
    auto found = calls_.find(event->timerId());
    if (found == calls_.end()) return;
    // Qt timers repeat until killed.
    killTimer(found->first);
    // The call is moved out and run last, because it may itself schedule or cancel and so change
    // the maps.
    std::function<void()> call = std::move(found->second.call);
    tickets_.erase(found->second.ticket);
    calls_.erase(found);
    call();
}

}  // namespace platform
