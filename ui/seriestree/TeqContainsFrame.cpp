/*
 * Puts a tree of patients and series beside its own scroll bar and keeps the two in step. The
 * scroll bar's value is the index of the first line shown: a change of value goes to the
 * container, and a change in the count of visible lines comes back as a new maximum. Selection
 * calls pass to the container, whose reports go on to the owner except where a method unhooks them
 * for a while.
 */
#include "ui/seriestree/TeqContainsFrame.h"

#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

#include "widgets/Colors.h"

using namespace NUV_dicom;

namespace ui {

namespace {
constexpr int kScrollBarWidth = 16;
constexpr int kLastRowIndex = 19;  // 20 rows shown
constexpr int kWheelMessagesPerLine = 10;
}  // namespace

TeqContainsFrame::TeqContainsFrame(QWidget* parent, int screenWidth) : QFrame(parent) {
    if (parent) setGeometry(parent->rect());
    setAutoFillBackground(true);
    widgets::SetBackgroundColor(this, widgets::clSilver);
    FPanel = new QFrame(this);
    FPanel->setAutoFillBackground(true);
    widgets::SetBackgroundColor(FPanel, widgets::clSilver);
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    FScrollBar->setRange(0, 0);
    FScrollBar->setSingleStep(1);
    FScrollBar->setPageStep(1);
    // Called by hand to size the panel before the container is built on it. The null event skips
    // the base handler, and FContainer is still null, which resizeEvent checks.
    resizeEvent(nullptr);
    connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int value) { FScrollBarChange(value); });

    FContainer = std::make_unique<TeqProxyContainerContains>(FPanel, kLastRowIndex, screenWidth);
    FContainer->OnSeriesSelected.Set<&TeqContainsFrame::FOnChangeStatusSelectedSeries>(this);
    FContainer->OnChangeVisibleCount.Set<&TeqContainsFrame::FOnChangeVisiblePotential>(this);
}

// The container goes first, while the panel it was built on still exists.
TeqContainsFrame::~TeqContainsFrame() { FContainer.reset(); }

void TeqContainsFrame::resizeEvent(QResizeEvent* event) {
    if (event) QFrame::resizeEvent(event);
    FPanel->setGeometry(0, 0, std::max(0, width() - kScrollBarWidth), height());
    FScrollBar->setGeometry(std::max(0, width() - kScrollBarWidth), 0, kScrollBarWidth, height());
    if (FContainer) FContainer->FitHostWidth();
}

void TeqContainsFrame::FillContainer(TeqPatientList* list) {
    FContainer->Fill(list);
    // The selection callback is still set here, unlike in UnSelectedContainerContains.
    FContainer->UnSelectAll();
    FSetPositionFScrollBar_0();
}

void TeqContainsFrame::UnSelectedContainerContains() {
    // Unhooked so that clearing from code does not reach the owner as a user's choice; it must be
    // set again afterwards, or later clicks would go unreported.
    FContainer->OnSeriesSelected.Clear();
    FContainer->UnSelectAll();
    FContainer->OnSeriesSelected.Set<&TeqContainsFrame::FOnChangeStatusSelectedSeries>(this);
}

void TeqContainsFrame::Collapse() { FContainer->Collapse(); }
void TeqContainsFrame::SelectedAll() { FContainer->SelectAll(); }

void TeqContainsFrame::SelectedSeries(const TeqSeriesContainerNode* series, bool selected) {
    FContainer->SelectSeries(series, selected);
}

void TeqContainsFrame::SelectedPatient(const TeqPatientContainerNode* patient, bool selected) {
    FContainer->SelectPatient(patient, selected);
}

bool TeqContainsFrame::GetSelectedSeries(std::vector<TeqSeriesContainerNode*>* series) const {
    return FContainer->GetSelectedSeries(series);
}

void TeqContainsFrame::GetSelectedPathList(std::vector<std::string>* paths) const {
    FContainer->GetSelectedPathList(paths);
}

std::string TeqContainsFrame::FGetModality() const { return FContainer->GetModality(); }
int TeqContainsFrame::FGetCountSelected() const { return FContainer->GetCountSelected(); }
// Hides the panel only; the frame and its scroll bar stay.
void TeqContainsFrame::FSetVisible(bool visible) { FPanel->setVisible(visible); }

void TeqContainsFrame::FOnChangeStatusSelectedSeries(TeqSeriesContainerNode* series, bool) {
    OnChangeStatusSelectedSeries(series);
}

void TeqContainsFrame::FSetScrollMaximum() {
    // An empty tree has the maximum 0, not -1.
    FScrollBar->setMaximum(std::max(0, FContainer->GetCountVisible() - 1));
}

void TeqContainsFrame::FOnChangeVisiblePotential() { FSetScrollMaximum(); }

void TeqContainsFrame::FSetPositionFScrollBar_0() {
    FContainer->OnSeriesSelected.Clear();
    // Called directly because a scroll bar already at 0 sends no signal; the blocker below avoids
    // a second call when it was elsewhere.
    FContainer->SetFirstLine(0);
    {
        const QSignalBlocker blocker(FScrollBar);
        FScrollBar->setValue(0);
    }
    FSetScrollMaximum();
    FContainer->OnSeriesSelected.Set<&TeqContainsFrame::FOnChangeStatusSelectedSeries>(this);
}

void TeqContainsFrame::FScrollBarChange(int position) { FContainer->SetFirstLine(position); }

void TeqContainsFrame::FrameMouseWheel(int wheelDelta) {
    if (wheelDelta > 0) {
        ++FWheelUp;
        // Turning back clears the other count, so only an unbroken run in one direction moves the
        // tree.
        FWheelDown = 0;
    } else {
        ++FWheelDown;
        FWheelUp = 0;
    }
    // The test is "greater than", so the eleventh message in a row moves one line and the count
    // starts again from zero.
    if (FWheelUp > kWheelMessagesPerLine) {
        FWheelUp = FWheelDown = 0;
        // Qt keeps the value within the range, so at the top nothing moves; otherwise valueChanged
        // passes the new line to the container.
        FScrollBar->setValue(FScrollBar->value() - 1);
    }
    if (FWheelDown > kWheelMessagesPerLine) {
        FWheelUp = FWheelDown = 0;
        FScrollBar->setValue(FScrollBar->value() + 1);
    }
}

void TeqContainsFrame::wheelEvent(QWheelEvent* event) {
    // Each message counts once, however far the wheel turned.
    FrameMouseWheel(event->angleDelta().y());
    event->accept();
}

}  // namespace ui
