/*
 * Shows a rows by columns choice as black cells in a grey grid and lets the mouse change it.
 * SetMatrix sets the limits and the starting choice; the event filter on the cells sends moves to
 * FMatrixMove, which accepts or ignores the cell, and left releases to FMatrixClick, which reports
 * the choice last accepted. A cell's place is carried in its object name, written in the
 * constructor and parsed again on each move.
 */
#include "ui/toolwindows/TeqCanvasMatrix.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "platform_qt/CursorPos.h"
#include "widgets/Colors.h"

namespace ui {

namespace {

// The digits of a cell's name "i<y>j<x>": y between 'i' and 'j', x up to two
// digits after 'j'; false for any other name.
bool CellPlace(const QString& name, int& y, int& x) {
    // For "i2j4" the 'j' is at 2, so y is 2 and x is 4; a 'j' before position 2 leaves no room for
    // a digit of y.
    const int j = name.indexOf('j');
    if (!name.startsWith('i') || j < 2) return false;
    bool okY = false, okX = false;
    y = name.mid(1, j - 1).toInt(&okY);
    x = name.mid(j + 1, 2).toInt(&okX);
    return okY && okX;
}

}  // namespace

TeqCanvasMatrix::TeqCanvasMatrix(QWidget* parent) : QWidget(parent) {
    setFixedSize(160, 134 + 25);
    FPanelMatrix = new QFrame(this);
    FPanelMatrix->setGeometry(0, 0, 160, 134);
    FPanelMatrix->installEventFilter(this);
    StatusBar = new QLabel(this);
    StatusBar->setGeometry(0, 134, 160, 25);
    StatusBar->setAlignment(Qt::AlignCenter);
    QFont bold = StatusBar->font();
    bold.setBold(true);
    StatusBar->setFont(bold);
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            auto* cell = new QFrame(FPanelMatrix);
            cell->setObjectName(QString("i%1j%2").arg(y).arg(x));
            cell->setGeometry(4 + kCell * x, 4 + kCell * y, kCell, kCell);
            cell->setFrameStyle(QFrame::Panel | QFrame::Raised);
            // Without tracking, Qt reports moves only while a button is held, and sweeping over
            // the cells would do nothing.
            cell->setMouseTracking(true);
            cell->installEventFilter(this);
            FCells[y][x] = cell;
        }
    }
}

void TeqCanvasMatrix::SetMatrix(int32_t available, int32_t maximum, int32_t rows, int32_t columns) {
    FAvailable = available;
    FMaximum = maximum;
    FRows = rows;
    FColumns = columns;
    // The last drawn choice starts equal to the new one, so a move over that same cell causes no
    // redraw.
    FLastRows = rows;
    FLastColumns = columns;
    FRedraw();
}

void TeqCanvasMatrix::FRedraw() {
    StatusBar->setText(QString("%1 x %2 = %3  of  %4  max %5")
                           .arg(FRows)
                           .arg(FColumns)
                           .arg(int64_t(FRows) * FColumns)
                           .arg(FAvailable)
                           .arg(FMaximum));
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            widgets::SetBackgroundColor(FCells[y][x], y < FRows && x < FColumns ? widgets::clBlack : widgets::clGray);
}

void TeqCanvasMatrix::FMatrixMove(QObject* sender) {
    auto* cell = qobject_cast<QFrame*>(sender);
    int y = 0, x = 0;
    if (!cell || cell->parent() != FPanelMatrix || !CellPlace(cell->objectName(), y, x)) return;
    // The flag is cleared before the pointer is moved, because that move brings further mouse
    // events here. A choice outside the grid is clamped: 0 rows aims at the first row, 8 at the
    // fifth.
    if (FMovePointer) {
        FMovePointer = false;
        const int row = std::clamp(FRows - 1, 0, kRows - 1);
        const int column = std::clamp(FColumns - 1, 0, kColumns - 1);
        platform::SetCursorPos(FCells[row][column]->mapToGlobal(QPoint(21, 21)));
    }
    // With a maximum of 4, 1 x 5 is accepted and 2 x 3 is not. A refused cell leaves the earlier
    // choice standing, and a click there reports that one.
    if (int64_t(y + 1) * (x + 1) > int64_t(FMaximum) + 1) return;
    FRows = y + 1;
    FColumns = x + 1;
    if (FRows != FLastRows || FColumns != FLastColumns) {
        FRedraw();
        FLastRows = FRows;
        FLastColumns = FColumns;
    }
}

void TeqCanvasMatrix::FMatrixClick() { OnClick(FRows, FColumns); }

bool TeqCanvasMatrix::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched != FPanelMatrix) {
        FMatrixMove(watched);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // Qt sends the release to the widget that was pressed, even when the pointer has left it
        // by then; such a release is dropped.
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) FMatrixClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
