/*
 * Turns zoom input into two events. The typed percentage and the menu steps go through
 * ApplyPercent to OnChangeZoom as a factor, and the two fixed-zoom switches go to
 * OnChangeZoomFixed as one bit mask. The Set... methods change only the controls and fire neither
 * event.
 */
#include "ui/toolwindows/TfmZoom.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>

namespace ui {

TfmZoom::TfmZoom(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" Zoom");
    sbClose->setToolTip("Close Zoom");
    SetMaximizeEnabled(false);
    SetToolMode(8);
    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    edZoom = new QLineEdit("100", PanelTop);
    edZoom->setFixedWidth(40);
    // Digits only.
    edZoom->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edZoom));
    row->addWidget(edZoom);
    row->addWidget(new QLabel("%", PanelTop));
    sbZoom = NewToolButton(PanelTop, "%", "Float Navigator", false);
    tbZoomInFixed = NewToolButton(PanelTop, "+", "Fixed Zoom", true);
    tbZoomOutFixed = NewToolButton(PanelTop, "-", "Fixed Zoom", true);
    tbResetZoom = NewToolButton(PanelTop, "1:1", "Reset Zoom", false);

    ppmZoom = new QMenu(this);
    for (int32_t percent : {10, 25, 50, 75, 100, 150, 200, 300, 400}) {
        QAction* item = ppmZoom->addAction(QString::number(percent) + " %");
        // The percentage is captured by value, so each item keeps its own step after the loop has
        // ended.
        connect(item, &QAction::triggered, this, [this, percent] { ApplyPercent(percent); });
    }
    connect(sbZoom, &QToolButton::clicked, this, [this] { ppmZoom->popup(mapToGlobal(QPoint(0, height()))); });
    connect(edZoom, &QLineEdit::returnPressed, this, [this] { FOnZoomEnter(); });
    connect(tbResetZoom, &QToolButton::clicked, this, [this] { OnChangeZoom(1.0f); });
    connect(tbZoomInFixed, &QToolButton::clicked, this, [this] { FOnFixedClick(); });
    connect(tbZoomOutFixed, &QToolButton::clicked, this, [this] { FOnFixedClick(); });
    MoveToDesignLeft(kDesignLeft);
}

void TfmZoom::ApplyPercent(int32_t percent) {
    // 250 becomes 2.5, while 5 is raised to 0.1 and 2000 is cut to 10.0.
    OnChangeZoom(std::clamp(static_cast<float>(percent) * 0.01f, 0.1f, 10.0f));
}

void TfmZoom::FOnZoomEnter() {
    const QString text = edZoom->text().trimmed();
    bool ok = true;
    // An empty edit counts as 0, which ApplyPercent raises to the smallest zoom, 10 %. Digits
    // beyond the int range clear ok and nothing is sent.
    const int32_t percent = text.isEmpty() ? 0 : text.toInt(&ok);
    // A number no integer holds is not a zoom.
    if (ok) ApplyPercent(percent);
}

void TfmZoom::FOnFixedClick() {
    // Bit 1 is zoom in and bit 2 zoom out, so the value is 0 with both switches up and 3 with both
    // down. The whole state is sent whichever was clicked.
    OnChangeZoomFixed((tbZoomInFixed->isChecked() ? 1 : 0) | (tbZoomOutFixed->isChecked() ? 2 : 0));
}

void TfmZoom::SetZoomPercent(int32_t percent) { edZoom->setText(QString::number(percent)); }

void TfmZoom::SetZoomFixedDown(bool in, bool out) {
    tbZoomInFixed->setChecked(in);
    tbZoomOutFixed->setChecked(out);
}

bool TfmZoom::GetZoomInFixedDown() { return tbZoomInFixed->isChecked(); }
bool TfmZoom::GetZoomOutFixedDown() { return tbZoomOutFixed->isChecked(); }

}  // namespace ui
