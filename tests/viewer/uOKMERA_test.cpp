/*
 * Checks that a list of findings becomes one ellipse mark each, with the right box, and that a
 * redraw hands the marks to the canvas as green shapes without text.
 */
#include "viewer/measurements/uOKMERA.h"

#include <gtest/gtest.h>

#include "tests/viewer/MeasurementFixture.h"

using namespace measuretest;

TEST(TukOKMERA, OneGreenCirclePerResult) {
    Blank port(256, 256);
    TukOKMERA marks(&port.image.record, &port, {Finding(100, 80, 10), Finding(100, 80, 3)});
    ASSERT_EQ(marks.GetCount(), 2);
    const TyxShapeMeasurement& mark = *marks.GetItem(0);
    EXPECT_EQ(mark.GetKind(), TyxShapeMeasurement::kEllipse);
    // The radius is half the finding's size plus 5: 10 / 2 + 5 = 10 around (100, 80).
    EXPECT_EQ((std::vector<int32_t>{mark.GetMinX(), mark.GetMinY(), mark.GetMaxX(), mark.GetMaxY()}),
              (std::vector<int32_t>{90, 70, 110, 90}));
    // 3 halved toward zero is 1, plus 5.
    const TyxShapeMeasurement& other = *marks.GetItem(1);
    EXPECT_EQ(other.GetMaxX() - 100, 6);
    EXPECT_EQ(100 - other.GetMinX(), 6);

    marks.SetCanvas(&port.canvas);
    marks.Redraw();
    ASSERT_EQ(port.canvas.shapes.size(), 2u);
    const ShapeState& shape = *port.canvas.shapes[0];
    EXPECT_TRUE(shape.ellipse && shape.shown);
    EXPECT_EQ(shape.color, 65280);
    EXPECT_EQ(shape.lineWidth, 2);
    // The drawn points are the box's corners, left pair first and top before bottom, not the four
    // side points of an ellipse measurement.
    EXPECT_EQ(shape.points, (std::vector<TPoint>{{90, 70}, {90, 90}, {110, 70}, {110, 90}}));
    EXPECT_TRUE(port.canvas.ShownTexts().empty()) << "marks carry no label";

    const TukOKMERA none(&port.image.record, &port, {});
    EXPECT_EQ(none.GetCount(), 0);
}
