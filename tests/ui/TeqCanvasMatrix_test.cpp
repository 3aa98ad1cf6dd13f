// The image-matrix chooser: the maximum + 1 rule, the status text, no
// redraw over the current choice, the pointer moved onto the current
// choice after a show, and a click that reports and closes.
#include "ui/toolwindows/TeqCanvasMatrix.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QTest>

#include "platform/Timer.h"
#include "platform_qt/CursorPos.h"
#include "tests/support/QtTestApplication.h"
#include "ui/toolwindows/TfmMatrixForm.h"
#include "widgets/Colors.h"

namespace {

using namespace ui;

// The cell's state can be read back only as the Window colour of its palette, so this turns it
// into a number comparable with clBlack and clGray.
int CellColor(QFrame* cell) { return widgets::ToWinColor(cell->palette().color(QPalette::Window)); }

// Cells are addressed from zero as (row, column), so a move over cell (y, x) asks for y + 1 rows
// and x + 1 columns. The matrix reads the cell under the pointer from the widget passed to
// FMatrixMove, so the test needs no real mouse.
TEST(TeqCanvasMatrix, ACandidateCountsWhenItHasAtMostMaximumPlusOneCells) {
    QWidget parent;
    TeqCanvasMatrix matrix(&parent);
    EXPECT_EQ(matrix.size(), QSize(160, 159));
    EXPECT_EQ(matrix.Cell(4, 5)->objectName(), "i4j5");
    // Cells are 25 pixels square inside a margin of 4: column 5 starts at 4 + 5 * 25 = 129 and row
    // 4 at 4 + 4 * 25 = 104.
    EXPECT_EQ(matrix.Cell(4, 5)->geometry(), QRect(4 + 125, 4 + 100, 25, 25));
    struct Case { int32_t maximum; int y, x; int32_t rows, columns; };
    const Case cases[] = {
        {10, 1, 4, 2, 5},  // 10 cells
        {10, 2, 3, 1, 1},  // 12 cells: refused, the choice stays
        {5, 1, 2, 2, 3},   // 6 = maximum + 1
        {5, 1, 3, 1, 1},   // 8
        {0, 0, 1, 1, 1},   // 2 cells with maximum 0
    };
    for (const Case& c : cases) {
        // Back to 1 x 1 before each case, so a refused move reads back as 1 and not as the choice
        // of the case before.
        matrix.SetMatrix(12, c.maximum, 1, 1);
        matrix.FMatrixMove(matrix.Cell(c.y, c.x));
        // With maximum 10 the limit is 11: cell (1, 4) asks for 2 * 5 = 10 and is taken, cell (2,
        // 3) asks for 3 * 4 = 12 and is refused.
        const bool accepted = int64_t(c.y + 1) * (c.x + 1) <= c.maximum + 1;
        EXPECT_EQ(matrix.GetRows(), accepted ? c.y + 1 : 1) << c.maximum << " " << c.y << "," << c.x;
        EXPECT_EQ(matrix.GetColumns(), accepted ? c.x + 1 : 1) << c.maximum << " " << c.y << "," << c.x;
    }
}

TEST(TeqCanvasMatrix, StatusTextAndCellColours) {
    QWidget parent;
    TeqCanvasMatrix matrix(&parent);
    matrix.SetMatrix(12, 10, 2, 3);
    EXPECT_EQ(matrix.StatusBar->text(), "2 x 3 = 6  of  12  max 10");
    // In a 2 x 3 choice, cell (1, 2) is the last one inside. The next two checks take its
    // neighbours one row below and one column to the right, so an edge that is off by one shows
    // up.
    EXPECT_EQ(CellColor(matrix.Cell(1, 2)), widgets::clBlack);
    EXPECT_EQ(CellColor(matrix.Cell(2, 2)), widgets::clGray);
    EXPECT_EQ(CellColor(matrix.Cell(1, 3)), widgets::clGray);

    // Over the current choice again: nothing is redrawn.
    widgets::SetBackgroundColor(matrix.Cell(0, 0), widgets::clRed);
    // Cell (1, 2) asks for 2 x 3 again. The red cell (0, 0) is the marker: it lies inside the
    // choice, so a redraw would have painted it black.
    matrix.FMatrixMove(matrix.Cell(1, 2));
    EXPECT_EQ(CellColor(matrix.Cell(0, 0)), widgets::clRed);
    // A smaller choice has to grey the cells it leaves as well as blacken its own, hence the check
    // on (1, 2) below.
    matrix.FMatrixMove(matrix.Cell(0, 0));
    EXPECT_EQ(matrix.StatusBar->text(), "1 x 1 = 1  of  12  max 10");
    EXPECT_EQ(CellColor(matrix.Cell(0, 0)), widgets::clBlack);
    EXPECT_EQ(CellColor(matrix.Cell(1, 2)), widgets::clGray);

    matrix.FMatrixMove(&parent);  // not a cell: nothing
    EXPECT_EQ(matrix.GetRows(), 1);
}

TEST(TfmMatrixForm, ShowMovesThePointerOntoTheChoiceAndAClickReportsAndCloses) {
    platform::ManualClock clock;
    platform::FakeCursorPos cursor;
    TfmMatrixForm form;
    std::vector<std::pair<int32_t, int32_t>> chosen;
    struct Sink {
        std::vector<std::pair<int32_t, int32_t>>* chosen;
        void On(int32_t rows, int32_t columns) { chosen->emplace_back(rows, columns); }
    } sink{&chosen};
    form.OnChangeMatrix.Set<&Sink::On>(&sink);
    EXPECT_EQ(form.abCanvasMatrix1->StatusBar->text(), "1 x 1 = 1  of  10  max 10");
    // A choice of 2 x 2 ends at cell (1, 1), which is where the pointer is expected after the
    // show.
    form.SetMatrix(20, 12, 2, 2);
    form.move(300, 200);
    cursor.MoveTo(QPoint(310, 210));
    form.show();

    TeqCanvasMatrix& matrix = *form.abCanvasMatrix1;
    matrix.FMatrixMove(matrix.Cell(0, 0));
    // The jump goes to the choice held before this move, 2 x 2, and lands at (21, 21) inside its
    // 25 pixel cell. The move is then handled as usual for cell (0, 0), so the choice becomes 1 x
    // 1.
    EXPECT_EQ(cursor.Pos(), matrix.Cell(1, 1)->mapToGlobal(QPoint(21, 21)));
    EXPECT_EQ(matrix.GetRows(), 1);  // the cell under the move still counts
    // Cell (2, 3) asks for 3 * 4 = 12 cells, within the 12 + 1 allowed. The move makes the choice
    // and the click then reports it as rows first, columns second.
    matrix.FMatrixMove(matrix.Cell(2, 3));
    QTest::mouseClick(matrix.Cell(2, 3), Qt::LeftButton);
    EXPECT_EQ(chosen, (std::vector<std::pair<int32_t, int32_t>>{{3, 4}}));
    EXPECT_FALSE(form.isVisible());

    // The pointer is moved only once per show.
    cursor.MoveTo(QPoint(0, 0));
    matrix.FMatrixMove(matrix.Cell(0, 0));
    EXPECT_EQ(cursor.Pos(), QPoint(0, 0));
}

}  // namespace
