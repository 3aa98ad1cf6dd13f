#pragma once
// The image-matrix chooser: a grid of 5 x 6 cells over which the user sweeps
// the mouse to choose rows x columns of images per slot, with a status line
// "rows x columns = product  of  available  max maximum". A choice becomes
// current only while it has at most maximum + 1 cells; a click reports the
// current choice.
#include <QWidget>
#include <cstdint>

#include "platform/EventClosure.h"

class QFrame;
class QLabel;

namespace ui {

class TeqCanvasMatrix : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 6;
    static constexpr int kCell = 25;

    explicit TeqCanvasMatrix(QWidget* parent);

    void SetMatrix(int32_t available, int32_t maximum, int32_t rows, int32_t columns);
    // The next mouse move over a cell first moves the pointer onto the current choice.
    void SetMovePointer() { FMovePointer = true; }

    int32_t GetRows() const { return FRows; }
    int32_t GetColumns() const { return FColumns; }
    QFrame* Cell(int y, int x) const { return FCells[y][x]; }
    // A mouse move over a cell (screen pointer already there).
    void FMatrixMove(QObject* sender);
    void FMatrixClick();

    // Components.
    QFrame* FPanelMatrix;
    QLabel* StatusBar;

    platform::EventClosure<int32_t, int32_t> OnClick;  // rows, columns

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FRedraw();

    QFrame* FCells[kRows][kColumns] = {};
    bool FMovePointer = false;
    int32_t FMaximum = 0;
    int32_t FAvailable = 0;
    int32_t FLastRows = 0;
    int32_t FLastColumns = 0;
    int32_t FRows = 0;
    int32_t FColumns = 0;
};

}  // namespace ui
