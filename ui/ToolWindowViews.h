#pragma once
// The tool windows as the tool adapters see them: what an adapter sets in a
// window and the window's own events, which the adapter's connect step binds
// once to its forwarding methods. A window fires its events as the user acts;
// setting a button's Down or an item's Checked state never fires one.
#include <cstdint>
#include <string>

#include "platform/EventClosure.h"

class QWidget;

namespace ui {

// The viewer tool bar.
class ToolBarView {
public:
    virtual ~ToolBarView() = default;

    // The tool bar's own window; null while there is none to show.
    virtual QWidget* Window() = 0;
    // Places the tool bar at the top of the monitor area and hands each tool
    // window its tool bar button and pop-up menu item.
    virtual void Initialization() = 0;

    virtual void SetLinkDown(bool down) = 0;
    virtual void SetLinkEnabled(bool enabled) = 0;
    // tbMPR enabled and down with mpr; tbCinemator enabled and tbStackNavigator down without.
    virtual void SetMPRMode(bool mpr) = 0;
    virtual void SetSynchronizeDown(bool down) = 0;
    virtual void SetSynchronizeEnabled(bool enabled) = 0;
    virtual void SetLocalizerEnabled(bool enabled) = 0;
    // The cine button's Enabled; false also releases it.
    virtual void SetCinematorEnabled(bool enabled) = 0;

    platform::EventClosure<> OnSelectPatient;
    platform::EventClosure<bool> OnLink;  // the button's Down state after the click
    platform::EventClosure<bool> OnSynchronize;
    platform::EventClosure<> OnReset;
    platform::EventClosure<> OnSaveToClipboard;
    platform::EventClosure<const std::string&> OnSaveToFile;  // the confirmed file name
    platform::EventClosure<> OnCloseApplication;
    platform::EventClosure<> OnMinimize;
    platform::EventClosure<> OnShowLocalizer;
    platform::EventClosure<int32_t> OnToolMode;  // the move tool
};

// The stack navigator window with its cine panel.
class NavigatorView {
public:
    virtual ~NavigatorView() = default;

    virtual QWidget* Window() = 0;

    virtual void SetFirstEnabled(bool enabled) = 0;
    virtual void SetPreviousPageEnabled(bool enabled) = 0;
    virtual void SetPreviousEnabled(bool enabled) = 0;
    virtual void SetNextEnabled(bool enabled) = 0;
    virtual void SetNextPageEnabled(bool enabled) = 0;
    virtual void SetLastEnabled(bool enabled) = 0;
    // The indicator moves without firing OnGoToImage.
    virtual void SetPosition(int32_t index) = 0;
    virtual int32_t GetPosition() = 0;
    virtual void SetCount(int32_t count) = 0;
    // Presses sbCinemator and opens the cine panel.
    virtual void OpenCinePanel() = 0;

    // The cine panel.
    virtual void SetForward(bool forward) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetSpeed(int32_t intervalMs) = 0;
    // sbCinemator's Enabled; false also releases it.
    virtual void SetCineEnabled(bool enabled) = 0;
    virtual void SetStopped(bool stopped) = 0;

    // Navigation codes: 1 first, 2 previous page, 3 previous, 4 next, 5 next page, 6 last.
    platform::EventClosure<int32_t> OnNavigate;
    platform::EventClosure<int32_t> OnGoToImage;  // the indicator dragged to this position
    platform::EventClosure<> OnResume;
    platform::EventClosure<> OnStop;
    platform::EventClosure<> OnDefaultSpeed;
    platform::EventClosure<bool> OnChangeDirection;  // true from sbForward, false from sbBack
    platform::EventClosure<bool> OnChangeLoop;
    platform::EventClosure<int32_t> OnChangeSpeed;  // interval in ms
};

}  // namespace ui
