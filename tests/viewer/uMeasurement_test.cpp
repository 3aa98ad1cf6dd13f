/*
 * Checks the list of measurements drawn over an image: mouse handling, labels, spacing and
 * calibration. A press makes a measurement or picks up an existing handle, moves drag the selected
 * point by an offset, and the release brings out handles and labels. The list holds the current
 * measurement, the kind for new ones and the spacings and unit that they share. Images are shown
 * at zoom 1, so display and image points have the same numbers.
 */
#include "viewer/measurements/uMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/viewer/MeasurementFixture.h"

using namespace measuretest;

namespace {

// A 128 x 96 grey CT of samples 1000 at intercept -1024, shown at zoom 1.
struct CT : MeasurePort {
    explicit CT(float rowSpacing = 1.0f, float columnSpacing = 1.0f, const std::string& unit = "mm")
        : MeasurePort(128, 96) {
        // A sample of 1000 thus reads as 1000 - 1024 = -24, the value the probe label must show.
        image.record.RescaleIntercept = -1024.0f;
        image.record.RowSpacing = rowSpacing;
        image.record.ColumnSpacing = columnSpacing;
        image.record.SpacingUnit = unit;
        Build();
        Load(Words(std::vector<int32_t>(128 * 96, 1000)));
    }
};

// Draws a line from the display point `from` to `to`: the click makes the
// last point, the first is dragged.
void DrawLine(TyxMeasurement& list, TPoint from, TPoint to) {
    list.MouseDown(to.x, to.y);
    const TPoint start = list.GetCurrent()->GetPoint(0);
    list.MouseMove(from.x - start.x, from.y - start.y);
    list.MouseUp();
}

}  // namespace

TEST(TyxMeasurement, SpacingsAndUnitComeFromTheRecord) {
    // NaN fails every ordered comparison, so a test for "0 or less" would let it through; it has
    // to be caught as "not above 0".
    const float nan = std::nanf("");
    const struct {
        float row, column;
        const char* unit;
        float expectedRow, expectedColumn;
        const char* expectedUnit;
    } cases[] = {
        {0.5f, 0.25f, "mm", 0.5f, 0.25f, "mm"}, {0.0f, 0.5f, "mm", 1.0f, 0.5f, "pix"},
        {-1.0f, -1.0f, "mm", 1.0f, 1.0f, "pix"}, {0.5f, -3.0f, "mm", 0.5f, 1.0f, "pix"},
        {nan, 0.5f, "mm", 1.0f, 0.5f, "pix"},    {0.5f, 0.5f, "", 0.5f, 0.5f, "pix"},
    };
    // A bad spacing is replaced on its own and the good one is kept, but one replacement is enough
    // to turn the unit into "pix", as is an empty unit.
    for (const auto& c : cases) {
        CT port(c.row, c.column, c.unit);
        EXPECT_EQ(port.list->GetRowSpacing(), c.expectedRow) << c.row << " " << c.column;
        EXPECT_EQ(port.list->GetColumnSpacing(), c.expectedColumn) << c.row << " " << c.column;
        EXPECT_EQ(port.list->GetUnit(), c.expectedUnit) << c.row << " " << c.column;
    }
    CT port;
    // Kinds outside 1 to 4 fall back to 1, not to the nearest limit: 5 gives 1.
    for (const auto& [kind, expected] : {std::pair{0, 1}, {1, 1}, {4, 4}, {5, 1}, {-3, 1}}) {
        port.list->SetKind(kind);
        EXPECT_EQ(port.list->GetKind(), expected) << kind;
    }
}

TEST(TyxMeasurement, TheMouseMakesDragsAndLabelsAMeasurement) {
    CT port;
    TyxMeasurement& list = *port.list;
    list.MouseDown(20, 20);
    ASSERT_EQ(list.GetCount(), 1);
    TyxShapeMeasurement* line = list.GetCurrent();
    EXPECT_EQ(line->GetPoint(1), (TPoint{20, 20}));
    EXPECT_EQ(line->GetPoint(0), (TPoint{30, 30}));
    const ShapeState& shape = *port.canvas.shapes.back();
    EXPECT_TRUE(shape.shown);
    EXPECT_FALSE(shape.showHandles) << "handles come with the release";
    EXPECT_TRUE(port.canvas.ShownTexts().empty()) << "labels come with the release";
    list.MouseMove(5, 0);
    EXPECT_EQ(line->GetPoint(0), (TPoint{35, 30}));
    EXPECT_TRUE(port.canvas.ShownTexts().empty());
    list.MouseUp();
    EXPECT_TRUE(shape.showHandles);
    // From (20, 20) to (35, 30) the offsets are 15 and 10, so the length is the root of 325, about
    // 18.03; the pixel length is the whole number 18.
    EXPECT_EQ(port.canvas.ShownTexts(), (std::vector<std::string>{"18.03 mm"}));
    EXPECT_TRUE(list.IsCurrentLine());
    EXPECT_EQ(list.GetCurrentLinePixelLength(), 18);

    // A probe shows its value at once and follows the drag.
    list.SetKind(3);
    list.MouseDown(60, 60);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(port.canvas.shapes.back()->showHandles);
    EXPECT_EQ(port.canvas.labels.back()->text, "-24 ");
    EXPECT_TRUE(port.canvas.labels.back()->shown);
    // The drag would end at x = -40, so the point stops at the image edge.
    list.MouseMove(-100, 0);
    EXPECT_EQ(list.GetCurrent()->GetPoint(0), (TPoint{0, 60}));
    EXPECT_FALSE(list.IsCurrentLine());
    EXPECT_EQ(list.GetCurrentLinePixelLength(), -1);

    // Black and white: every figure drawn again.
    list.SetMonochrome(true);
    for (const auto& s : port.canvas.shapes) EXPECT_TRUE(s->monochrome);
    list.MouseDown(100, 10);
    EXPECT_TRUE(port.canvas.shapes.back()->monochrome) << "a new one takes the list's setting";
}

