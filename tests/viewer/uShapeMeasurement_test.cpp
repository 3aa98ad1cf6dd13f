/*
 * Checks the measurement figures from their points to their labels: values and texts, ellipse
 * statistics, drags, clamping and behaviour at the edges. A port supplies the image record, the
 * pixel buffer and a canvas that keeps what was drawn. A figure holds its points in image pixels,
 * Show turns them into display points, HitTest picks one of those, and MovePoint shifts the picked
 * one by a display distance. The statistics are also compared with a reference computed by a
 * Python script.
 */
#include "viewer/measurements/uShapeMeasurement.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "tests/support/TestSupport.h"
#include "tests/viewer/MeasurementFixture.h"

using namespace measuretest;
using namespace testsupport;

namespace {

// A 64 x 48 grey CT of samples 1000 at rescale intercept -1024, shown at zoom 1.
struct CT : MeasurePort {
    // The record is filled in before Build, and the frame is loaded last. With the intercept, each
    // sample reads 1000 - 1024 = -24, which the label tests below expect.
    CT() : MeasurePort(64, 48) {
        image.record.RescaleIntercept = -1024.0f;
        image.record.PixelRepresentation = 1;
        Build();
        Load(Words(std::vector<int32_t>(64 * 48, 1000)));
    }
};

// Makes a figure at display point (0, 0), then overwrites its points, so the list should name each
// point of the kind: one for a probe, two for a line, three for an angle, four for an ellipse.
// Canvas, spacing, unit and points are set first, so that Show and ShowLabel work from the final
// values. The figure refers to the port, which must outlive it.
template <typename Kind>
std::unique_ptr<Kind> Place(MeasurePort& port, std::initializer_list<TPoint> points, const std::string& unit,
                            float spacing = 1.0f) {
    auto m = std::make_unique<Kind>(&port.image.record, &port, 0, 0);
    m->SetCanvas(&port.canvas);
    m->SetRowSpacing(spacing);
    m->SetColumnSpacing(spacing);
    m->SetUnitText(unit);
    int32_t i = 0;
    for (const TPoint& p : points) m->SetPoint(i++, p);
    m->Show();
    m->ShowLabel();
    return m;
}

}  // namespace

