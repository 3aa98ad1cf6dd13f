#pragma once
// The event loop's clock: the TimerClock the application installs, so that
// platform::Timer and platform::DeferredCalls tick on the Qt event loop.
#include <QObject>
#include <functional>
#include <unordered_map>

#include "platform/Timer.h"

namespace platform {

// One Qt timer per scheduled call, all on this one object. Made by the
// application object after QApplication and installed for its lifetime.
class EventLoopClock : public QObject, public TimerClock {
public:
    EventLoopClock();
    ~EventLoopClock() override;  // puts back the clock it replaced
    EventLoopClock(const EventLoopClock&) = delete;
    EventLoopClock& operator=(const EventLoopClock&) = delete;

    Ticket Schedule(int delayMs, std::function<void()> call) override;
    void Cancel(Ticket ticket) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Entry {
        Ticket ticket;
        std::function<void()> call;
    };
    std::unordered_map<int, Entry> calls_;  // by Qt timer id
    std::unordered_map<Ticket, int> tickets_;
    Ticket next_ = 1;
    TimerClock* previous_;
};

}  // namespace platform
