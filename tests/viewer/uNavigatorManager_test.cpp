/*
 * Checks how a navigator turns jumps, steps and page moves into a current index, a visible page
 * and fired closures. The tests set the image count and call Reset before they move, since the
 * index is held within that count. The visible range then follows from the index and the matrix.
 * One test attaches closures to check their order, and others push extreme counts, steps and
 * matrix sizes. The MPR variant is checked where its rules differ.
 */
#include "viewer/packages/uNavigatorManager.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

using namespace viewer;

namespace {

// Records the closures a navigator fires, in order.
struct Recorder {
    // The closures are bound to this object's address, so a recorder must stay where it is and
    // outlive the last move of its navigator.
    explicit Recorder(TyxNavigatorManagerBasis& navigator) {
        navigator.OnCurrentChanged.Set<&Recorder::Current>(this);
        navigator.OnVisibleRangeChanged.Set<&Recorder::Range>(this);
    }
    void Current(int32_t index) { fired.push_back("current " + std::to_string(index)); }
    void Range() { fired.push_back("range"); }
    std::vector<std::string> fired;
};

}  // namespace

TEST(TyxNavigatorManager, PagesAreAlignedToThePageSize) {
    TyxNavigatorManagerUsual navigator;
    navigator.SetCount(10);
    navigator.Reset();
    EXPECT_EQ(navigator.GetCurrentIndex(), 0);
    EXPECT_EQ(navigator.GetVisibleCount(), 1);
    navigator.SetMatrix(2, 2);
    // Attached after the set-up calls, so that fired holds only what the moves below cause.
    Recorder recorder(navigator);

    // A page holds 2 * 2 = 4 cells and starts at a multiple of 4: index 5 gives 5 / 4 * 4 = 4, so
    // images 4 to 7 show. The range closure comes before the current one.
    navigator.GoToImage(5);
    EXPECT_EQ(navigator.GetCurrentIndex(), 5);
    EXPECT_EQ(navigator.GetFirstVisible(), 4);
    EXPECT_EQ(navigator.GetLastVisible(), 7);
    EXPECT_TRUE(navigator.IsForward());
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{"range", "current 5"}));

    recorder.fired.clear();
    // A page move adds the page size to the index: 5 + 4 = 9. Its page starts at 8 and would end
    // at 11, but is cut at the last image, 9.
    navigator.NextPage();
    EXPECT_EQ(navigator.GetCurrentIndex(), 9);
    EXPECT_EQ(navigator.GetFirstVisible(), 8);
    EXPECT_EQ(navigator.GetLastVisible(), 9);
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{"range", "current 9"}));
    EXPECT_FALSE(navigator.CanGoNextPage());
    EXPECT_TRUE(navigator.CanGoPreviousPage());

    recorder.fired.clear();
    // 9 + 4 = 13 is held at 9, so neither index nor page changes and no closure fires.
    navigator.NextPage();
    EXPECT_EQ(navigator.GetCurrentIndex(), 9);
    EXPECT_TRUE(recorder.fired.empty());
    EXPECT_FALSE(navigator.IsForward()) << "a move to the same index counts as backward";

    navigator.Step(-1);
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{"current 8"})) << "same page: only the current closure";
}

TEST(TyxNavigatorManager, IndexesAreClampedAndAStepOfZeroFiresNothing) {
    TyxNavigatorManagerUsual navigator;
    navigator.SetCount(10);
    navigator.Reset();
    Recorder recorder(navigator);
    const struct {
        int32_t to, current;
    } cases[] = {{-3, 0}, {100, 9}, {4, 4}, {0, 0}};
    for (const auto& c : cases) {
        navigator.GoToImage(c.to);
        EXPECT_EQ(navigator.GetCurrentIndex(), c.current) << c.to;
    }
    navigator.GoToImage(3);
    recorder.fired.clear();
    // The jump from 0 to 3 was a forward one, so this shows that a step of 0 still rewrites the
    // direction although it fires nothing.
    navigator.Step(0);
    EXPECT_FALSE(navigator.IsForward());
    EXPECT_TRUE(recorder.fired.empty());

    navigator.GoLast();
    EXPECT_EQ(navigator.GetCurrentIndex(), 9);
    EXPECT_FALSE(navigator.CanGoNext());
    navigator.GoFirst();
    EXPECT_FALSE(navigator.CanGoFirst());
    EXPECT_FALSE(navigator.CanGoPrevious());
}