TEST(TyxShapeMeasurement, ValuesAndLabelBoxes) {
    CT port;
    // The degree sign as one Latin-1 byte, not the two bytes of UTF-8.
    const std::string degree = "\xB0";
    // The line spans 3 columns and 4 rows, so its length is 5, or 2.5 at half spacing. For the
    // truncated legs the vectors (10, 4) and (0, 10) have the dot product 40, and 40 / (10 * 10) =
    // 0.4 is the cosine of 66.42 degrees. A leg of length zero gives a plain 0 instead of a
    // division by zero. Angles and probes ignore the unit they are given.
    const struct {
        const char* name;
        std::unique_ptr<TyxShapeMeasurement> m;
        std::string text;
    } cases[] = {
        {"line", Place<TyxLineMeasurement>(port, {{10, 10}, {13, 14}}, "pix"), "5.00 pix"},
        {"line at half spacing", Place<TyxLineMeasurement>(port, {{10, 10}, {13, 14}}, "mm", 0.5f), "2.50 mm"},
        {"right angle", Place<TyxAngleMeasurement>(port, {{20, 10}, {10, 10}, {10, 20}}, "mm"), "90.00 " + degree},
        {"zero leg", Place<TyxAngleMeasurement>(port, {{10, 10}, {10, 10}, {10, 20}}, "mm"), "0 " + degree},
        // Legs of 10.77 and 10 count as 10 and 10.
        {"truncated legs", Place<TyxAngleMeasurement>(port, {{20, 14}, {10, 10}, {10, 20}}, "mm"), "66.42 " + degree},
        // Legs of 9.9 count as 9: the cosine 1.21 is held at 1.
        {"cosine held", Place<TyxAngleMeasurement>(port, {{17, 17}, {10, 10}, {17, 17}}, "mm"), "0.00 " + degree},
        {"signed probe", Place<TyxPixelsValueMeasurement>(port, {{5, 6}}, "mm"), "-24 "},
        {"probe off the image", Place<TyxPixelsValueMeasurement>(port, {{-5, 6}}, "mm"), " "},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.m->GetLabel(), nullptr);
        EXPECT_EQ(c.m->GetLabel()->GetText(), c.text) << c.name;
        EXPECT_TRUE(c.m->IsLabelShown()) << c.name;
    }
    // The label box of the line: 19 below point 0, one text line high, 6 a
    // character, centred; "5.00 mm" is 7 characters, 42 pixels.
    const auto line = Place<TyxLineMeasurement>(port, {{10, 10}, {13, 14}}, "mm");
    EXPECT_EQ(line->GetLabel()->GetBox(), (TRect{10 - 21, 10 + 19, 10 + 21, 10 + 19 + 13}));
    EXPECT_EQ(port.canvas.labels.back()->box, line->GetLabel()->GetBox());
    EXPECT_EQ(port.canvas.labels.back()->text, "5.00 mm");
    EXPECT_EQ(line->GetPixelLength(), 5);
    // The figure is drawn in the measurement's colour with handles of 8.
    const ShapeState& shape = *port.canvas.shapes.back();
    EXPECT_EQ(shape.color, 2960895);
    EXPECT_EQ(shape.handleSize, 8);
    EXPECT_EQ(shape.points, (std::vector<TPoint>{{10, 10}, {13, 14}}));
    // Shapes are kept in the order of placing, so index 2 is the right angle, the third row of the
    // table.
    EXPECT_TRUE(port.canvas.shapes[2]->angles && port.canvas.shapes[2]->radius == 20) << "the angle's arcs";

    // Texts are the same in any locale.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A null result means the locale is not installed, and the check is left out. German writes a
    // decimal comma, which must not reach a label.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(FormatFixed2(2.5), "2.50");
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(TyxEllipseMeasurement, LabelsItsStatisticsAroundTheBottomPoint) {
    CT port;
    port.canvas.textHeight = 13;
    // w = 10, h = 6: a = 5, b = 3, foci 4 pixels either side of the centre.
    const auto ellipse = Place<TyxEllipseMeasurement>(port, {{5, 10}, {10, 7}, {15, 10}, {10, 13}}, "mm");
    // The ellipse's label has three lines of its own: 0 is the deviation, 1 the mean and 2 the
    // area. All samples are equal, so the deviation is 0; the area is pi * 5 * 3 = 47.12.
    const auto& label = static_cast<const TukShapeLabelEllipse&>(*ellipse->GetLabel());
    EXPECT_EQ(label.GetLine(0).GetText(), "Std = 0.00 ");
    EXPECT_EQ(label.GetLine(1).GetText(), "Avg =-24.00 ");
    EXPECT_EQ(label.GetLine(2).GetText(), "A = 47.12mm ");
    // The mean line below the bottom point (10, 13); the others a line and a pixel above and below.
    EXPECT_EQ(label.GetLine(1).GetBox().top, 13 + 19);
    EXPECT_EQ(label.GetLine(0).GetBox().top, 13 - 13 - 1 + 19);
    EXPECT_EQ(label.GetLine(2).GetBox().top, 13 + 13 + 1 + 19);
    EXPECT_EQ(port.canvas.ShownTexts(), (std::vector<std::string>{"Std = 0.00 ", "Avg =-24.00 ", "A = 47.12mm "}));
    EXPECT_NEAR(ellipse->GetArea(), 3.14159 * 5 * 3, 1e-4);
    EXPECT_TRUE(port.canvas.shapes.back()->ellipse);

    // A flat ellipse holds no pixel: 0, not a number that is none.
    const auto flat = Place<TyxEllipseMeasurement>(port, {{5, 10}, {5, 10}, {5, 10}, {5, 10}}, "mm");
    const auto& flatLabel = static_cast<const TukShapeLabelEllipse&>(*flat->GetLabel());
    EXPECT_EQ(flatLabel.GetLine(1).GetText(), "Avg =0.00 ");
    EXPECT_EQ(flatLabel.GetLine(0).GetText(), "Std = 0.00 ");

    // Colour images read 1 everywhere.
    MeasurePort rgb(16, 16, 1, kPhotometricRGB);
    rgb.Build();
    // The samples are 77, so a mean of 1 shows that colour values do not enter the statistics.
    rgb.Load(std::vector<uint8_t>(16 * 16 * 3, 77));
    const auto colour = Place<TyxEllipseMeasurement>(rgb, {{2, 6}, {6, 3}, {10, 6}, {6, 9}}, "pix");
    EXPECT_EQ(static_cast<const TyxEllipseMeasurement&>(*colour).GetMean(), 1.0f);
    EXPECT_EQ(rgb.canvas.ShownTexts()[1], "Avg =1.00 ");
    EXPECT_EQ(rgb.canvas.ShownTexts()[0], "Std = 0.00 ");
}

