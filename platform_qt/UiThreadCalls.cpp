#include "platform_qt/UiThreadCalls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <atomic>
#include <cstdint>

namespace platform {

namespace {

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Every post bumps this counter with a release after its event is made, and
// the receiver acquires it before it reads any event, so that even the event's
// own fields (its type, read before the event is known to be ours) are handed
// over in a way that a thread checker sees.
std::atomic<uint64_t> postedEvents{0};

// The posting thread publishes the call with a release store, and the
// user-interface thread acquires it before running or freeing it, so that
// what the call carries is handed over in a way that a thread checker sees
// (the event queue's own locking is out of its sight).
class CallEvent : public QEvent {
public:
    explicit CallEvent(std::function<void()> call) : QEvent(kCallEvent), call_(std::move(call)) {}
    ~CallEvent() override { published_.load(std::memory_order_acquire); }
    void Publish() { published_.store(true, std::memory_order_release); }
    void Run() {
        published_.load(std::memory_order_acquire);
        call_();
    }

private:
    std::function<void()> call_;
    std::atomic<bool> published_{false};
};

// Qt deletes the events still posted to an object when the object is
// destroyed, and with them the calls and what they carry.
class CallReceiver : public QObject {
public:
    bool event(QEvent* event) override {
        postedEvents.load(std::memory_order_acquire);
        if (event->type() != kCallEvent) return QObject::event(event);
        static_cast<CallEvent*>(event)->Run();
        return true;
    }
};

}  // namespace

UiThreadCalls::UiThreadCalls() {
    if (QCoreApplication::instance()) receiver_ = new CallReceiver;
}

UiThreadCalls::~UiThreadCalls() {
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(mutex_);
        receiver = receiver_;
        receiver_ = nullptr;
    }
    delete receiver;
}

void UiThreadCalls::Post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (!receiver_ || !QCoreApplication::instance()) return;  // dropped, `call` freed here
    auto* event = new CallEvent(std::move(call));
    event->Publish();
    postedEvents.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(receiver_, event);
}

}  // namespace platform
