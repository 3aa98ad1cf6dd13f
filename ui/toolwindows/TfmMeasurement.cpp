/*
 * Lets the user pick a measurement kind, a drawing colour and a calibration length, and turns each
 * action into an event for the owner. Type buttons and menu items both end in ChooseType, which
 * brings the buttons, the items and the tool mode into step before it reports the kind. The
 * setters carry state the other way and do not fire the window's events themselves. Calibration
 * text is filtered as it is entered and parsed in full when applied.
 */
#include "ui/toolwindows/TfmMeasurement.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <charconv>
#include <cmath>

#include "platform_qt/AnsiText.h"
#include "ui/shell/InsertedTextFilter.h"

namespace ui {

namespace {

// The whole text as a positive finite number with a point for its decimals;
// nothing otherwise ("-5", "inf", "nan" and 0 are no length).
bool ParseLength(const std::string& text, float& length) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, length, std::chars_format::fixed);
    // The stop test demands that the whole text was used: "12.5" gives 12.5, while "12.5 " and
    // "1e3" are refused because parsing stops before their end. A number too large for a float
    // comes back as an error.
    return error == std::errc() && stop == end && std::isfinite(length) && length > 0;
}

}  // namespace

TfmMeasurement::TfmMeasurement(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" Measurement");
    sbClose->setToolTip("Close Measurement");
    SetToolMode(kLine);

    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    tbLine = NewToolButton(PanelTop, "/", "Line", true);
    tbAngle = NewToolButton(PanelTop, "<", "Angle", true);
    tbPixelsValue = NewToolButton(PanelTop, "+", "PixelsValue", true);
    tbEllipse = NewToolButton(PanelTop, "O", "Ellipse", true);
    tbLine->setChecked(true);
    sbMonohrom = NewToolButton(PanelTop, "M", "", true);
    sbColor = NewToolButton(PanelTop, "C", "", true);
    // The group is exclusive, as Qt groups are by default, so checking one of the two buttons
    // releases the other. SetMonochrome relies on this and checks just one.
    auto* drawing = new QButtonGroup(this);
    drawing->addButton(sbMonohrom);
    drawing->addButton(sbColor);
    sbColor->setChecked(true);
    tbDelete = NewToolButton(PanelTop, "D", "Delete", false);
    tbClearActive = NewToolButton(PanelTop, "CA", "Clear Active (Ctrl + Delete)", false);
    tbClearAll = NewToolButton(PanelTop, "X", "Clear All (Shift + Delete)", false);
    sbCalibration = NewToolButton(PanelTop, "Cal", "Calibration", true);

    auto* calibration = new QGridLayout(PanelBottom);
    calibration->setContentsMargins(4, 2, 4, 2);
    Label1 = new QLabel("Length of line", PanelBottom);
    edCalibr = new QLineEdit(PanelBottom);
    edCalibr->installEventFilter(this);
    // Covers text that does not arrive as single key presses, which eventFilter cannot judge. The
    // rule is the same in both places, so a change to one belongs in the other too.
    FLengthFilter = new InsertedTextFilter(edCalibr, [](QChar c, const QString& text) {
        return (c >= u'0' && c <= u'9') || (c == u'.' && !text.contains(u'.'));
    });
    cbCalibr = new QComboBox(PanelBottom);
    cbCalibr->setEditable(true);
    cbCalibr->addItems({"cm", "mm", "pix"});
    btApply = new QPushButton("Apply", PanelBottom);
    btApply->setEnabled(false);
    calibration->addWidget(Label1, 0, 0, 1, 3);
    calibration->addWidget(edCalibr, 1, 0);
    calibration->addWidget(cbCalibr, 1, 1);
    calibration->addWidget(btApply, 1, 2);

    const std::pair<QToolButton*, int32_t> kinds[] = {{tbLine, 3}, {tbAngle, 4}, {tbPixelsValue, 5}, {tbEllipse, 6}};
    // The type is captured by value because the array is gone once the constructor returns, while
    // the connections live on.
    for (const auto& [button, type] : kinds)
        connect(button, &QToolButton::clicked, this, [this, type = type] { ChooseType(type); });
    connect(sbMonohrom, &QToolButton::clicked, this, [this] { OnChangeMonochrome(true); });
    connect(sbColor, &QToolButton::clicked, this, [this] { OnChangeMonochrome(false); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { OnDelete(); });
    connect(tbClearActive, &QToolButton::clicked, this, [this] { OnClearActive(); });
    connect(tbClearAll, &QToolButton::clicked, this, [this] { OnClearAll(); });
    connect(sbCalibration, &QToolButton::clicked, this, [this](bool down) { SetMaximized(down); });
    // The caption bar's panel buttons move the calibration button with the panel.
    connect(sbMaximize, &QToolButton::clicked, this, [this] { sbCalibration->setChecked(true); });
    // setChecked emits no clicked, so the calibration button follows the panel without calling
    // SetMaximized again.
    connect(sbMinimize, &QToolButton::clicked, this, [this] { sbCalibration->setChecked(false); });
    // Any text enables Apply, even a lone point; whether it is a usable length is decided in
    // btApplyClick.
    connect(edCalibr, &QLineEdit::textChanged, this, [this](const QString& text) { btApply->setEnabled(!text.isEmpty()); });
    connect(edCalibr, &QLineEdit::returnPressed, this, [this] { btApplyClick(); });
    connect(btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });
    MoveToDesignLeft(0);
}

