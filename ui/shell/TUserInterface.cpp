#include "ui/shell/TUserInterface.h"

#include <QCloseEvent>
#include <iostream>

#include "platform_qt/Application.h"
#include "platform_qt/MessageService.h"
#include "sources/TeqViewerManager.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "widgets/Glyphs.h"
#include "widgets/TyxPaletteManager.h"

namespace ui {

TUserInterface* UserInterface = nullptr;
sources::TeqViewerManager* ViewerManager = nullptr;
TeqMonitorSettings* FullScreenForm = nullptr;

namespace {

const QColor kSilver(192, 192, 192);

QToolButton* SpeedButton(QWidget* parent, int left, const QIcon& glyph) {
    auto* button = new QToolButton(parent);
    button->setGeometry(left, 2, 39, 35);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(glyph);
    button->setIconSize(QSize(24, 24));
    return button;
}

}  // namespace

TUserInterface::TUserInterface(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      MakeViewerManager([](sources::MainFormLink& form) { return new sources::TeqViewerManager(form); }) {
    setWindowTitle("9");
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kSilver);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setFont(QFont("MS Sans Serif"));
    // Seam: key preview; the user-interface manager's key handler sees the
    // keys of this form first once it exists.

    FStartTimer.SetInterval(50);
    FStartTimer.SetEnabled(false);
    FStopTimer.SetInterval(50);
    FStopTimer.SetEnabled(false);
    FStopTimer.OnTimer.Set<&TUserInterface::FStopTimerTimer>(this);

    PanelSpeedButtons = new QFrame(this);
    PanelSpeedButtons->setGeometry(0, 0, 82, 39);
    PanelSpeedButtons->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelSpeedButtons->setAutoFillBackground(true);
    sbPreselectForm = SpeedButton(PanelSpeedButtons, 2, QIcon(widgets::Glyph("GLYPH_MAIN_PRESELECT")));
    sbPreselectForm->setToolTip("Series browser");
    sbClose = SpeedButton(PanelSpeedButtons, 41, QIcon(widgets::Glyph("GLYPH_MAIN_CLOSE")));
    sbClose->setToolTip("Close");
    connect(sbPreselectForm, &QToolButton::clicked, this, [this] { sbPreselectFormClick(); });
    connect(sbClose, &QToolButton::clicked, this, [this] { sbCloseClick(); });

    // 1. Hints show after 10 ms; Qt hides a hint after 10 s, the pause wanted.
    platform::Application::SetHintPause(10);
    // 2. An exception that reaches the event loop is dropped without a
    //    message to the user; it goes to standard error.
    if (platform::Application* app = platform::Application::Instance())
        app->OnException.Set<&TUserInterface::FOnException>(this);
    // 3. The display area, and the screen depth the pixel buffers render for.
    FullScreenForm = new TeqMonitorSettings;
    FullScreenForm->Load();
    widgets::ApplyScreenDepth();
    // 4.
    setGeometry(FullScreenForm->GetLeft(), FullScreenForm->GetTop(), FullScreenForm->GetWidth(),
                FullScreenForm->GetHeight());
    // 5.
    OnShowPreselect.Clear();
    OnCloseApplication.Clear();
    // 6.
    FStartTimer.OnTimer.Set<&TUserInterface::FOnStartTimer>(this);
    FStartTimer.SetEnabled(true);
}

TUserInterface::~TUserInterface() {
    if (platform::Application* app = platform::Application::Instance()) {
        if (app->OnException == platform::EventClosure<const std::string&>::Of<&TUserInterface::FOnException>(this))
            app->OnException.Clear();
    }
    delete FullScreenForm;
    FullScreenForm = nullptr;
}

void TUserInterface::FOnException(const std::string& what) {
    std::cerr << "pylaxon: exception in an event handler: " << (what.empty() ? "(unknown)" : what) << std::endl;
}

void TUserInterface::FOnStartTimer() {
    FStartTimer.SetEnabled(false);  // runs once, however long the start-up takes
    ViewerManager = MakeViewerManager(*this);
    std::string error = ViewerManager->Initialization();
    if (!error.empty()) {
        platform::ShowMessage(error);
        BeginClose();
    }
}

void TUserInterface::BeginClose() {
    sbPreselectForm->setEnabled(false);
    sbClose->setEnabled(false);
    FStopTimer.SetEnabled(true);
}

void TUserInterface::FStopTimerTimer() {
    FStopTimer.SetEnabled(false);  // runs once
    if (ViewerManager) {
        delete ViewerManager;
        // Cleared, so that a later close request cannot delete it again.
        ViewerManager = nullptr;
    }
    close();
}

void TUserInterface::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing the main form ends the application, whatever other windows are open.
    platform::TerminateApplication();
}

void TUserInterface::ShowForm() { show(); }

void TUserInterface::HideForm() { hide(); }

void TUserInterface::sbPreselectFormClick() { OnShowPreselect(); }

void TUserInterface::sbCloseClick() { platform::TerminateProcess(0); }

}  // namespace ui
