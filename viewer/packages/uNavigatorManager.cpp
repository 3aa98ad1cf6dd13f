/*
 * Turns requested indices into a clamped current image and the page that holds it, and tells
 * listeners only what really changed.
 */
#include "viewer/packages/uNavigatorManager.h"

#include <algorithm>
#include <climits>

namespace viewer {

void TyxNavigatorManagerBasis::Reset() {
    FCurrent = 0;
    FForward = 1;
    FFirstVisible = FLastVisible = 0;
    // Zeroed so that SetMatrix sees a difference and recomputes the page even if the matrix was
    // already 1 x 1.
    FRows = FColumns = 0;
    SetMatrix(1, 1);
}

void TyxNavigatorManagerBasis::FComputePage() {
    const int64_t size = FPageSize();
    if (size <= 0) return;
    // With size 4, count 10 and current 9, first is 8 and last min(11, 9) = 9.
    const int64_t first = (FCurrent / size) * size;
    const int64_t last = std::min(first + size - 1, int64_t(FCount) - 1);
    FFirstVisible = int32_t(first);
    FLastVisible = int32_t(std::max<int64_t>(last, INT32_MIN));
}

void TyxNavigatorManagerBasis::GoToImage(int64_t index) {
    const int32_t oldCurrent = FCurrent, oldFirst = FFirstVisible, oldLast = FLastVisible;
    if (index < 0) index = 0;
    // Follows the lower clamp, so a count of 0 gives -1.
    if (index > int64_t(FCount) - 1) index = int64_t(FCount) - 1;
    FForward = index > oldCurrent ? 1 : 0;
    FCurrent = int32_t(index);
    FComputePage();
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
