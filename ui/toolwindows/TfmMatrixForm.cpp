/*
 * Wraps the matrix chooser in a small tool window that stays on top and is used for one choice at
 * a time. Showing it readies the chooser and starts the auto-close frame; a click passes the
 * choice to OnChangeMatrix and then closes the window.
 */
#include "ui/toolwindows/TfmMatrixForm.h"

#include "ui/toolwindows/TAutoCloseFrameFrame.h"
#include "ui/toolwindows/TeqCanvasMatrix.h"
#include "widgets/Colors.h"

namespace ui {

TfmMatrixForm::TfmMatrixForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Closing this window does not count towards Qt's quitting when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    widgets::SetBackgroundColor(this, widgets::clSilver);
    abCanvasMatrix1 = new TeqCanvasMatrix(this);
    abCanvasMatrix1->move(0, 0);
    AutoCloseFrameFrame1 = new TAutoCloseFrameFrame(this);
    // The size is taken from the canvas once, here; SetMatrix does not resize the form.
    setFixedSize(abCanvasMatrix1->size());
    abCanvasMatrix1->SetMatrix(10, 10, 1, 1);
    abCanvasMatrix1->OnClick.Set<&TfmMatrixForm::FOnClick>(this);
}

void TfmMatrixForm::SetMatrix(int32_t available, int32_t maximum, int32_t rows, int32_t columns) {
    abCanvasMatrix1->SetMatrix(available, maximum, rows, columns);
}

void TfmMatrixForm::showEvent(QShowEvent* event) {
    abCanvasMatrix1->SetMovePointer();
    AutoCloseFrameFrame1->Start();
    QWidget::showEvent(event);
}

void TfmMatrixForm::FOnClick(int32_t rows, int32_t columns) {
    OnChangeMatrix(rows, columns);
    close();
}

}  // namespace ui
