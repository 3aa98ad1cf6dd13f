/*
 * Turns the navigator's buttons, position indicator and cine controls into events, and redraws
 * them when the setters are called. Step clicks and the hold timer both go out through OnNavigate
 * with a code from 1 to 6; the indicator goes out through OnGoToImage. The setters change the
 * controls without raising those events, so a reported position or speed does not echo. Direction
 * and play state have no fields of their own: which of the cine buttons is hidden holds them, and
 * SetForward and SetStopped read each other's result there. FSetCineOpen carries the cine panel's
 * open state to the controls that mirror it.
 */
#include "ui/toolwindows/TfmNavigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/shell/TUserInterface.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "widgets/Glyphs.h"
#include "widgets/TukIndicator.h"

namespace ui {

namespace {

// Buttons land in the row in the order of the calls, so that order is the order on screen. NoFocus
// leaves the keyboard focus where it was when the user clicks.
QToolButton* Button(QWidget* parent, QBoxLayout* row, const char* hint, const char* glyph, bool toggle = false) {
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setIcon(QIcon(widgets::Glyph(glyph)));
    button->setCheckable(toggle);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 22);
    row->addWidget(button);
    return button;
}

}  // namespace

TfmNavigator::TfmNavigator(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" Navigator");
    // Main panel: the six steps, the cine button, the labels and the indicator below.
    Panel1 = PanelTop;
    auto* main = new QVBoxLayout(Panel1);
    main->setContentsMargins(4, 3, 4, 11);
    main->setSpacing(0);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(1);
    main->addLayout(buttons);
    tbFirst = Button(Panel1, buttons, "First Image", "NAV_FIRST");
    tbFirst->setProperty("Tag", 1);
    tbPreviousPage = Button(Panel1, buttons, "Previous Image Page", "NAV_PREVIOUSPAGE");
    tbPrevious = Button(Panel1, buttons, "Previous Image", "NAV_PREVIOUS");
    tbNext = Button(Panel1, buttons, "Next Image", "NAV_NEXT");
    tbNextPage = Button(Panel1, buttons, "Next Image Page", "NAV_NEXTPAGE");
    tbLast = Button(Panel1, buttons, "Last Image", "NAV_LAST");
    sbCinemator = Button(Panel1, buttons, "Cinemator", "MENU_CINEMNAVIGATOR", true);
    Label1 = new QLabel("0", Panel1);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setMinimumWidth(30);
    Label3 = new QLabel("of 999", Panel1);
    Label3->setMinimumWidth(50);
    buttons->addWidget(Label1);
    buttons->addWidget(Label3);

    // Cine panel.
    Panel2 = PanelBottom;
    auto* cine = new QHBoxLayout(Panel2);
    cine->setContentsMargins(4, 2, 4, 2);
    cine->setSpacing(1);
    sbResumeForward = Button(Panel2, cine, "Play", "CINE_PLAYFORWARD");
    sbResumeBack = Button(Panel2, cine, "Play", "CINE_PLAYBACK");
    sbStop = Button(Panel2, cine, "Stop", "CINE_STOP");
    sbForward = Button(Panel2, cine, "Scan forward", "CINE_FORWARD");
    sbBack = Button(Panel2, cine, "Scan back", "CINE_BACK");
    sbLoop = Button(Panel2, cine, "", "CINE_LOOP", true);
    TrackBarSpeed = new QSlider(Qt::Horizontal, Panel2);
    TrackBarSpeed->setToolTip("Speed");
    // The track bar holds the interval between images in ms, not a rate: 40 is 25 images a second
    // and 1000 is one, so moving right slows the cine. Range and value are set before valueChanged
    // is connected, so building the window reports no speed.
    TrackBarSpeed->setRange(40, 1000);
    TrackBarSpeed->setValue(40);
    TrackBarSpeed->setFocusPolicy(Qt::NoFocus);
    cine->addWidget(TrackBarSpeed, 1);
    Label2 = new QLabel("fs", Panel2);
    Label2->setMinimumWidth(36);
    cine->addWidget(Label2);
    sbDefraultSpeed = Button(Panel2, cine, "", "CINE_DEFAULTSPEED");
    // The starting state is forward and stopped. SetForward and SetStopped work from these hidden
    // marks, so one button of each direction pair must stay hidden from the start.
    sbResumeBack->hide();
    sbStop->hide();
    sbBack->hide();

    // 2. The steps.
    const std::pair<QToolButton*, int32_t> steps[] = {{tbFirst, 1}, {tbPreviousPage, 2}, {tbPrevious, 3},
                                                      {tbNext, 4},  {tbNextPage, 5},     {tbLast, 6}};
    for (const auto& [button, code] : steps)
        connect(button, &QToolButton::clicked, this, [this, code] { OnNavigate(code); });
    // Hold to repeat: the click at the release makes one more step.
    FHoldingTimer.SetInterval(kHoldInterval);
    FHoldingTimer.OnTimer.Set<&TfmNavigator::FOnHoldingTimer>(this);
    // The mouse itself, not the button's pressed and released signals: a
    // release outside the button stops the repeat too.
    tbPrevious->installEventFilter(this);
    tbNext->installEventFilter(this);

    // 3.
    SetToolMode(10);

    // 4. The position indicator below the buttons.
    FIndicator = new widgets::TukIndicator(Panel1);
    FIndicator->SetThickness(5);
    main->addSpacing(4);
    main->addWidget(FIndicator);
    FIndicator->OnChange.Set<&TfmNavigator::FOnIndicatorChange>(this);

    // The cine panel's controls.
    connect(sbResumeForward, &QToolButton::clicked, this, [this] { OnResume(); });
    connect(sbResumeBack, &QToolButton::clicked, this, [this] { OnResume(); });
    connect(sbStop, &QToolButton::clicked, this, [this] { OnStop(); });
    connect(sbForward, &QToolButton::clicked, this, [this] { OnChangeDirection(true); });
    connect(sbBack, &QToolButton::clicked, this, [this] { OnChangeDirection(false); });
    // The button has already turned when clicked arrives, so isChecked is the new loop state.
    // SetLoop uses setChecked, which does not emit clicked, and so is not reported.
    connect(sbLoop, &QToolButton::clicked, this, [this] { OnChangeLoop(sbLoop->isChecked()); });
    connect(sbDefraultSpeed, &QToolButton::clicked, this, [this] { OnDefaultSpeed(); });
    connect(TrackBarSpeed, &QSlider::valueChanged, this, [this](int value) { OnChangeSpeed(value); });
    connect(sbCinemator, &QToolButton::clicked, this, [this] { CineToggleHandler(sbCinemator); });
    // The caption bar's panel buttons open and close the cine panel the same way.
    connect(sbMaximize, &QToolButton::clicked, this, [this] { FSetCineOpen(true); });
    connect(sbMinimize, &QToolButton::clicked, this, [this] { FSetCineOpen(false); });

    // 6. The bottom-right corner of the monitor area.
    if (layout()) layout()->activate();
    if (FullScreenForm)
        move(FullScreenForm->GetLeft() + FullScreenForm->GetWidth() - width() - 7,
             FullScreenForm->GetHeight() - height() - 43);
}

