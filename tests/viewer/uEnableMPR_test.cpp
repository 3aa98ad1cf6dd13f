/*
 * Builds small series of image records that agree in everything but slice location, spoils one
 * thing and compares the message that comes back with the expected text, where an empty string
 * means the series passes. Series makes the records, Pointers turns them into the pointer list the
 * checker takes, and Check runs the whole check on a fresh checker. The slice step test calls the
 * step check directly, so its verdict depends on the steps alone. The last two tests fix which
 * message wins when records differ in more than one way or share an unsuitable value.
 */
#include "viewer/mpr/uEnableMPR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace viewer;

namespace {

// Grey records of one series at the given slice locations, spacing not given.
std::vector<TeqDICOMFileInfo> Series(std::vector<float> locations) {
    // A made-up address that only has to be equal in all records and different from nullptr. It
    // points to no object, so code under test may compare it but must not read through it.
    static NUV_dicom::TeqSeriesContainerNode* const owner = reinterpret_cast<NUV_dicom::TeqSeriesContainerNode*>(0x10);
    std::vector<TeqDICOMFileInfo> records(locations.size());
    for (size_t i = 0; i < locations.size(); ++i) {
        TeqDICOMFileInfo& r = records[i];
        // The one field that varies between the records. A test that wants another difference sets
        // it afterwards, so the difference it makes is the only one besides the location.
        r.SliceLocation = locations[i];
        r.Rows = 64;
        r.Columns = 48;
        r.Photometric = kMonochrome2;
        r.BytesPerSample = 2;
        r.HighBit = 11;
        r.RescaleIntercept = -1024.0f;
        r.RescaleSlope = 1.0f;
        r.SpacingUnit = "mm";
        r.RowSpacing = 0.5f;
        r.ColumnSpacing = 0.5f;
        r.ImageType = "ORIGINAL\\PRIMARY\\AXIAL";
        r.Owner = owner;
    }
    return records;
}

// The pointers lead into the caller's vector and own nothing. They hold as long as that vector
// lives and is not resized.
std::vector<const TeqDICOMFileInfo*> Pointers(const std::vector<TeqDICOMFileInfo>& records) {
    std::vector<const TeqDICOMFileInfo*> pointers;
    for (const auto& r : records) pointers.push_back(&r);
    return pointers;
}

// A series built in the call itself, as in Check(Series({1.0f})), lives until the full expression
// ends, so the pointers stay valid throughout CheckSeries.
std::string Check(const std::vector<TeqDICOMFileInfo>& records) { return TyxEnableMPR().CheckSeries(Pointers(records)); }

}  // namespace

TEST(TyxEnableMPR, SliceStepsFromLocationsAgreeWithinTwoHundredths) {
    // A comparison with NaN is false, so a test of the form "difference above tolerance" would let
    // it through. The NaN case demands that such a location fails.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<float> locations;
        bool passes;
    } cases[] = {
        {{0.0f, 1.0f, 2.01f, 3.0f}, true},  // steps of about 1.00, 1.01 and 0.99
        {{0.0f, 1.0f, 2.05f}, false},       // 1.05
        {{0.0f, 1.0f, 1.97f}, false},       // 0.97: three hundredths below
        {{10.0f, 7.5f, 5.0f, 2.5f}, true},  // falling alike
        {{10.0f, 7.5f, 10.0f}, false},      // turning back
        {{0.0f, 1.0f, nan}, false},
        {{0.0f, 1e30f, 2e30f}, true},       // huge but even: no overflow
        {{5.0f, 5.0f, 5.0f}, true},         // one location for all: a step of 0 throughout
    };
    // Sign and size both count: 10, 7.5, 10 gives steps of -2.5 and +2.5, equal in size yet
    // refused. With 1e30 and 2e30 both steps are 1e30, which float holds, whereas their square
    // would exceed its range.
    for (const auto& c : cases) {
        const auto records = Series(c.locations);
        // An empty message means the steps agree. The text printed on failure reads locations[1],
        // so a new case needs at least two locations.
        EXPECT_EQ(TyxEnableMPR().FCheckSliceIncrements(Pointers(records)).empty(), c.passes)
            << c.locations.size() << " locations from " << c.locations[0] << " over " << c.locations[1];
    }
}

