/*
 * Edits one MPR algorithm record: the form factor, the rule, the depth and the first slice.
 * SetAlgorithm gives the frame a record and shows it; what the user changes then stays in the
 * controls until Apply writes it back. Apply, Back and Default each set the record's Changed flag
 * before firing OnApply, so the receiver can tell from it whether there is something new. Without
 * a record these three do nothing.
 */
#include "ui/toolwindows/TfrmMPRAlgorithmInitializationFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "viewer/mpr/uMPRProcessing.h"

namespace ui {

namespace {

// A whole number within the up-downs' range, or nothing.
std::optional<int32_t> SliceNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Both limits are themselves allowed. An empty text or one with other characters fails in
    // toInt and gives nothing too.
    if (!ok || value < TfrmMPRAlgorithmInitializationFrame::kMinimum ||
        value > TfrmMPRAlgorithmInitializationFrame::kMaximum)
        return std::nullopt;
    return value;
}

// Creates two radio buttons, returns them through the reference parameters and starts with the
// first one checked. The returned panel owns them.
QWidget* RadioPanel(QWidget* parent, QRadioButton*& first, const char* firstCaption, QRadioButton*& second,
                    const char* secondCaption) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(0);
    first = new QRadioButton(firstCaption, panel);
    second = new QRadioButton(secondCaption, panel);
    layout->addWidget(first);
    layout->addWidget(second);
    // Each panel is a group of its own.
    auto* group = new QButtonGroup(panel);
    group->addButton(first);
    group->addButton(second);
    first->setChecked(true);
    return panel;
}

QToolButton* ActionButton(QWidget* parent, const char* caption, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The associated edit is only referred to, not owned, and has to live as long as this control. The
// position starts at the minimum without touching the edit's text.
TUpDown::TUpDown(QLineEdit* associate, int32_t minimum, int32_t maximum, QWidget* parent)
    : QWidget(parent), FAssociate(associate), FMinimum(minimum), FMaximum(maximum), FPosition(minimum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {Up, Down}) {
        arrow->setFixedSize(15, 10);
        arrow->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(arrow);
    }
    connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Stores the position within the range but does not write it to the edit; Step and FShowAlgorithm
// do that themselves.
void TUpDown::SetPosition(int32_t position) { FPosition = std::clamp(position, FMinimum, FMaximum); }

void TUpDown::Step(int32_t delta) {
    bool ok = false;
    const int typed = FAssociate->text().trimmed().toInt(&ok);
    // A number typed by hand takes precedence over the stored position, which is used only when
    // the text is no number. Clamping before adding keeps the sum from overflowing. In a range of
    // 1 to 100, a typed 250 and Down give 99; with "abc" and a position of 7, Up gives 8.
    SetPosition((ok ? std::clamp(typed, FMinimum, FMaximum) : FPosition) + delta);
    FAssociate->setText(QString::number(FPosition));
}

TfrmMPRAlgorithmInitializationFrame::TfrmMPRAlgorithmInitializationFrame(QWidget* owner) : QWidget(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    PanelNameLabel = new QWidget(this);
    auto* name = new QHBoxLayout(PanelNameLabel);
    name->setContentsMargins(2, 0, 4, 0);
    MPRAlgorithmEnabled = new QCheckBox(PanelNameLabel);
    MPRAlgorithmEnabled->setChecked(true);
    lbTitle = new QLabel("Default", PanelNameLabel);
    lbTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->addWidget(MPRAlgorithmEnabled);
    name->addWidget(lbTitle, 1);
    layout->addWidget(PanelNameLabel);

    MPRFormfactorPanel = RadioPanel(this, UniformButton, "Uniform", TriangleButton, "Faded");
    MPRRulePanel = RadioPanel(this, AverageButton, "MPR Average", MaximalButton, "MIP");
    layout->addWidget(MPRFormfactorPanel);
    layout->addWidget(MPRRulePanel);

    Panel1 = new QWidget(this);
    auto* numbers = new QGridLayout(Panel1);
    numbers->setContentsMargins(4, 1, 4, 1);
    numbers->setSpacing(2);
    DepthEdit = new QLineEdit("1", Panel1);
    StepEdit = new QLineEdit("1", Panel1);
    UpDown1 = new TUpDown(DepthEdit, kMinimum, kMaximum, Panel1);
    UpDown2 = new TUpDown(StepEdit, kMinimum, kMaximum, Panel1);
    numbers->addWidget(new QLabel("Depth:", Panel1), 0, 0);
    numbers->addWidget(DepthEdit, 0, 1);
    numbers->addWidget(UpDown1, 0, 2);
    numbers->addWidget(new QLabel("From slice:", Panel1), 1, 0);
    numbers->addWidget(StepEdit, 1, 1);
    numbers->addWidget(UpDown2, 1, 2);
    layout->addWidget(Panel1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 0, 2, 2);
    ApplySpeedButton = ActionButton(this, "Apply", "Apply changes");
    BackSpeedButton = ActionButton(this, "Back", "Restore previous");
    SetDefaultSpeedButton = ActionButton(this, "Default", "Restore Defaults");
    buttons->addWidget(ApplySpeedButton);
    buttons->addWidget(BackSpeedButton);
    buttons->addWidget(SetDefaultSpeedButton);
    layout->addLayout(buttons);

    connect(ApplySpeedButton, &QToolButton::clicked, this, [this] { ApplySpeedButtonClick(); });
    connect(BackSpeedButton, &QToolButton::clicked, this, [this] { BackSpeedButtonClick(); });
    connect(SetDefaultSpeedButton, &QToolButton::clicked, this, [this] { SetDefaultSpeedButtonClick(); });
    // Connected after the box was checked above, so the first state does not call the handler. The
    // controls start enabled, which already agrees with it.
    connect(MPRAlgorithmEnabled, &QCheckBox::toggled, this, [this](bool on) { FOnEnabledClick(on); });
    for (QWidget* control : std::initializer_list<QWidget*>{UniformButton, TriangleButton, AverageButton,
                                                            MaximalButton, DepthEdit, StepEdit})
        control->installEventFilter(this);
    // Entering the frame puts the focus on the depth.
    setFocusProxy(DepthEdit);
}

// The record is not copied: the buttons write straight into it, so it must outlive its use here or
// be replaced by another call. Null detaches the frame, and the controls then keep showing the
// last values.
void TfrmMPRAlgorithmInitializationFrame::SetAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record) {
    FAlgorithm = record;
    FShowAlgorithm();
}