TEST(TyxEllipseMeasurement, StatisticsMatchNumpyOnAPydicomCT) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_TOOL(dicomtool());
    // The last two boxes reach past the 64 x 48 image, so only pixels inside it may count. Some
    // sides are odd, which tests how the centre is rounded.
    const struct {
        int32_t minX, minY, maxX, maxY;
    } boxes[] = {{10, 10, 30, 22}, {3, 5, 16, 13}, {40, 2, 47, 40}, {-9, -7, 12, 9}, {50, 30, 75, 60}};
    for (const auto& box : boxes) {
        TempDir dir;
        const std::string args = " " + std::to_string(box.minX) + " " + std::to_string(box.minY) + " " +
                                 std::to_string(box.maxX) + " " + std::to_string(box.maxY);
        // The script has to run first: it writes ct.dcm, which the frame extraction below reads,
        // and prints mean, deviation and count for the box.
        const CommandResult reference =
            run(shellQuote(python3()) + " " + shellQuote((sourceDir() / "tests/viewer/ellipse_reference.py").string()) +
                " " + shellQuote((dir / "ct.dcm").string()) + args);
        ASSERT_EQ(reference.status, 0);
        double mean = 0, deviation = 0;
        long long count = 0;
        ASSERT_EQ(std::sscanf(reference.output.c_str(), "%lf %lf %lld", &mean, &deviation, &count), 3);
        fs::create_directories(dir / "frames");
        ASSERT_EQ(run(shellQuote(dicomtool()) + " frames " + shellQuote((dir / "ct.dcm").string()) + " " +
                      shellQuote((dir / "frames").string()))
                      .status,
                  0);

        MeasurePort port(64, 48);
        // The extracted frame is loaded as bare bytes, so the intercept and the sign of the
        // samples have to be set here.
        port.image.record.RescaleIntercept = -1024.0f;
        port.image.record.PixelRepresentation = 1;
        port.Build();
        port.Load(readBytes(dir / "frames" / "frame0000.raw"));
        TyxEllipseMeasurement ellipse(&port.image.record, &port, 0, 0);
        // Integer division drops the half: the box from 3 to 16 gets the centre column 19 / 2 = 9.
        // The points go in as left, top, right, bottom.
        const int32_t cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
        ellipse.SetPoint(0, {box.minX, cy});
        ellipse.SetPoint(1, {cx, box.minY});
        ellipse.SetPoint(2, {box.maxX, cy});
        ellipse.SetPoint(3, {cx, box.maxY});
        // The statistics need neither a canvas nor a call to Show, only the points and the frame.
        ellipse.ComputeStatistics();
        EXPECT_EQ(ellipse.GetPixelCount(), count) << args;
        // The tolerance is relative, one millionth of the reference value.
        EXPECT_NEAR(ellipse.GetMean(), mean, std::abs(mean) * 1e-6) << args;
        EXPECT_NEAR(ellipse.GetDeviation(), deviation, std::abs(deviation) * 1e-6) << args;
    }
}

TEST(TyxEllipseMeasurement, DragsKeepItSymmetric) {
    CT port;
    TyxEllipseMeasurement e(&port.image.record, &port, 0, 0);
    // Sets the points in the order left, top, right, bottom, which the index of a hit refers to as
    // well.
    const auto set = [&](std::initializer_list<TPoint> points) {
        int32_t i = 0;
        for (const TPoint& p : points) e.SetPoint(i++, p);
    };
    const auto points = [&] {
        return std::vector<TPoint>{e.GetPoint(0), e.GetPoint(1), e.GetPoint(2), e.GetPoint(3)};
    };
    // The top point 5 to the right: the right point 10, the left one stays.
    set({{10, 20}, {20, 14}, {30, 20}, {20, 26}});
    e.BeginMove();
    ASSERT_TRUE(e.HitTest(-100, -100) == false);
    e.Show();
    ASSERT_TRUE(e.HitTest(20, 14));
    // The left point stays at 10 and the centre moves by 5, so the right point has to move by
    // twice that, from 30 to 40.
    e.MovePoint(5, 0);
    EXPECT_EQ(points(), (std::vector<TPoint>{{10, 20}, {25, 14}, {40, 20}, {25, 26}}));
    // Past the left anchor: the right side becomes the anchor.
    e.MovePoint(-20, 0);
    EXPECT_EQ(points(), (std::vector<TPoint>{{0, 20}, {5, 14}, {10, 20}, {5, 26}}));
    // The right point 4 up: the top point anchors, the bottom follows.
    e.Show();
    ASSERT_TRUE(e.HitTest(10, 20));
    e.BeginMove();
    // The centre row goes from 20 to 24 while the top stays at 14, so the bottom moves by 8, from
    // 26 to 34.
    e.MovePoint(0, 4);
    EXPECT_EQ(points(), (std::vector<TPoint>{{0, 24}, {5, 14}, {10, 24}, {5, 34}}));
    // The bottom dragged above the top: the two change places and the drag goes on.
    e.Show();
    ASSERT_TRUE(e.HitTest(5, 34));
    // 34 - 30 = 4 lies above the top at 14. The selection changes from 3 to 1 along with the
    // exchange, so the next move still acts on the point under the mouse.
    e.MovePoint(0, -30);
    EXPECT_EQ(e.GetSelectedPoint(), 1);
    EXPECT_LE(e.GetPoint(1).y, e.GetPoint(3).y);
    EXPECT_EQ(e.GetPoint(0).y, e.GetPoint(2).y);
}

