/*
 * Keeps the current image and the grid page that holds it; GoToImage raises events, while Reset
 * and SetMatrix recompute the page silently.
 */
#include "viewer/uNavigatorManager.h"

namespace viewer {

void TyxNavigatorManagerBasis::Reset() {
    FCurrent = 0;
    FForward = 1;
    FFirstVisible = FLastVisible = 0;
    // Zeroed so that SetMatrix(1, 1) sees a change and recomputes the page.
    FRows = FColumns = 0;
    SetMatrix(1, 1);
}

void TyxNavigatorManagerBasis::FComputePage() {
    const int32_t size = FRows * FColumns;
    if (size <= 0) return;
    // Integer division finds the page start: image 7 in a 2 by 3 matrix gives 6 to 11.
    FFirstVisible = (FCurrent / size) * size;
    FLastVisible = FFirstVisible + size - 1;
    if (FLastVisible >= FCount) FLastVisible = FCount - 1;
}

void TyxNavigatorManagerBasis::GoToImage(int32_t index) {
    const int32_t oldCurrent = FCurrent, oldFirst = FFirstVisible, oldLast = FLastVisible;
    if (index < 0) index = 0;
    if (index > FCount - 1) index = FCount - 1;
    FForward = index > oldCurrent ? 1 : 0;
    FCurrent = index;
    FComputePage();
    // Handlers run after all fields are updated, the page's before the image's.
    if (FFirstVisible != oldFirst || FLastVisible != oldLast) OnVisibleRangeChanged();
    if (FCurrent != oldCurrent) OnCurrentChanged(FCurrent);
}

void TyxNavigatorManagerBasis::SetMatrix(int32_t rows, int32_t columns) {
    if (rows < 1 || columns < 1) return;
    if (rows == FRows && columns == FColumns) return;
    FRows = rows;
    FColumns = columns;
    FComputePage();
}

}  // namespace viewer
