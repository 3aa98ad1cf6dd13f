#pragma once
// The image-matrix form of the viewer tool bar: the matrix chooser on a
// borderless silver form that closes itself once the mouse leaves it. A
// click reports the chosen rows and columns and closes the form.
#include <QWidget>
#include <cstdint>

#include "platform/EventClosure.h"

namespace ui {

class TAutoCloseFrameFrame;
class TeqCanvasMatrix;

class TfmMatrixForm : public QWidget {
    Q_OBJECT

public:
    explicit TfmMatrixForm(QWidget* owner = nullptr);

    // The images available, the most cells, and the current choice.
    void SetMatrix(int32_t available, int32_t maximum, int32_t rows, int32_t columns);

    // Components.
    TeqCanvasMatrix* abCanvasMatrix1;
    TAutoCloseFrameFrame* AutoCloseFrameFrame1;

    platform::EventClosure<int32_t, int32_t> OnChangeMatrix;  // rows, columns

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FOnClick(int32_t rows, int32_t columns);
};

}  // namespace ui