TEST(TyxNavigatorManager, HugeStepsAndMatricesStayWithinTheImages) {
    TyxNavigatorManagerUsual navigator;
    navigator.SetCount(10);
    navigator.Reset();
    navigator.GoToImage(5);
    // 5 + INT32_MAX does not fit in 32 bits; a wrapped sum would be negative and land on 0 instead
    // of 9.
    navigator.Step(INT32_MAX);
    EXPECT_EQ(navigator.GetCurrentIndex(), 9);
    navigator.Step(INT32_MIN);
    EXPECT_EQ(navigator.GetCurrentIndex(), 0);
    // The product of rows and columns does not fit in 32 bits either. The page must still cover
    // all ten images, so one page move goes from end to end.
    navigator.SetMatrix(INT32_MAX, INT32_MAX);
    navigator.NextPage();
    EXPECT_EQ(navigator.GetCurrentIndex(), 9);
    EXPECT_EQ(navigator.GetFirstVisible(), 0);
    EXPECT_EQ(navigator.GetLastVisible(), 9);
    navigator.PreviousPage();
    EXPECT_EQ(navigator.GetCurrentIndex(), 0);
}

TEST(TyxNavigatorManager, WithoutImagesTheCurrentIndexIsMinusOne) {
    TyxNavigatorManagerUsual navigator;
    navigator.SetCount(0);
    navigator.Reset();
    navigator.GoToImage(0);
    EXPECT_EQ(navigator.GetCurrentIndex(), -1);
    EXPECT_LT(navigator.GetLastVisible(), 0) << "no range for the memory manager";
}

TEST(TyxNavigatorManager, AMatrixBelowOneCellIsRefused) {
    TyxNavigatorManagerUsual navigator;
    navigator.SetCount(10);
    navigator.Reset();
    navigator.SetMatrix(2, 3);
    // Six cells a page put index 7 on the page from 6, cut at 9. The refused sizes must leave both
    // the matrix and this range as they were.
    navigator.GoToImage(7);
    for (const auto& [rows, columns] : {std::pair{0, 2}, {2, 0}, {-1, -1}}) {
        navigator.SetMatrix(rows, columns);
        EXPECT_EQ(navigator.GetRows(), 2);
        EXPECT_EQ(navigator.GetColumns(), 3);
        EXPECT_EQ(navigator.GetFirstVisible(), 6);
        EXPECT_EQ(navigator.GetLastVisible(), 9);
    }
}

TEST(TyxNavigatorManager, CellsFollowTheCapacityUpToThirty) {
    TyxNavigatorManagerUsual usual;
    const struct {
        int32_t capacity, cells;
    } cases[] = {{50, 30}, {30, 30}, {12, 12}, {1, 1}};
    for (const auto& c : cases) {
        usual.Capacity = c.capacity;
        EXPECT_EQ(usual.GetMaxCells(), c.cells) << c.capacity;
    }

    TyxNavigatorManagerMPR mpr;
    // The MPR navigator keeps its three planes whatever count it is given.
    mpr.SetCount(40);
    EXPECT_EQ(mpr.GetCount(), 3);
    EXPECT_EQ(mpr.GetMaxCells(), 3);
    mpr.Reset();
    mpr.GoToImage(2);
    mpr.Reset();
    EXPECT_EQ(mpr.GetCurrentIndex(), 2) << "the MPR reset keeps the current plane";
    EXPECT_EQ(mpr.GetRows(), 2);
    EXPECT_EQ(mpr.GetColumns(), 2);
    EXPECT_EQ(mpr.GetFirstVisible(), 0);
    EXPECT_EQ(mpr.GetLastVisible(), 2);
}