TEST(TyxShapeMeasurement, MovesFollowZoomTurnsAndTheAspectFactor) {
    CT port;
    // Zoom 4: a slow drag still moves one pixel.
    port.Load({}, 4.0f);
    TyxLineMeasurement line(&port.image.record, &port, 0, 0);
    line.SetPoint(0, {20, 20});
    // Without a hit test the move acts on point 0. A quarter of a pixel would truncate to nothing
    // and is held at 1; the next move is (8, -8) / 4 = (2, -2).
    line.MovePoint(1, 0);
    EXPECT_EQ(line.GetPoint(0), (TPoint{21, 20}));
    line.MovePoint(8, -8);
    EXPECT_EQ(line.GetPoint(0), (TPoint{23, 18}));

    // An MPR plane of aspect 2: 40 pixels down move 20 rows.
    MeasurePort plane(64, 48);
    plane.Build();
    plane.image.geometry = std::make_unique<TyxDicomProcessingMPR>(64, 48, 2.0f, 1.0f, false);
    // The assignment above destroyed the old geometry, so the window level must be given the new
    // one before a frame is loaded.
    plane.image.windowLevel.Initialise(&plane.image.record, plane.image.geometry.get(), nullptr);
    ASSERT_FLOAT_EQ(plane.image.geometry->GetAspectFactor(), 2.0f);
    plane.Load(Words(std::vector<int32_t>(64 * 48, 5)));
    TyxLineMeasurement onPlane(&plane.image.record, &plane, 0, 0);
    onPlane.SetPoint(0, {10, 5});
    onPlane.MovePoint(0, 40);
    EXPECT_EQ(onPlane.GetPoint(0), (TPoint{10, 25}));
    // And the display of a row is stretched by the factor.
    EXPECT_EQ(onPlane.ToDisplay({10, 25}), (TPoint{10, 50}));

    // A quarter turn: the figure follows the image, a drag moves it the screen's way.
    port.image.geometry->SetZoom(1.0f);
    port.image.geometry->RotateRight();
    port.Load(Words(std::vector<int32_t>(64 * 48, 1000)));
    // A turn to the right sets the 270 flag: the display x is 47 minus the image row, and the
    // display y is the image column.
    ASSERT_TRUE(port.image.buffer->GetTurn270());
    TyxLineMeasurement turned(&port.image.record, &port, 0, 0);
    turned.SetPoint(0, {20, 10});
    turned.SetPoint(1, {30, 10});
    turned.Show();
    EXPECT_EQ(turned.GetDisplayPoint(0), (TPoint{48 - 1 - 10, 20}));
    EXPECT_EQ(turned.GetDisplayPoint(1), (TPoint{48 - 1 - 10, 30}));
    ASSERT_TRUE(turned.HitTest(37, 30));
    // The hit at (37, 30) picked point 1. Three pixels left on the display are three rows down in
    // the image and two pixels down are two columns right, so (30, 10) becomes (32, 13).
    turned.MovePoint(-3, 2);
    EXPECT_EQ(turned.GetPoint(1), (TPoint{32, 13}));
}

