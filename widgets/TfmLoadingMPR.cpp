/*
 * Lays a label over the whole form and puts a progress bar inside it, so the bar moves and
 * disappears together with the label. A load calls Initialize with its count, then Increase per
 * step, then ClearProcess.
 */
#include "widgets/TfmLoadingMPR.h"

#include <QLabel>
#include <QProgressBar>

#include "platform_qt/Cursors.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"

namespace widgets {

TfmLoadingMPR::TfmLoadingMPR(QWidget* owner, QRect displayArea)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    SetBackgroundColor(this, clSilver);
    platform::LoadCursorFromFile(kLoadingCursor, "Hourglas.ani", Qt::WaitCursor);
    Panel1 = new QLabel(". . . Loading . . .", this);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFont(Font("Arial", 14, true));  // 19 pixels
    Panel1->setCursor(Qt::WaitCursor);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    setGeometry(displayArea);
    // The children get their places at once, since Qt may hold back the resize event of a hidden
    // widget until it is shown.
    FLayout();
}

void TfmLoadingMPR::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FLayout();
}

void TfmLoadingMPR::FLayout() {
    Panel1->setGeometry(rect());
    // A form of 800 x 600 gives a bar 400 wide at left 200 and top 250.
    const int barWidth = width() / 2;
    ProgressBar1->setGeometry((width() - barWidth) / 2, Panel1->height() / 2 - 50, barWidth, 16);
}

void TfmLoadingMPR::Initialize(int count) {
    // A count of 0 or less gives the range 0..0, which Qt shows as a busy bar.
    ProgressBar1->setRange(0, count < 0 ? 0 : count);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
}

void TfmLoadingMPR::Increase() {
    if (ProgressBar1->value() < ProgressBar1->maximum()) ProgressBar1->setValue(ProgressBar1->value() + 1);
}

void TfmLoadingMPR::ClearProcess() { ProgressBar1->hide(); }

}  // namespace widgets