// Stops the repeat first, so no tick calls OnNavigate on a window that is being destroyed.
TfmNavigator::~TfmNavigator() { FHoldingTimer.SetEnabled(false); }

void TfmNavigator::SetFirstEnabled(bool enabled) { tbFirst->setEnabled(enabled); }
void TfmNavigator::SetPreviousPageEnabled(bool enabled) { tbPreviousPage->setEnabled(enabled); }
// Disabling Previous or Next while it is held sends the button a change event, which eventFilter
// sees and uses to end the repeat. Reaching the end of the series therefore stops the stepping as
// soon as the button is disabled.
void TfmNavigator::SetPreviousEnabled(bool enabled) { tbPrevious->setEnabled(enabled); }
void TfmNavigator::SetNextEnabled(bool enabled) { tbNext->setEnabled(enabled); }
void TfmNavigator::SetNextPageEnabled(bool enabled) { tbNextPage->setEnabled(enabled); }
void TfmNavigator::SetLastEnabled(bool enabled) { tbLast->setEnabled(enabled); }

// The index counts from 0 and the label from 1: index 4 shows "5". The sum is made in 64 bits, so
// the largest index does not overflow.
void TfmNavigator::SetPosition(int32_t index) {
    // The engine's own moves are not reported back.
    FIndicator->OnChange.Clear();
    FIndicator->SetPosition(static_cast<float>(index));
    FIndicator->OnChange.Set<&TfmNavigator::FOnIndicatorChange>(this);
    Label1->setText(QString::number(static_cast<int64_t>(index) + 1));
}