void TfrmMPRAlgorithmInitializationFrame::SetTitle(const QString& title) { lbTitle->setText(title); }

void TfrmMPRAlgorithmInitializationFrame::FShowAlgorithm() {
    if (!FAlgorithm) return;
    (FAlgorithm->Uniform == 1 ? UniformButton : TriangleButton)->setChecked(true);
    (FAlgorithm->Average == 1 ? AverageButton : MaximalButton)->setChecked(true);
    DepthEdit->setText(QString::number(FAlgorithm->Depth));
    StepEdit->setText(QString::number(FAlgorithm->FromSlice));
    // The up-downs are set along with the texts, so that they continue from the record's numbers
    // even if the edit is later left without a valid one.
    UpDown1->SetPosition(FAlgorithm->Depth);
    UpDown2->SetPosition(FAlgorithm->FromSlice);
}

void TfrmMPRAlgorithmInitializationFrame::ApplySpeedButtonClick() {
    if (!FAlgorithm) return;
    // Both numbers are checked before anything is written: a half-applied
    // record would reach the planes at their next rebuild.
    const auto depth = SliceNumber(DepthEdit->text());
    const auto first = SliceNumber(StepEdit->text());
    // One bad number rejects the whole change, and the typed text stays for correction. OnApply is
    // not fired in that case.
    if (!depth || !first) return;
    // Each pair of radio buttons is stored as one flag: 1 for the first button, 0 for the second,
    // "Faded" or "MIP".
    FAlgorithm->Uniform = UniformButton->isChecked() ? 1 : 0;
    FAlgorithm->Average = AverageButton->isChecked() ? 1 : 0;
    FAlgorithm->Depth = *depth;
    FAlgorithm->FromSlice = *first;
    // Set before OnApply so that the receiver already sees the flag.
    FAlgorithm->Changed = 1;
    OnApply();
}

// Discards what was typed since the record was last written, by showing the record again. OnApply
// is still fired, but with Changed at 0.
void TfrmMPRAlgorithmInitializationFrame::BackSpeedButtonClick() {
    if (!FAlgorithm) return;
    FShowAlgorithm();
    FAlgorithm->Changed = 0;
    OnApply();
}

void TfrmMPRAlgorithmInitializationFrame::SetDefaultSpeedButtonClick() {
    if (!FAlgorithm) return;
    *FAlgorithm = viewer::TojMPRSingleAlgorithmContainer{};
    FShowAlgorithm();
    // The assignment above replaced the whole record, this flag included, so it can only be set
    // afterwards.
    FAlgorithm->Changed = 1;
    OnApply();
}

// Only enables or greys the controls; the record is not written and no event is fired. The check
// box itself is not in the list, so the frame can be switched on again.
void TfrmMPRAlgorithmInitializationFrame::FOnEnabledClick(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             UniformButton, TriangleButton, AverageButton, MaximalButton, ApplySpeedButton, BackSpeedButton,
             SetDefaultSpeedButton, DepthEdit, StepEdit, UpDown1, UpDown2})
        control->setEnabled(enabled);
}

// Serves the radio buttons and the two edits: Enter works like Apply and Escape like Back. Both
// keys are consumed here, even when Apply rejects a number, and other keys go on to the control.
bool TfrmMPRAlgorithmInitializationFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ApplySpeedButtonClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            BackSpeedButtonClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