TEST(TyxMeasurement, AnOlderMeasurementsHandleMakesItCurrent) {
    CT port;
    TyxMeasurement& list = *port.list;
    DrawLine(list, {10, 10}, {40, 10});
    DrawLine(list, {10, 50}, {40, 50});
    DrawLine(list, {10, 80}, {40, 80});
    TyxShapeMeasurement* first = list.GetItem(0);
    TyxShapeMeasurement* second = list.GetItem(1);
    list.MouseDown(12, 8);  // within the first line's handle at (10, 10)
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCurrent(), first);
    EXPECT_EQ(first->GetSelectedPoint(), 0);
    EXPECT_FALSE(first->GetShowHandles());
    // The offset is added to the point itself, (10, 10) to (10, 14), although the press was at
    // (12, 8), so the handle does not jump to the pointer.
    list.MouseMove(0, 4);
    EXPECT_EQ(first->GetPoint(0), (TPoint{10, 14}));
    list.MouseUp();
    // Deleting moves later items down by one, and `first` must not be used after this.
    list.DeleteCurrent();
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0), second);
    // A press on empty canvas makes a new one; the current one's handle drags it.
    list.MouseDown(100, 40);
    EXPECT_EQ(list.GetCount(), 3);
    list.MouseUp();
    // This press hits point 1 of the measurement just made, so the count stays at 3.
    list.MouseDown(100, 40);
    EXPECT_EQ(list.GetCount(), 3);

    list.ClearAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    for (const auto& s : port.canvas.shapes) EXPECT_FALSE(s->shown);
    for (const auto& l : port.canvas.labels) EXPECT_FALSE(l->shown);
    // With no current measurement, deleting, moving and releasing must do nothing.
    list.DeleteCurrent();
    list.MouseMove(3, 3);
    list.MouseUp();
}

TEST(TyxMeasurement, CalibratesAgainstTheCurrentLine) {
    CT port(1.0f, 1.0f, "pix");
    TyxMeasurement& list = *port.list;
    DrawLine(list, {10, 10}, {60, 10});
    DrawLine(list, {10, 30}, {40, 30});
    list.MouseDown(10, 10);  // the 50-pixel line again
    list.MouseUp();
    ASSERT_EQ(list.GetCurrentLinePixelLength(), 50);
    // 25 mm over 50 pixels gives 0.5 for both spacings. The other line is relabelled too: 30 x 0.5
    // = 15.00 mm.
    list.Calibrate(25.0f, "mm");
    EXPECT_EQ(list.GetRowSpacing(), 0.5f);
    EXPECT_EQ(list.GetColumnSpacing(), 0.5f);
    EXPECT_EQ(list.GetUnit(), "mm");
    EXPECT_EQ(port.canvas.ShownTexts(), (std::vector<std::string>{"25.00 mm", "15.00 mm"}));

    // A line of no length changes nothing.
    list.SetKind(1);
    list.MouseDown(90, 90);
    // Both ends now coincide, so the pixel length is 0 and no spacing can be derived from it; the
    // former values and unit stay.
    list.GetCurrent()->SetPoint(0, list.GetCurrent()->GetPoint(1));
    list.Calibrate(10.0f, "cm");
    EXPECT_EQ(list.GetRowSpacing(), 0.5f);
    EXPECT_EQ(list.GetUnit(), "mm");

    // Against an angle both spacings become 1.0 with the unit.
    list.SetKind(2);
    list.MouseDown(70, 30);
    list.Calibrate(10.0f, "cm");
    EXPECT_EQ(list.GetRowSpacing(), 1.0f);
    EXPECT_EQ(list.GetColumnSpacing(), 1.0f);
    EXPECT_EQ(list.GetUnit(), "cm");

    // Spacings that are not above 0 become 1.0.
    list.SetSpacing(std::nanf(""), -2.0f, "mm");
    EXPECT_EQ(list.GetRowSpacing(), 1.0f);
    EXPECT_EQ(list.GetColumnSpacing(), 1.0f);
    list.SetSpacing(0.25f, 2.0f, "mm");
    // A change to the list's spacing also reaches measurements that already exist.
    EXPECT_EQ(list.GetItem(0)->GetColumnSpacing(), 2.0f);
    EXPECT_EQ(list.GetItem(0)->GetRowSpacing(), 0.25f);
}

TEST(TyxMeasurement, ColourImagesTakeNoProbe) {
    MeasurePort rgb(32, 32, 1, kPhotometricRGB);
    rgb.Build();
    rgb.Load(std::vector<uint8_t>(32 * 32 * 3, 9));
    EXPECT_FALSE(rgb.list->IsMonochromeImage());
    rgb.list->SetKind(3);
    rgb.list->MouseDown(10, 10);
    rgb.list->MouseMove(2, 2);
    rgb.list->MouseUp();
    EXPECT_EQ(rgb.list->GetCount(), 0);
    EXPECT_TRUE(rgb.canvas.shapes.empty());
    // The restriction applies to the probe, kind 3; kind 4 is still made on a colour image.
    rgb.list->SetKind(4);
    rgb.list->MouseDown(10, 20);
    EXPECT_EQ(rgb.list->GetCount(), 1);

    // Without a canvas the measurements keep their points and draw nothing.
    CT port;
    port.list->SetCanvas(nullptr);
    port.list->MouseDown(20, 20);
    port.list->MouseUp();
    EXPECT_EQ(port.list->GetCount(), 1);
    EXPECT_EQ(port.list->GetCurrent()->GetDisplayPoint(1), (TPoint{20, 20}));
}