// The indicator is the only place the position is kept. It is a float there, which holds whole
// numbers exactly up to 16777216; the cast drops any fraction.
int32_t TfmNavigator::GetPosition() { return static_cast<int32_t>(FIndicator->GetPosition()); }

// The indicator's highest position is the last index, so a count of 20 gives a maximum of 19 and
// the label " of 20". The handler is off meanwhile, so a new range is not reported as a choice of
// the user.
void TfmNavigator::SetCount(int32_t count) {
    FIndicator->OnChange.Clear();
    FIndicator->SetMax(static_cast<float>(count) - 1.0f);
    FIndicator->OnChange.Set<&TfmNavigator::FOnIndicatorChange>(this);
    Label3->setText(" of " + QString::number(count));
}

// Watches the two repeating buttons without consuming their events: the base result is returned,
// so the button still sees the press and release and emits its click. Holding Next for 700 ms
// gives ticks at 300 and 600 ms and a click at the release, three steps in all.
bool TfmNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tbPrevious || watched == tbNext) {
        auto* button = static_cast<QWidget*>(watched);
        // FHoldingCode keeps its last value after a hold, so the timer must be running too. The
        // code comparison keeps events of one button from ending the hold of the other, unless it
        // is a release.
        const bool held = FHoldingTimer.Enabled() && FHoldingCode == (watched == tbPrevious ? 3 : 4);
        if (event->type() == QEvent::MouseButtonPress && button->isEnabled() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            FHoldStart(watched == tbPrevious ? 3 : 4);
        // The release ends the hold whatever became of the button meanwhile,
        // and so does the held button being disabled (no release may come).
        else if (event->type() == QEvent::MouseButtonRelease || (held && !button->isEnabled()))
            FHoldStop();
    }
    return TfmToolsBasis::eventFilter(watched, event);
}

// The code is set before the timer starts, since each tick reads it. A click shorter than the
// interval ends before the first tick and makes just one step.
void TfmNavigator::FHoldStart(int32_t code) {
    FHoldingCode = code;
    FHoldingTimer.SetEnabled(true);
}

void TfmNavigator::FHoldStop() { FHoldingTimer.SetEnabled(false); }

void TfmNavigator::FOnHoldingTimer() { OnNavigate(FHoldingCode); }

// Cine ------------------------------------------------------------------------

void TfmNavigator::OpenCinePanel() { FSetCineOpen(true); }

// While the cine plays, Stop is shown and both play buttons must stay hidden, so only the
// direction buttons change; SetStopped picks the matching play button later. isHidden is asked
// rather than isVisible, because isVisible is also false for every button while the panel is
// closed.
void TfmNavigator::SetForward(bool forward) {
    sbForward->setVisible(forward);
    sbBack->setVisible(!forward);
    if (sbStop->isHidden()) {
        sbResumeForward->setVisible(forward);
        sbResumeBack->setVisible(!forward);
    }
}

