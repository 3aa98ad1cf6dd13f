#include "platform/qt/UiThreadCalls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace platform {

namespace {

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class CallEvent : public QEvent {
public:
    explicit CallEvent(std::function<void()> call) : QEvent(kCallEvent), call_(std::move(call)) {}
    void Run() { call_(); }

private:
    std::function<void()> call_;
};

// Qt deletes the events still posted to an object when the object is
// destroyed, and with them the calls and what they carry.
class CallReceiver : public QObject {
public:
    bool event(QEvent* event) override {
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
    QCoreApplication::postEvent(receiver_, new CallEvent(std::move(call)));
}

}  // namespace platform