QToolButton* TfmMeasurement::FTypeButton(int32_t type) const {
    switch (type) {
        case 3: return tbLine;
        case 4: return tbAngle;
        case 5: return tbPixelsValue;
        case 6: return tbEllipse;
        default: return nullptr;
    }
}

void TfmMeasurement::SetTypeDown(int32_t type) {
    // Sets every kind's button and item, not just the chosen one. Clicking a button that is
    // already down makes Qt release it, and this puts it down again. A type outside 3..6 matches
    // none and leaves them all up. As setChecked emits neither clicked nor triggered, ChooseType
    // is not entered again.
    for (int32_t kind = kLine; kind <= kEllipse; ++kind) {
        const bool down = kind == type;
        FTypeButton(kind)->setChecked(down);
        if (QAction* item = FItems[kind - kLine]) item->setChecked(down);
    }
}

void TfmMeasurement::ChooseType(int32_t type) {
    if (!FTypeButton(type)) return;
    SetTypeDown(type);
    // The mode is set before the window is shown, so that an activation caused by show() already
    // finds the new kind.
    SetToolMode(type);
    if (!isVisible()) show();
    OnChangeMeasurementType(type);
}

void TfmMeasurement::FSetMenuItem(int32_t type, QAction* item) {
    // The type must be 3..6, as it is turned into an index 0..3 without a check; the four setters
    // below pass only these. The action is not owned, so it has to be replaced, by null if need
    // be, before it is destroyed.
    QAction*& stored = FItems[type - kLine];
    if (stored) disconnect(stored, &QAction::triggered, this, nullptr);
    stored = item;
    if (!item) return;
    item->setCheckable(true);
    // Drops every receiver of the item's triggered signal, not only this window's. Setting the
    // same item twice therefore still gives one call of ChooseType per click, but connections made
    // elsewhere before this call are lost.
    disconnect(item, &QAction::triggered, nullptr, nullptr);
    connect(item, &QAction::triggered, this, [this, type] { ChooseType(type); });
}

void TfmMeasurement::SetLineMenuItem(QAction* item) {
    FSetMenuItem(3, item);
    if (item) item->setChecked(true);
}
void TfmMeasurement::SetAngleMenuItem(QAction* item) { FSetMenuItem(4, item); }
void TfmMeasurement::SetPixelsValueMenuItem(QAction* item) { FSetMenuItem(5, item); }
void TfmMeasurement::SetEllipseMenuItem(QAction* item) { FSetMenuItem(6, item); }

void TfmMeasurement::SetPixelsValueEnabled(bool enabled) { tbPixelsValue->setEnabled(enabled); }

void TfmMeasurement::SetCalibrationEnabled(bool enabled) {
    // Without an active line to calibrate by, the input fields go and the label tells the user
    // what to do instead. The text and units stay in the hidden fields and are there again when
    // they return.
    edCalibr->setVisible(enabled);
    cbCalibr->setVisible(enabled);
    btApply->setVisible(enabled);
    Label1->setText(enabled ? "Length of line" : "Make (activate) a line with a known distance");
}

void TfmMeasurement::SetMonochrome(bool monochrome) { (monochrome ? sbMonohrom : sbColor)->setChecked(true); }

void TfmMeasurement::SetCalibrationLength(float length) {
    char text[32];
    // The float is widened first, so its binary rounding can show: 12.5 gives "12.5", but 0.1
    // gives "0.100000001490116". The buffer has room for 15 digits with sign, point and exponent.
    // to_chars writes no terminating zero, hence the explicit length below.
    const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<double>(length),
                                            std::chars_format::general, 15);
    const QString shown = error == std::errc() ? QString::fromLatin1(text, end - text) : QString();
    // The filter gets the text before the edit does, because setText signals the change at once.
    FLengthFilter->Accept(shown);
    edCalibr->setText(shown);
}

void TfmMeasurement::SetCalibrationUnits(const std::string& units) { cbCalibr->setEditText(platform::FromAnsi(units)); }

void TfmMeasurement::SetDeleteEnabled(bool enabled) { tbDelete->setEnabled(enabled); }
void TfmMeasurement::SetClearActiveEnabled(bool enabled) { tbClearActive->setEnabled(enabled); }
void TfmMeasurement::SetClearAllEnabled(bool enabled) { tbClearAll->setEnabled(enabled); }

void TfmMeasurement::btApplyClick() {
    float length = 0;
    if (!ParseLength(edCalibr->text().toStdString(), length)) return;
    // The units are whatever the editable box holds, which need not be one of its three items.
    OnApplyCalibration(length, platform::ToAnsi(cbCalibr->currentText()));
}

bool TfmMeasurement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCalibr && event->type() == QEvent::KeyPress) {
        // Digits, one point and Backspace; other characters are dropped.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Backspace, Enter and Ctrl combinations such as paste carry a control character or no
        // text, so they pass this test and go on to the base class. Returning true swallows the
        // key before the edit sees it: with "1.5" in the field, a second point is dropped.
        if (typed.size() == 1 && typed[0].isPrint()) {
            const char16_t c = typed[0].unicode();
            const bool digit = c >= u'0' && c <= u'9';
            const bool point = c == u'.' && !edCalibr->text().contains(u'.');
            if (!digit && !point) return true;
        }
    }
    return TfmToolsBasis::eventFilter(watched, event);
}

}  // namespace ui
