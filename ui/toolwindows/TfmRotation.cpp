/*
 * Fills one row of buttons from a table and reports each click through OnRotate with the code in
 * its table entry. The base supplies the caption, the buttons and the placing; the second panel is
 * not used, so its buttons are switched off.
 */
#include "ui/toolwindows/TfmRotation.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

TfmRotation::TfmRotation(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" Rotation");
    sbClose->setToolTip("Close Rotation");
    SetMaximizeEnabled(false);
    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    struct Button {
        // A reference to the member pointer, so the loop below sets the public fields.
        QToolButton*& button;
        QString caption;
        const char* hint;
        int32_t code;
    };
    const Button buttons[] = {
        {tbRotate180, "180", "Rotate on 180*", 1},
        {tbRotateLeft90, QString::fromUtf8("\u21ba"), "Rotate on -90*", 2},
        {tbRotateRight90, QString::fromUtf8("\u21bb"), "Rotate on +90*", 3},
        {tbFlipVertical, QString::fromUtf8("\u2194"), "Flip Horizontal", 5},
        {tbFlipHorizontal, QString::fromUtf8("\u2195"), "Flip Vertical", 4},
        {tbResetRotation, "R", "Reset Rotations", 6},
    };
    for (const Button& b : buttons) {
        b.button = NewToolButton(PanelTop, b.caption, b.hint, false);
        const int32_t code = b.code;
        connect(b.button, &QToolButton::clicked, this, [this, code] { OnRotate(code); });
    }
    MoveToDesignLeft(kDesignLeft);
}

// Covers the two quarter turns only; the half turn, the flips and the reset stay as they are.
void TfmRotation::SetRotate90Enabled(bool enabled) {
    tbRotateLeft90->setEnabled(enabled);
    tbRotateRight90->setEnabled(enabled);
}

}  // namespace ui
