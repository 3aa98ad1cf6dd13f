/*
 * Shows the magnification factor, a choice of three sizes and an optimisation switch, and reports
 * what the user changes in them. Values come in through the setters, which only update the
 * display, and go out through the OnChange events, which follow clicks. Both arrows go through
 * FStep, which holds the limits, stores the new factor and then reports it.
 */
#include "ui/toolwindows/TfmMagnifier.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int32_t kLeast = 1;
constexpr int32_t kMost = 3;

QToolButton* Arrow(QWidget* parent, Qt::ArrowType direction) {
    auto* arrow = new QToolButton(parent);
    arrow->setArrowType(direction);
    arrow->setFixedSize(17, 12);
    arrow->setFocusPolicy(Qt::NoFocus);
    return arrow;
}

}  // namespace

TfmMagnifier::TfmMagnifier(QWidget* owner) : TfmToolsBasis(owner) {
    SetCaption(" Magnifier");
    sbClose->setToolTip("Close Magnifier");
    SetToolMode(2);

    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel("x", PanelTop));
    lbMagnifier = new QLabel(PanelTop);
    lbMagnifier->setMinimumWidth(20);
    row->addWidget(lbMagnifier);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    dbMagnifierUp = Arrow(PanelTop, Qt::UpArrow);
    dbMagnifierDown = Arrow(PanelTop, Qt::DownArrow);
    spin->addWidget(dbMagnifierUp);
    spin->addWidget(dbMagnifierDown);
    row->addLayout(spin);
    row->addStretch(1);

    auto* second = new QVBoxLayout(PanelBottom);
    second->setContentsMargins(4, 2, 4, 2);
    chbOptimization = new QCheckBox("Optimization", PanelBottom);
    chbOptimization->setChecked(true);
    rgSize = new QGroupBox(" Size ", PanelBottom);
    auto* items = new QVBoxLayout(rgSize);
    rgSizeItems = new QButtonGroup(rgSize);
    int index = 0;
    // The buttons get the ids 0, 1 and 2 in the order of the captions. That id is what
    // OnChangeSizeIndex reports and what SetSizeIndex takes, so moving a caption changes the
    // meaning of the index.
    for (const char* caption : {" - 100 x 100", " - 150 x 150", " - 200 x 200"}) {
        auto* item = new QRadioButton(caption, rgSize);
        items->addWidget(item);
        rgSizeItems->addButton(item, index++);
    }
    rgSizeItems->button(0)->setChecked(true);
    second->addWidget(chbOptimization);
    second->addWidget(rgSize);

    connect(dbMagnifierUp, &QToolButton::clicked, this, [this] { FStep(1); });
    connect(dbMagnifierDown, &QToolButton::clicked, this, [this] { FStep(-1); });
    connect(rgSizeItems, &QButtonGroup::idClicked, this, [this](int id) { OnChangeSizeIndex(id); });
    // Qt emits clicked for the user's clicks but not for setChecked, so SetOptimization does not
    // come back here as a change.
    connect(chbOptimization, &QCheckBox::clicked, this, [this](bool on) { OnChangeOptimization(on); });
    MoveToDesignLeft(kDesignLeft);
}

void TfmMagnifier::FStep(int32_t delta) {
    const int32_t next = FMagnification + delta;
    // Only the limit in the direction of the step is tested. At 3 the up arrow does nothing and
    // the down arrow gives 2. From the initial 0, up gives 1 and down does nothing. A factor of 5
    // set from outside can still be stepped down to 4, but not up.
    if (delta > 0 ? FMagnification >= kMost : FMagnification <= kLeast) return;
    SetMagnification(next);
    OnChangeMagnification(FMagnification);
}

void TfmMagnifier::SetMagnification(int32_t factor) {
    FMagnification = factor;
    lbMagnifier->setText(QString::number(factor));
}

void TfmMagnifier::SetSizeIndex(int32_t index) {
    // An index with no button, such as 3, leaves the present choice as it is.
    if (QAbstractButton* item = rgSizeItems->button(index)) item->setChecked(true);
}

void TfmMagnifier::SetOptimization(bool on) { chbOptimization->setChecked(on); }

void TfmMagnifier::showEvent(QShowEvent* event) {
    TfmToolsBasis::showEvent(event);
    SetMaximized(true);
}

}  // namespace ui