TEST(TyxEnableMPR, SpacingBetweenSlicesMustMatchExactly) {
    // The locations also step by 2.5, so the first check passes whichever source the step is taken
    // from, and the later failure can come only from the changed spacing.
    auto records = Series({0.0f, 2.5f, 5.0f});
    for (auto& r : records) r.SpacingBetweenSlices = 2.5f;
    EXPECT_EQ(Check(records), "");
    records[2].SpacingBetweenSlices = 2.4f;  // even locations do not save it
    EXPECT_EQ(Check(records), TyxEnableMPR::kSliceIncrements);
}

TEST(TyxEnableMPR, FewerThanTwoRecordsFailWithoutReadingBeyondThem) {
    // With no record or just one there is no step to measure. Both count as a slice fault and not
    // as a pass.
    EXPECT_EQ(Check({}), TyxEnableMPR::kSliceIncrements);
    EXPECT_EQ(Check(Series({1.0f})), TyxEnableMPR::kSliceIncrements);
}

TEST(TyxEnableMPR, TheFirstDifferingParameterNamesTheFault) {
    using Change = std::function<void(TeqDICOMFileInfo&)>;
    // The expected texts are compared in full, so a change of wording in the checker has to be
    // repeated here.
    const struct {
        Change change;
        const char* message;
    } cases[] = {
        {[](TeqDICOMFileInfo& r) { r.Rows = 65; }, "MPR Error! The heights of images are not equels!"},
        {[](TeqDICOMFileInfo& r) { r.Columns = 47; }, "MPR Error! The widths of images are not equels!"},
        {[](TeqDICOMFileInfo& r) { r.Photometric = kMonochrome1; },
         "MPR Error! Photometric Interpretations are not equels!"},
        {[](TeqDICOMFileInfo& r) { r.BytesPerSample = 1; }, "MPR Error! The series contains compressed images!"},
        {[](TeqDICOMFileInfo& r) { r.LutEntryCount = 4096; }, "MPR Error! LUT table lengths are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.HighBit = 15; }, "MPR Error! High bit values are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.AreaShape = NUV_dicom::kAreaCircular; },
         "MPR Error! Image active area types are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.RescaleIntercept = 0.0f; },
         "MPR Error! Image Rescale Intercepts values are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.RescaleSlope = 2.0f; }, "MPR Error! Image Rescale Slopes are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.SpacingUnit = "cm"; }, "MPR Error! Image unit names are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.RowSpacing = 0.6f; }, "MPR Error! Image vertical scales are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.ColumnSpacing = 0.6f; }, "MPR Error! Image horizontal scales are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.ContrastAgent = "IODINE"; }, "MPR Error! Image Window Agents are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.Owner = nullptr; }, "MPR Error! Image Owner Series are not equal!"},
        {[](TeqDICOMFileInfo& r) { r.ImageType = "DERIVED"; }, "MPR Error! Image types are not equal!"},
        // Two faults at once: the one earlier in the table is told.
        {[](TeqDICOMFileInfo& r) { r.ImageType = "DERIVED", r.Rows = 1; },
         "MPR Error! The heights of images are not equels!"},
    };
    for (const auto& c : cases) {
        // A new series for each case keeps the changes from adding up; otherwise the Rows change
        // of the first case would decide all the later ones.
        auto records = Series({0.0f, 1.0f, 2.0f});
        // The last record is changed, so the comparison has to run to the end of the list to find
        // it.
        c.change(records[2]);
        EXPECT_EQ(Check(records), c.message);
    }
}

TEST(TyxEnableMPR, ColourAndSliceFaultsComeFirst) {
    auto colour = Series({0.0f, 1.0f, 2.0f});
    // All three records agree on RGB, so comparing them with each other would find nothing. The
    // value itself has to be refused.
    for (auto& r : colour) r.Photometric = NUV_dicom::kPhotometricRGB;
    EXPECT_EQ(Check(colour), "MPR Error! The series contains color images!");

    // A MONOCHROME1 series whose last image has another rescale slope.
    auto slope = Series({0.0f, 1.0f, 2.0f});
    for (auto& r : slope) r.Photometric = kMonochrome1;
    // MONOCHROME1 throughout raises no message of its own, so the slope, 0.5 against 1, is the
    // first thing found.
    slope[2].RescaleSlope = 0.5f;
    EXPECT_EQ(Check(slope), "MPR Error! Image Rescale Slopes are not equal!");

    // The slice fault hides the parameter fault.
    auto both = Series({0.0f, 1.0f, 3.0f});
    // The steps are 1 and 2 and the heights 64, 1 and 64, so both checks would fail, and the slice
    // message has to be the one returned.
    both[1].Rows = 1;
    EXPECT_EQ(Check(both), TyxEnableMPR::kSliceIncrements);
}
