/*
 * Wraps QApplication so that the event loop's clock lives with it and exceptions from event
 * handlers stop at notify. The title and the terminate fake are process-wide variables, usable
 * without an application object. Terminate checks for a fake before it really ends the process.
 */
#include "platform_qt/Application.h"

#include <QProxyStyle>
#include <cstdio>
#include <exception>
#include <iostream>
#include <unistd.h>

#include "platform_qt/EventLoopClock.h"

namespace platform {

namespace {

std::string title;

// Answers the tool-tip wake-up delay; everything else comes from the style
// underneath.
class HintPauseStyle : public QProxyStyle {
public:
    explicit HintPauseStyle(int pauseMs) : pause_(pauseMs) {}
    void SetPause(int ms) { pause_ = ms; }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return pause_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int pause_;
};

}  // namespace

// The base class is built before the clock and destroyed after it, so the clock's timers have an
// application for their whole life.
Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), clock_(std::make_unique<EventLoopClock>()) {}

Application::~Application() = default;

void Application::SetTitle(const std::string& text) { title = text; }

const std::string& Application::Title() { return title; }

void Application::SetHintPause(int ms) {
    // A pause style already in place is only updated; otherwise a new one is set, which
    // QApplication then owns.
    if (auto* style = dynamic_cast<HintPauseStyle*>(QApplication::style())) {
        style->SetPause(ms);
    } else {
        QApplication::setStyle(new HintPauseStyle(ms));
    }
}

Application* Application::Instance() { return dynamic_cast<Application*>(QCoreApplication::instance()); }

bool Application::notify(QObject* receiver, QEvent* event) {
    // Stays empty for an exception that is no std::exception.
    std::string what;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (OnException) {
        OnException(what);
    } else {
        std::cerr << "exception in an event handler: " << what << std::endl;
    }
    return false;
}

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TerminateApplication() { QCoreApplication::exit(0); }

void TerminateProcess(int exitCode) {
    // _exit does not flush the C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

namespace {
FakeTerminate* fakeTerminate = nullptr;
}  // namespace

void Terminate(int exitCode) {
    if (fakeTerminate) {
        fakeTerminate->exitCodes.push_back(exitCode);
        return;
    }
    TerminateProcess(exitCode);
}

// Fakes nest: each remembers the one before it, so they must be destroyed in reverse order.
FakeTerminate::FakeTerminate() : previous_(fakeTerminate) { fakeTerminate = this; }

FakeTerminate::~FakeTerminate() { fakeTerminate = previous_; }

}  // namespace platform
