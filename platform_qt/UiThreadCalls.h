#pragma once
// Calls posted from any thread to run on the user-interface thread, in the
// order they were posted. The calls belong to the UiThreadCalls member of
// their owner, which is made and destroyed on the user-interface thread: when
// the owner goes, the calls still pending are dropped without running, and
// what they carry (captured bodies, buffers) is freed with them. A call
// posted after that, or while no application object exists, is dropped
// the same way.
//
//   platform::UiThreadCalls calls_;                  // member of the owner
//   calls_.Post([this, body = std::move(body)]() mutable { Deliver(body); });
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace platform {

class UiThreadCalls {
public:
    UiThreadCalls();
    ~UiThreadCalls();
    UiThreadCalls(const UiThreadCalls&) = delete;
    UiThreadCalls& operator=(const UiThreadCalls&) = delete;

    // Thread-safe.
    void Post(std::function<void()> call);

private:
    std::mutex mutex_;
    QObject* receiver_ = nullptr;  // lives on the user-interface thread
};

}  // namespace platform