void TfmNavigator::SetLoop(bool loop) { sbLoop->setChecked(loop); }

void TfmNavigator::SetSpeed(int32_t intervalMs) {
    {
        // setValue would emit valueChanged and send the speed back through OnChangeSpeed. The
        // track bar limits the value to its range, while the label uses the interval as given.
        const QSignalBlocker quiet(TrackBarSpeed);
        TrackBarSpeed->setValue(intervalMs);
    }
    // An interval below 1 ms has no rate to show.
    Label2->setText(intervalMs >= 1 ? QString::number(1000 / intervalMs) + " fs" : QString(" fs"));
}

// setChecked does not emit clicked, so CineToggleHandler does not run and the panel itself is not
// touched. Enabling again does not bring the check mark back.
void TfmNavigator::SetCineEnabled(bool enabled) {
    sbCinemator->setEnabled(enabled);
    if (!enabled) sbCinemator->setChecked(false);
}

void TfmNavigator::SetStopped(bool stopped) {
    if (stopped) {
        sbStop->hide();
        // The visible direction button tells which play button belongs here; again isHidden, so
        // that it works with the panel closed.
        if (!sbForward->isHidden()) sbResumeForward->show();
        else if (!sbBack->isHidden()) sbResumeBack->show();
    } else {
        sbStop->show();
        sbResumeForward->hide();
        sbResumeBack->hide();
    }
}

// Hands the cine toggle to an outside button, which this window does not own. Only a plain pointer
// is kept, so pass null before the button is destroyed. Passing the same button twice still leaves
// a single handler.
void TfmNavigator::SetCineButton(QAbstractButton* button) {
    if (FCineButton) disconnect(FCineButton, &QAbstractButton::clicked, this, nullptr);
    FCineButton = button;
    if (!button) return;
    // Removes the click handlers of all other receivers too, so one click cannot toggle the panel
    // twice.
    disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    connect(button, &QAbstractButton::clicked, this, [this, button] { CineToggleHandler(button); });
}

void TfmNavigator::SetCineMenuItem(QAction* item) {
    if (FCineItem) disconnect(FCineItem, &QAction::triggered, this, nullptr);
    FCineItem = item;
    if (!item) return;
    disconnect(item, &QAction::triggered, nullptr, nullptr);
    // A check item: its click turns its mark, so the mark after the click
    // is the opposite of the one before.
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { CineToggleHandler(item); });
}

// Expects the sender to have turned already, as it has when clicked or triggered arrives. A sender
// of another type leaves open false and closes the panel.
void TfmNavigator::CineToggleHandler(QObject* sender) {
    bool open = false;
    if (auto* button = qobject_cast<QAbstractButton*>(sender)) open = button->isChecked();
    else if (auto* item = qobject_cast<QAction*>(sender)) open = item->isChecked();
    // Opening also brings up a hidden navigator; closing only folds the cine panel and leaves the
    // window shown.
    if (open) show();
    FSetCineOpen(open);
}

// setChecked emits neither clicked nor triggered, so the handlers connected to those do not run
// again from here.
void TfmNavigator::FSetCineOpen(bool open) {
    if (FCineButton) FCineButton->setChecked(open);
    sbCinemator->setChecked(open);
    if (FCineItem) FCineItem->setChecked(open);
    SetMaximized(open);
}

void TfmNavigator::hideEvent(QHideEvent* event) {
    // A hidden window gets no release: the hold ends with it.
    FHoldStop();
    // A spontaneous hide comes from the window system, such as minimising, and the cine panel is
    // kept for the return. A hide by the program closes the panel, so the window next opens
    // without it.
    if (!event->spontaneous()) {
        SetMaximized(false);
        if (FCineButton) FCineButton->setChecked(false);
        sbCinemator->setChecked(false);
        if (FCineItem) FCineItem->setChecked(false);
    }
    TfmToolsBasis::hideEvent(event);
}

}  // namespace ui
