#pragma once
// The navigator state of a package: the current image, the image matrix
// (rows x columns of cells shown at once) and the visible page, the run of
// images of the matrix that holds the current one. It knows only the image
// count, not the images. Pages are aligned to multiples of the page size:
// with 4 cells and 10 images they are 0..3, 4..7 and 8..9.
#include <cstdint>

#include "platform/EventClosure.h"

namespace viewer {

class TyxNavigatorManagerBasis {
public:
    // The most cells an ordinary package shows at once.
    static constexpr int32_t kMaxCells = 30;

    virtual ~TyxNavigatorManagerBasis() = default;

    // How many images may be shown at once.
    virtual int32_t GetMaxCells() const = 0;
    virtual void SetCount(int32_t count) = 0;
    // Current 0, moving forward, a 1 x 1 page.
    virtual void Reset();

    // Clamped to 0 .. count - 1 (-1 with no image); forward when the index
    // rises; fires OnVisibleRangeChanged when the page moved, then
    // OnCurrentChanged when the current image changed.
    void GoToImage(int64_t index);
    void GoFirst() { GoToImage(0); }
    void GoLast() { GoToImage(int64_t(FCount) - 1); }
    void Step(int32_t delta) { GoToImage(int64_t(FCurrent) + delta); }
    void NextPage() { GoToImage(int64_t(FCurrent) + FPageSize()); }
    void PreviousPage() { GoToImage(int64_t(FCurrent) - FPageSize()); }
    bool CanGoFirst() const { return FCurrent != 0; }
    bool CanGoPrevious() const { return FCurrent > 0; }
    bool CanGoNext() const { return FCurrent < FCount - 1; }
    bool CanGoLast() const { return FCurrent < FCount - 1; }
    bool CanGoPreviousPage() const { return FFirstVisible > 0; }
    bool CanGoNextPage() const { return FLastVisible < FCount - 1; }

    // When either differs: stores both and recomputes the page, firing
    // nothing. A row or column count below 1 is refused.
    void SetMatrix(int32_t rows, int32_t columns);

    int32_t GetCurrentIndex() const { return FCurrent; }
    int32_t GetCount() const { return FCount; }
    int32_t GetFirstVisible() const { return FFirstVisible; }
    int32_t GetLastVisible() const { return FLastVisible; }
    int32_t GetVisibleCount() const { return FLastVisible - FFirstVisible + 1; }
    int32_t GetRows() const { return FRows; }
    int32_t GetColumns() const { return FColumns; }
    bool IsForward() const { return FForward != 0; }

    // Written by the package's memory hooks: how many images fit in memory.
    int32_t Capacity = 0;

    platform::EventClosure<int32_t> OnCurrentChanged;
    platform::EventClosure<> OnVisibleRangeChanged;

protected:
    int64_t FPageSize() const { return int64_t(FRows) * int64_t(FColumns); }
    void FComputePage();

    int32_t FCount = -1;
    int32_t FCurrent = 0;
    uint8_t FForward = 1;
    int32_t FFirstVisible = -1;
    int32_t FLastVisible = -1;
    int32_t FRows = -1;
    int32_t FColumns = -1;
};

class TyxNavigatorManagerUsual : public TyxNavigatorManagerBasis {
public:
    // The capacity, but at most kMaxCells.
    int32_t GetMaxCells() const override { return Capacity < kMaxCells ? Capacity : kMaxCells; }
    void SetCount(int32_t count) override { FCount = count; }
};

// The navigator of an MPR package: always its three planes on a 2 x 2 matrix.
class TyxNavigatorManagerMPR : public TyxNavigatorManagerBasis {
public:
    int32_t GetMaxCells() const override { return 3; }
    void SetCount(int32_t) override { FCount = 3; }
    // A 2 x 2 matrix; the current image stays.
    void Reset() override { SetMatrix(2, 2); }
};

}  // namespace viewer