TEST(TyxShapeMeasurement, PointsStayInsideTheImageAndItsActiveArea) {
    CT port;
    TyxLineMeasurement line(&port.image.record, &port, 0, 0);
    line.SetPoint(0, {10, 10});
    // Show has to run before the hit test, as it places the display points the test looks at; the
    // comma keeps that order.
    ASSERT_TRUE((line.Show(), line.HitTest(10, 10)));
    // A move holds the point between 0 and the size less 4, here 60 across and 44 down. The next
    // move uses the extreme integers, which must not wrap.
    line.MovePoint(-1000, 5000);
    EXPECT_EQ(line.GetPoint(0), (TPoint{0, 48 - 4}));
    line.MovePoint(INT32_MAX, INT32_MIN);
    EXPECT_EQ(line.GetPoint(0), (TPoint{64 - 4, 0}));

    // Drawing keeps points inside the active area; the points themselves stay.
    TeqDICOMFileInfo& record = port.image.record;
    // In a rectangle, or the box of a polygon, a point is shown at least one pixel inside the
    // edges: right 30 gives 29 and top 6 gives 7. For a circle, left and top hold the centre and
    // right the radius, so (40, 20) is drawn back to (20 + 10, 20). A radius of 0 sets no limit.
    const struct {
        const char* name;
        int32_t shape, left, top, right, bottom;
        TPoint point, shown;
    } cases[] = {
        {"no area", NUV_dicom::kAreaNone, -1, -1, -1, -1, {70, -3}, {60, 0}},
        {"rectangle", NUV_dicom::kAreaRectangular, 5, 6, 30, 40, {50, 2}, {29, 7}},
        {"polygon's box", NUV_dicom::kAreaPolygonal, 5, 6, 30, 40, {1, 45}, {6, 39}},
        {"circle outside", NUV_dicom::kAreaCircular, 20, 20, 10, -1, {40, 20}, {30, 20}},
        {"circle inside", NUV_dicom::kAreaCircular, 20, 20, 10, -1, {25, 22}, {25, 22}},
        {"no radius", NUV_dicom::kAreaCircular, 20, 20, 0, -1, {40, 20}, {40, 20}},
    };
    for (const auto& c : cases) {
        // The line reads the same record, so the area set here applies from the next Show on.
        // SetPoint itself does not clamp.
        record.AreaShape = c.shape;
        record.AreaLeft = c.left;
        record.AreaTop = c.top;
        record.AreaRight = c.right;
        record.AreaBottom = c.bottom;
        line.SetPoint(1, c.point);
        line.Show();
        EXPECT_EQ(line.GetDisplayPoint(1), c.shown) << c.name;
        EXPECT_EQ(line.GetPoint(1), c.point) << c.name;
    }
}

TEST(TyxShapeMeasurement, EdgesZoomsAndMissingFramesAreSafe) {
    // Ellipses at every edge and corner, dragged past every edge at zooms 0.1
    // and 10, labels half outside; then on an image whose frame has not come.
    for (const float zoom : {0.1f, 1.0f, 10.0f}) {
        CT port;
        port.Load(Words(std::vector<int32_t>(64 * 48, 1000)), zoom);
        for (const int32_t x : {0, 32, 63})
            for (const int32_t y : {0, 24, 47}) {
                // The constructor takes a display position, so the image point is converted at the
                // current zoom first.
                const TPoint d = TukShapeCoordinatesProcessing(port.image.buffer.get(), 1.0f).ImageToScreen(x, y);
                TyxEllipseMeasurement e(&port.image.record, &port, d.x, d.y);
                e.SetCanvas(&port.canvas);
                e.SetUnitText("mm");
                // The moves go far past each edge in turn, and each is followed by hiding, showing
                // and labelling, so drawing and statistics run on the clamped figure.
                for (const auto& [dx, dy] : {std::pair{-100000, 0}, {100000, 0}, {0, -100000}, {0, 100000}}) {
                    e.Show();
                    e.MovePoint(dx, dy);
                    e.AfterPointMoved();
                    e.Hide();
                    e.Show();
                    e.ShowLabel();
                }
                EXPECT_GE(e.GetPixelCount(), 0);
            }
    }
    MeasurePort waiting(64, 48);
    waiting.Build();
    TyxPixelsValueMeasurement probe(&waiting.image.record, &waiting, 10, 10);
    // With no frame the probe's text is empty, unlike the single space it gives for a point off a
    // loaded image.
    EXPECT_EQ(probe.GetText(), "");
    TyxEllipseMeasurement ellipse(&waiting.image.record, &waiting, 30, 30);
    ellipse.ComputeStatistics();
    EXPECT_EQ(ellipse.GetPixelCount(), 0);
    EXPECT_EQ(ellipse.GetMean(), 0.0f);
    // The kept statistics follow the frame's arrival and the samples' sign.
    waiting.Load(std::vector<uint8_t>(size_t(64) * 48 * 2, 0xFF));
    ellipse.ComputeStatistics();
    EXPECT_GT(ellipse.GetPixelCount(), 0);
    EXPECT_EQ(ellipse.GetMean(), 65535.0f);
    // Only the sign flag changes, not the bytes or the points: 0xFFFF now reads as -1 instead of
    // 65535. Statistics kept from the last call must not be reused here.
    waiting.image.buffer->SetPixelRepresentation(1);
    ellipse.ComputeStatistics();
    EXPECT_EQ(ellipse.GetMean(), -1.0f);
}
