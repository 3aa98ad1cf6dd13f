/*
 * Checks that the three reslicing planes keep their slice number within the image series and write
 * the matching position into a plane record. The tests build a synthetic series, pass borrowed
 * pointers to a plane object, set slices and read the record back. Series and record belong to the
 * test and are declared before the plane object, so they outlive it.
 */
#include "viewer/mpr/uMPRProcessing.h"

#include <gtest/gtest.h>

#include <memory>

using namespace viewer;

namespace {

// n axial records of 512 rows and 256 columns, z = 10 + 2.5 i.
std::vector<std::unique_ptr<TeqDICOMFileInfo>> Series(int n) {
    // Rows and columns differ in count and in spacing, so a calculation that swaps the two axes
    // gives other numbers than the tests expect.
    std::vector<std::unique_ptr<TeqDICOMFileInfo>> records;
    for (int i = 0; i < n; ++i) {
        auto record = std::make_unique<TeqDICOMFileInfo>();
        record->Rows = 512;
        record->Columns = 256;
        record->RowSpacing = 0.5f;
        record->ColumnSpacing = 0.75f;
        record->ImagePosition = {-20.0f, -100.0f, 10.0f + 2.5f * float(i)};
        records.push_back(std::move(record));
    }
    return records;
}

// The pointers are borrowed: the owning vector must stay alive while they are used, so a temporary
// such as Series(3) would leave them dangling.
std::vector<const TeqDICOMFileInfo*> Pointers(const std::vector<std::unique_ptr<TeqDICOMFileInfo>>& records) {
    std::vector<const TeqDICOMFileInfo*> pointers;
    for (const auto& r : records) pointers.push_back(r.get());
    return pointers;
}

}  // namespace

TEST(TyxMPRProcessing, SlicesAreClampedSoTheLastIsReachable) {
    const auto series = Series(100);
    TeqDICOMFileInfo plane;
    TyxMPRProcessingTop top(Pointers(series), &plane);
    EXPECT_EQ(top.GetSliceCount(), 100);
    // The start is half the count less one: 49 of 100 here, 255 of 512 and 127 of 256 in the next
    // test.
    EXPECT_EQ(top.GetCurrentSlice(), 49);
    const struct {
        int32_t asked, slice;
    } cases[] = {{99, 99}, {-5, 0}, {100, 99}, {1000, 99}, {42, 42}};
    // Requests outside the range land on the nearer end: 1000 becomes 99, so z = 10 + 2.5 x 99 =
    // 257.5, and -5 becomes 0, so z = 10.
    for (const auto& c : cases) {
        top.SetCurrentSlice(c.asked);
        EXPECT_EQ(top.GetCurrentSlice(), c.slice) << c.asked;
        EXPECT_FLOAT_EQ(plane.ImagePosition[2], 10.0f + 2.5f * float(c.slice));
        EXPECT_FLOAT_EQ(plane.ImagePosition[0], -20.0f);
    }
    // The first source index stays within the images.
    const auto few = Series(120);
    TyxMPRProcessingFront front(Pointers(few), &plane);
    for (const auto& [asked, held] : {std::pair{300, 119}, {-3, 0}, {60, 60}}) {
        front.SetFirstSourceIndex(asked);
        EXPECT_EQ(front.GetFirstSourceIndex(), held) << asked;
    }
}

TEST(TyxMPRProcessing, PlanesWriteTheirPositions) {
    const auto series = Series(10);
    TeqDICOMFileInfo plane;
    TyxMPRProcessingFront front(Pointers(series), &plane);
    EXPECT_EQ(front.GetSliceCount(), 512);
    EXPECT_EQ(front.GetCurrentSlice(), 255);
    front.SetCurrentSlice(255);
    EXPECT_FLOAT_EQ(plane.ImagePosition[1], 28.5f);  // (512 - 255) x 0.5 - 100
    EXPECT_FLOAT_EQ(plane.ImagePosition[0], -20.0f);
    EXPECT_FLOAT_EQ(plane.ImagePosition[2], 10.0f);
    // The side plane writes into the same record as the front plane, so y goes from 28.5 to 156.
    TyxMPRProcessingSide side(Pointers(series), &plane);
    EXPECT_EQ(side.GetSliceCount(), 256);
    EXPECT_EQ(side.GetCurrentSlice(), 127);
    side.SetCurrentSlice(6);
    EXPECT_FLOAT_EQ(plane.ImagePosition[0], 167.5f);  // (256 - 6) x 0.75 - 20
    EXPECT_FLOAT_EQ(plane.ImagePosition[1], 156.0f);  // 512 x 0.5 - 100
    EXPECT_EQ(side.GetKind(), TyxMPRProcessing::kSide);
    // Without images nothing is written and every slice is 0.
    TeqDICOMFileInfo untouched;
    TyxMPRProcessingTop empty({}, &untouched);
    empty.SetCurrentSlice(5);
    EXPECT_EQ(empty.GetCurrentSlice(), 0);
    EXPECT_EQ(empty.GetSliceCount(), 0);
    EXPECT_EQ(untouched, TeqDICOMFileInfo{});
    // Unlike the empty list above, this one has an element, but a null image still gives no
    // slices.
    TyxMPRProcessingSide broken({nullptr}, nullptr);
    broken.SetCurrentSlice(3);
    EXPECT_EQ(broken.GetSliceCount(), 0);
}

TEST(TojMPRSingleAlgorithmContainer, StartsUniformAverageOneSliceChanged) {
    const auto series = Series(3);
    TyxMPRProcessingTop top(Pointers(series), nullptr);
    const TojMPRSingleAlgorithmContainer* algorithm = top.GetAlgorithm();
    EXPECT_EQ(algorithm->Uniform, 1);
    EXPECT_EQ(algorithm->Average, 1);
    EXPECT_EQ(algorithm->Depth, 1);
    EXPECT_EQ(algorithm->FromSlice, 1);
    EXPECT_EQ(algorithm->Changed, 1);
    top.SetCurrentSlice(2);  // no plane record: nothing written, no fault
    EXPECT_EQ(top.GetCurrentSlice(), 2);
}
