#pragma once
// The application object and the process-wide services that hang on it:
// the title, the hook for exceptions that reach the event loop, processing
// pending messages, leaving the event loop, and ending the process at once.
// The application object installs the event loop's clock for platform::Timer
// and platform::DeferredCalls while it lives.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventClosure.h"

namespace platform {

class EventLoopClock;

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The title users see on message boxes.
    static void SetTitle(const std::string& title);
    static const std::string& Title();

    // The pause before a hint (tool tip) appears.
    static void SetHintPause(int ms);

    // Fired with the text of an exception that an event handler let escape
    // (empty for one that is no std::exception). Unset, the exception is
    // written to standard error. The event is dropped either way.
    EventClosure<const std::string&> OnException;

    // The running application object, or null.
    static Application* Instance();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<EventLoopClock> clock_;
};

// Handles the pending events of the user-interface thread and returns.
void ProcessMessages();

// Leaves the event loop after the current event, as an orderly end does.
void TerminateApplication();

// Ends the process at once with the exit code: no handler, destructor or
// event runs.
[[noreturn]] void TerminateProcess(int exitCode);

// The program's own way to end at once: TerminateProcess, unless a
// FakeTerminate lives, which records the exit code instead and returns.
void Terminate(int exitCode);

class FakeTerminate {
public:
    FakeTerminate();
    ~FakeTerminate();
    FakeTerminate(const FakeTerminate&) = delete;
    FakeTerminate& operator=(const FakeTerminate&) = delete;

    std::vector<int> exitCodes;

private:
    FakeTerminate* previous_;
};

}  // namespace platform
