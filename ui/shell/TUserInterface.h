#pragma once
// The main form: a borderless silver backdrop over the display area with two
// buttons in its top-left corner, one that brings up the series browser and
// one that ends the program. 50 ms after it is made it builds the viewer
// manager, which creates and wires everything else; an orderly close deletes
// the viewer manager again and closes the form, which ends the application.
#include <QFrame>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/Timer.h"
#include "sources/MainFormLink.h"

namespace sources {
class TeqViewerManager;
}

namespace ui {

class TeqMonitorSettings;

class TUserInterface : public QWidget, public sources::MainFormLink {
    Q_OBJECT

public:
    // The form's creation: hint pauses, the exception hook, the display area
    // and the start timer.
    explicit TUserInterface(QWidget* parent = nullptr);
    ~TUserInterface() override;

    void BeginClose() override;
    void ShowForm() override;
    void HideForm() override;

    // Makes the viewer manager when the start timer fires; a test puts its
    // own in before that.
    std::function<sources::TeqViewerManager*(sources::MainFormLink&)> MakeViewerManager;

    // Components, in their order.
    platform::Timer FStartTimer;
    platform::Timer FStopTimer;
    QFrame* PanelSpeedButtons;
    QToolButton* sbPreselectForm;
    QToolButton* sbClose;

    void sbPreselectFormClick();
    // Ends the process at once with exit code 0: no close request, nothing
    // deleted, nothing saved.
    void sbCloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FOnStartTimer();
    void FStopTimerTimer();
    void FOnException(const std::string& what);
};

// The main form, set where the application makes it.
extern TUserInterface* UserInterface;
// The one viewer manager: set by the start timer, cleared when the stop timer
// deletes it.
extern sources::TeqViewerManager* ViewerManager;
// The display area, made and loaded by the main form, freed with it.
extern TeqMonitorSettings* FullScreenForm;

}  // namespace ui
