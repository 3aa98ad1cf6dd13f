#pragma once
// What the viewer manager needs of the main form: its two event closures, the
// orderly close, and showing or hiding it. The main form implements it; the
// viewer manager never sees the form's class.
#include "platform/EventClosure.h"

namespace sources {

class MainFormLink {
public:
    virtual ~MainFormLink() = default;

    // Disables the form's buttons and starts the stop timer that deletes the
    // viewer manager and closes the form.
    virtual void BeginClose() = 0;
    virtual void ShowForm() = 0;
    virtual void HideForm() = 0;

    platform::EventClosure<> OnShowPreselect;     // the browser button was pressed
    platform::EventClosure<> OnCloseApplication;  // bound, never fired by the form
};

}  // namespace sources
