/*
 * Shows the window width and level and sends new values as events. Typed numbers arrive through
 * the event filter and FSendEdit, presets through the menu's closures, and both end in
 * OnChangeWindow and OnChangeLevel. SetWindow and SetLevel only write the text and fire nothing,
 * so the owner can answer an event by calling them without starting a loop.
 */
#include "ui/toolwindows/TfmWindowLevel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "platform/Text.h"
#include "ui/shell/TUserInterface.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "ui/toolwindows/TeqPopupMenuPresetWL.h"
#include "widgets/Glyphs.h"

namespace ui {

namespace {

// The tag tells FSendEdit which event the edit belongs to: 1 for the window width, 2 for the
// level.
QLineEdit* NumberEdit(QWidget* parent, int tag) {
    auto* edit = new QLineEdit(parent);
    edit->setProperty("Tag", tag);
    edit->setFixedWidth(52);
    // Digits with one leading minus, so that CT levels such as -600 can be typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*"), edit));
    return edit;
}

}  // namespace

TfmWindowLevel::TfmWindowLevel(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" WindowLevel");
    sbClose->setToolTip("Close WindowLevel");
    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    pnlPreset = new QLabel("Preset", PanelTop);
    pnlPreset->setToolTip("Preset");
    pnlPreset->setCursor(Qt::PointingHandCursor);
    pnlPreset->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A QLabel has no clicked signal, so its mouse presses are caught in eventFilter.
    pnlPreset->installEventFilter(this);
    sbPreset = new QToolButton(PanelTop);
    sbPreset->setToolTip("Preset");
    sbPreset->setArrowType(Qt::DownArrow);
    sbPreset->setAutoRaise(true);
    lbWindow = new QLabel("W", PanelTop);
    edWindow = NumberEdit(PanelTop, 1);
    lbLevel = new QLabel("L", PanelTop);
    edLevel = NumberEdit(PanelTop, 2);
    tbResetWL = new QToolButton(PanelTop);
    tbResetWL->setToolTip("Reset W / L");
    tbResetWL->setIcon(QIcon(widgets::Glyph("MENU_RESET")));
    tbResetWL->setAutoRaise(true);
    for (QWidget* control : {static_cast<QWidget*>(pnlPreset), static_cast<QWidget*>(sbPreset),
                             static_cast<QWidget*>(lbWindow), static_cast<QWidget*>(edWindow),
                             static_cast<QWidget*>(lbLevel), static_cast<QWidget*>(edLevel),
                             static_cast<QWidget*>(tbResetWL)})
        row->addWidget(control);
    edWindow->installEventFilter(this);
    edLevel->installEventFilter(this);

    connect(sbPreset, &QToolButton::clicked, this, [this] { OpenPresetMenu(); });
    connect(tbResetWL, &QToolButton::clicked, this, [this] { OnResetWindowLevel(); });

    SetMaximizeEnabled(false);
    SetToolMode(7);
    FPresetMenu = new TeqPopupMenuPresetWL(this);
    FPresetMenu->OnPresetWindowLevel.Set<&TfmWindowLevel::FOnPresetWindowLevel>(this);
    FPresetMenu->OnPresetIndex.Set<&TfmWindowLevel::FOnPresetIndex>(this);
    FPresetMenu->OnPresetReset.Set<&TfmWindowLevel::FOnPresetReset>(this);
    // A missing or empty table simply gives no modality submenus.
    FPresetMenu->LoadPresets();
    // The design position is relative to the monitor area: with an area starting at 1280 the
    // window goes to 1280 + 770 = 2050. The height on screen is kept.
    move((FullScreenForm ? FullScreenForm->GetLeft() : 0) + kDesignLeft, y());
}

void TfmWindowLevel::SetWindow(int32_t width) { edWindow->setText(QString::number(width)); }

void TfmWindowLevel::SetLevel(int32_t centre) { edLevel->setText(QString::number(centre)); }

// Disabling also closes the window if it is open; enabling it again does not reopen it. The tool
// button may be null, for instance before SetToolButton was called.
void TfmWindowLevel::SetEnabled(bool enabled) {
    if (QAbstractButton* button = GetToolButton()) button->setEnabled(enabled);
    if (!enabled && isVisible()) close();
}

void TfmWindowLevel::SetPresets(const std::string& modality, int32_t presetCount) {
    FPresetMenu->SetPresets(modality, presetCount);
}

// popup expects screen coordinates, and x() and y() are such only while this is a top-level
// window.
void TfmWindowLevel::OpenPresetMenu() { FPresetMenu->popup(QPoint(x(), y() + height())); }

bool TfmWindowLevel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlPreset && event->type() == QEvent::MouseButtonPress) {
        OpenPresetMenu();
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == edWindow || edit == edLevel)) {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Accepts the main and the keypad Enter. The number is sent again when the edit later
            // loses focus, so receivers must cope with the same value twice.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) FSendEdit(edit);
        } else if (event->type() == QEvent::FocusOut && !edit->text().isEmpty()) {
            FSendEdit(edit);
        }
    }
    return TfmToolsBasis::eventFilter(watched, event);
}

void TfmWindowLevel::FSendEdit(QLineEdit* edit) {
    // Empty, "-" alone or beyond 32 bits: nothing is sent and the text stays.
    const std::optional<int32_t> value = platform::parseInt32(edit->text().toStdString());
    if (!value) return;
    // With "-600" typed in the level edit, the tag is 2 and OnChangeLevel(-600) is fired.
    if (edit->property("Tag").toInt() == 1) OnChangeWindow(*value);
    else OnChangeLevel(*value);
}

// A preset goes out as two separate events, window first, so between them the receiver has the new
// width with the old level.
void TfmWindowLevel::FOnPresetWindowLevel(int32_t window, int32_t level) {
    OnChangeWindow(window);
    OnChangeLevel(level);
}

}  // namespace ui
