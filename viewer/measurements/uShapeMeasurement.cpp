/*
 * Holds each figure as points in image pixels and converts them to display points whenever it is
 * shown, so zoom, pan and turns need no update of the figure. Show must run before HitTest and
 * ShowLabel, which read the display points it leaves behind. In a drag, HitTest selects a point,
 * MovePoint shifts it within the image and AfterPointMoved lets an ellipse restore its shape.
 * Label texts are worked out from the stored image points each time a label is placed. Without a
 * canvas the geometry still works and drawing does nothing.
 */
#include "viewer/measurements/uShapeMeasurement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/measurements/uOverlayCanvas.h"
#include "viewer/pixels/uPixelsBuffer.h"
#include "viewer/pixels/uSaturate.h"

namespace viewer {

namespace {

constexpr double kPi = 3.141592653589793;
// Slightly short of 180 / pi: a straight angle comes to 179.99975, which prints as 180.00.
constexpr double kDegreesPerRadian = 57.2957;
// A single byte, because label text is 8-bit and SetPosition counts every byte as one character's
// width.
const char kDegreeSign[] = "\xB0";

int32_t Clamp64(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Below 0 becomes 0; size - 3 or more becomes size - 4.
int32_t KeepInside(int64_t value, int64_t size) {
    if (value < 0) value = 0;
    // With size 512 the values 0 to 508 pass, and 509 or more become 508.
    if (value >= size - 3) value = size - 4;
    return Clamp64(value);
}

double Distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

}  // namespace

std::string FormatFixed2(double value) {
    // Room for the largest double, which has 309 digits before the point. to_chars ignores the
    // locale, so the decimal separator is always a point.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

std::string FormatInteger(int64_t value) { return std::to_string(value); }

// Labels.

TukShapeLabel::~TukShapeLabel() = default;

void TukShapeLabel::SetCanvas(TyxOverlayCanvas* canvas) {
    FCanvas = canvas;
    // Replacing the overlay drops the old one together with the background it saved, so a visible
    // label should be hidden first. A null canvas leaves no overlay, and Show and Hide then do
    // nothing.
    FOverlay = canvas != nullptr ? canvas->MakeLabel() : nullptr;
}

int32_t TukShapeLabel::FTextHeight() const { return FCanvas != nullptr ? FCanvas->GetTextHeight() : 0; }

void TukShapeLabel::SetPosition(int32_t x, int32_t y, const std::string& value) {
    FText = value + " " + FUnit;
    // The width is estimated from the number of bytes, not measured: "12.34 mm" takes 8 *
    // kCharWidth, half of it on either side of x. The sums are made in 64 bits and clamped, so
    // points near the integer limits don't wrap.
    const int64_t width = int64_t(FText.size()) * kCharWidth;
    const int64_t top = int64_t(y) + kDrop;
    const int64_t left = int64_t(x) - width / 2;
    FBox = TRect{Clamp64(left), Clamp64(top), Clamp64(left + width), Clamp64(top + FTextHeight())};
}

void TukShapeLabel::Show() {
    if (FOverlay != nullptr) FOverlay->Show(FBox, FText);
}

void TukShapeLabel::Hide() {
    if (FOverlay != nullptr) FOverlay->Hide();
}

void TukShapeLabelEllipse::SetCanvas(TyxOverlayCanvas* canvas) {
    FCanvas = canvas;
    // Only the three lines get overlays; the label's own stays null, which is why Show and Hide
    // are overridden to go through the lines.
    for (TukShapeLabel& line : FLines) line.SetCanvas(canvas);
}

void TukShapeLabelEllipse::Show() {
    for (TukShapeLabel& line : FLines) line.Show();
}

void TukShapeLabelEllipse::Hide() {
    // The reverse of Show, so that lines which overlap put back the right background.
    for (int i = 2; i >= 0; --i) FLines[i].Hide();
}

void TukShapeLabelEllipse::SetPosition(int32_t x, int32_t y, const std::string& deviation, const std::string& mean,
                                       const std::string& area) {
    // The mean is placed first because its box height sets the distance to the line above. With a
    // text height of 13 the deviation stands 14 pixels above the mean and the area 14 below.
    FLines[1].SetPosition(x, y, mean);
    const int32_t meanHeight = FLines[1].GetBox().Height();
    FLines[0].SetPosition(x, Clamp64(int64_t(y) - meanHeight - 1), deviation);
    const int32_t deviationHeight = FLines[0].GetBox().Height();
    FLines[2].SetPosition(x, Clamp64(int64_t(y) + deviationHeight + 1), area);
    // The label as a whole reports the text and box of its middle line.
    FText = FLines[1].GetText();
    FBox = FLines[1].GetBox();
}

// The measurement.

TyxShapeMeasurement::TyxShapeMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port, int32_t x,
                                         int32_t y, int32_t kind)
    : FRecord(record), FPort(port), FKind(kind) {
    FPointCount = kind == kLine ? 2 : kind == kAngle ? 3 : kind == kEllipse ? 4 : 1;
    // Placeholder until the first Show computes the display points.
    for (TPoint& p : FDisplay) p = TPoint{-1, -1};
    const TukShapeCoordinatesProcessing conversion = FConversion();
    if (kind == kEllipse) {
        FLabel = std::make_unique<TukShapeLabelEllipse>();
        // The bottom point sits at the click and is selected, so the drag that follows the click
        // pulls it. A click at (100, 100) gives left (84, 92), top (100, 84), right (116, 92) and
        // bottom (100, 100), in the index order 0 to 3 that AfterPointMoved relies on.
        FSelected = 3;
        const int64_t display[4][2] = {{int64_t(x) - 16, int64_t(y) - 8},
                                       {x, int64_t(y) - 16},
                                       {int64_t(x) + 16, int64_t(y) - 8},
                                       {x, y}};
        for (int i = 0; i < 4; ++i)
            FPoints[i] = conversion.ScreenToImage(Clamp64(display[i][0]), Clamp64(display[i][1]));
    } else {
        // For an angle clicked at (100, 100), point 2 is the click, point 1, the vertex, is at
        // (110, 110) and point 0 at (120, 120), all in display pixels before conversion.
        FLabel = std::make_unique<TukShapeLabel>();
        // The click is the last point; each earlier one 10 pixels further right and down.
        for (int32_t k = 0; k < FPointCount; ++k)
            FPoints[FPointCount - 1 - k] =
                conversion.ScreenToImage(Clamp64(int64_t(x) + 10 * k), Clamp64(int64_t(y) + 10 * k));
    }
}

TyxShapeMeasurement::~TyxShapeMeasurement() = default;

TukShapeCoordinatesProcessing TyxShapeMeasurement::FConversion() const {
    // The port's buffer of the moment: it is made anew when a lookup table arrives.
    return TukShapeCoordinatesProcessing(FPort != nullptr ? FPort->GetPixelsBuffer() : nullptr, FAspectFactor());
}

float TyxShapeMeasurement::FAspectFactor() const {
    const TyxDicomProcessingBasis* geometry = FPort != nullptr ? FPort->GetDicomProcessing() : nullptr;
    const float aspect = geometry != nullptr ? geometry->GetAspectFactor() : 1.0f;
    // A factor that is not finite and positive is replaced here too, because MovePoint divides by
    // the result.
    return std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
}

void TyxShapeMeasurement::FApplyShapeSettings() {
    // A new overlay figure knows none of the settings, so all of them are handed over each time
    // one is made.
    if (FShape == nullptr) return;
    FShape->SetColor(FColor);
    FShape->SetLineWidth(FLineWidth);
    FShape->SetHandleSize(kHandleSize);
    FShape->SetShowHandles(FShowHandles);
    FShape->SetMonochrome(FMonochrome);
    FShape->SetShowAngles(FKind == kAngle, kArcRadius);
}

void TyxShapeMeasurement::SetCanvas(TyxOverlayCanvas* canvas) {
    FCanvas = canvas;
    // The old figure goes without restoring its background; hide the measurement first if it is
    // still drawn on a living canvas.
    FShape = canvas != nullptr ? canvas->MakeShape(FKind == kEllipse) : nullptr;
    FApplyShapeSettings();
    FLabel->SetCanvas(canvas);
}

void TyxShapeMeasurement::SetMonochrome(bool monochrome) {
    FMonochrome = monochrome;
    // Changes the setting without drawing; the caller hides and shows the figure to make it
    // visible. SetShowHandles works the same way.
    if (FShape != nullptr) FShape->SetMonochrome(monochrome);
}

void TyxShapeMeasurement::SetShowHandles(bool show) {
    FShowHandles = show;
    if (FShape != nullptr) FShape->SetShowHandles(show);
}

void TyxShapeMeasurement::SetUnitText(const std::string& unit) {
    FUnitText = unit;
    // The label's own unit is set for a line and an angle only. An ellipse keeps the text in
    // FUnitText for its area line, and an angle replaces any unit by the degree sign.
    if (FKind == kLine) FLabel->SetUnit(unit);
    if (FKind == kAngle) {
        FUnitText = kDegreeSign;
        FLabel->SetUnit(kDegreeSign);
    }
}

TPoint TyxShapeMeasurement::GetPoint(int32_t index) const {
    return index >= 0 && index < FPointCount ? FPoints[index] : TPoint{-1, -1};
}

void TyxShapeMeasurement::SetPoint(int32_t index, TPoint point) {
    if (index >= 0 && index < FPointCount) FPoints[index] = point;
}

TPoint TyxShapeMeasurement::GetDisplayPoint(int32_t index) const {
    return index >= 0 && index < FPointCount ? FDisplay[index] : TPoint{-1, -1};
}

// The member pointer picks x or y, so one loop serves both axes. It reads the stored points, not
// the constrained ones that are displayed.
int32_t TyxShapeMeasurement::FExtreme(int32_t TPoint::*axis, bool largest) const {
    int32_t v = largest ? -65535 : 65535;
    for (int32_t i = 0; i < FPointCount; ++i) v = largest ? std::max(v, FPoints[i].*axis) : std::min(v, FPoints[i].*axis);
    return v;
}

bool TyxShapeMeasurement::HitTest(int32_t x, int32_t y) {
    const int64_t h = kHandleSize / 2;
    // Cleared first, so a miss leaves nothing selected and MovePoint then does nothing.
    FSelected = -1;
    for (int32_t i = 0; i < FPointCount; ++i) {
        const TPoint& p = FDisplay[i];
        // The square reaches h pixels to each side of the point, borders included. The lowest
        // index wins where handles overlap.
        if (p.x - h <= x && x <= p.x + h && p.y - h <= y && y <= p.y + h) {
            FSelected = i;
            break;
        }
    }
    // Any negative value sends ShowLabel to point 0 when no point is selected.
    FLastPoint = -2;
    return FSelected >= 0;
}

void TyxShapeMeasurement::MovePoint(int32_t dx, int32_t dy) {
    if (FSelected < 0 || FSelected >= FPointCount) return;
    // ScreenShiftToImage leaves the aspect factor out, so the vertical move is divided here: with
    // factor 2 and zoom 1, 10 display pixels down are 5 rows.
    const TPoint shift = FConversion().ScreenShiftToImage(dx, TruncInt(dy / double(FAspectFactor())));
    TPoint& p = FPoints[FSelected];
    const int64_t columns = FRecord != nullptr ? FRecord->Columns : 0;
    const int64_t rows = FRecord != nullptr ? FRecord->Rows : 0;
    // The drag is limited by the image size alone; the area inside the image is applied by
    // FConstrain when the point is displayed.
    p.x = KeepInside(int64_t(p.x) + shift.x, columns);
    p.y = KeepInside(int64_t(p.y) + shift.y, rows);
    AfterPointMoved();
}

// Affects only where a point is displayed. The stored point keeps its place, so lengths, angles
// and statistics are computed from the unconstrained position.
TPoint TyxShapeMeasurement::FConstrain(TPoint p) const {
    if (FRecord == nullptr) return p;
    const TeqDICOMFileInfo& r = *FRecord;
    switch (r.AreaShape) {
        case NUV_dicom::kAreaNone: return TPoint{KeepInside(p.x, r.Columns), KeepInside(p.y, r.Rows)};
        case NUV_dicom::kAreaRectangular:
        case NUV_dicom::kAreaPolygonal: {
            // The polygon's record holds its bounding box. Upper limit first, then the lower.
            int64_t x = std::min<int64_t>(p.x, int64_t(r.AreaRight) - 1);
            // The lower limit comes last and so wins if the two cross. With edges 50 and 400, 500
            // becomes 399 and 20 becomes 51.
            x = std::max<int64_t>(x, int64_t(r.AreaLeft) + 1);
            int64_t y = std::min<int64_t>(p.y, int64_t(r.AreaBottom) - 1);
            y = std::max<int64_t>(y, int64_t(r.AreaTop) + 1);
            return TPoint{Clamp64(x), Clamp64(y)};
        }
        default: {
            // A circle: centre column, centre row, radius.
            const double radius = r.AreaRight;
            // Without a positive radius there is no circle to keep to.
            if (!(radius > 0.0)) return p;
            const double mx = r.AreaLeft, my = r.AreaTop;
            const double distance = Distance(mx, my, p.x, p.y);
            if (!(distance > radius)) return p;
            // The point is drawn in along its ray to the centre: centre (100, 100), radius 50 and
            // point (200, 100) give (150, 100).
            return TPoint{TruncInt(mx + (p.x - mx) * radius / distance), TruncInt(my + (p.y - my) * radius / distance)};
        }
    }
}

TPoint TyxShapeMeasurement::ToDisplay(TPoint image) const {
    const TPoint p = FConstrain(image);
    return FConversion().ImageToScreen(p.x, p.y);
}

void TyxShapeMeasurement::Show() {
    // Computed even without an overlay figure, since HitTest and ShowLabel depend on these values.
    for (int32_t i = 0; i < FPointCount; ++i) FDisplay[i] = ToDisplay(FPoints[i]);
    if (FShape == nullptr) return;
    FShape->SetPoints(FDisplay, FPointCount);
    FShape->Show();
}

void TyxShapeMeasurement::Hide() {
    // The label goes first because it was drawn over the figure and its saved background may
    // contain parts of it. The flag keeps a label that is not shown from restoring an old
    // background.
    if (FLabelShown) {
        FLabel->Hide();
        FLabelShown = 0;
    }
    if (FShape != nullptr) FShape->RestoreBackground();
}

void TyxShapeMeasurement::ShowLabel() {
    TPoint anchor;
    if (FKind == kEllipse) {
        const TPoint* p = FDisplay;
        anchor = p[3];
        // Finds the lowest point on the display. Turned by a quarter, the image's top and bottom
        // points lie level, so the lower of points 0 and 2 is taken; otherwise 0 and 2 lie level
        // and the lower of 1 and 3 is taken, which also covers a flipped image.
        if (p[1].y == p[3].y) anchor = p[0].y <= p[2].y ? p[2] : p[0];
        if (p[0].y == p[2].y) anchor = p[1].y <= p[3].y ? p[3] : p[1];
    } else {
        // The label follows the selected point, else the last one used, else the first. The min
        // below keeps the index within the figure's points.
        const int32_t index = FSelected >= 0 ? FSelected : FLastPoint >= 0 ? FLastPoint : 0;
        anchor = FDisplay[std::min(index, FPointCount - 1)];
    }
    // Placing sets the text and the box, so it has to come before the label is shown.
    PlaceLabel(anchor.x, anchor.y);
    FLabel->Show();
    FLabelShown = 1;
}

void TyxShapeMeasurement::PlaceLabel(int32_t x, int32_t y) { FLabel->SetPosition(x, y, GetText()); }

bool TyxShapeMeasurement::FPixelValue(int32_t column, int32_t row, int32_t& value) const {
    const TyxPixelsBuffer* buffer = FPort != nullptr ? FPort->GetPixelsBuffer() : nullptr;
    if (buffer == nullptr) return false;
    const std::optional<int32_t> read = buffer->GetPixelValue(column, row);
    // No buffer and no value at this position both return false and leave the output untouched.
    if (!read) return false;
    value = *read;
    return true;
}

// The kinds.

std::string TyxLineMeasurement::GetText() {
    const double dx = double(FPoints[1].x) - FPoints[0].x, dy = double(FPoints[1].y) - FPoints[0].y;
    // Columns are scaled by the column spacing and rows by the row spacing before they are
    // combined: 30 columns and 40 rows at 0.5 give 15 and 20, so 25.00.
    return FormatFixed2(std::sqrt(std::pow(dx * FColumnSpacing, 2) + std::pow(dy * FRowSpacing, 2)));
}

int32_t TyxLineMeasurement::GetPixelLength() const {
    // Ignores the spacings and truncates, so calibration divides by a whole number. One pixel
    // diagonally is 1.41 and counts as 1.
    return TruncInt(Distance(FPoints[0].x, FPoints[0].y, FPoints[1].x, FPoints[1].y));
}

std::string TyxAngleMeasurement::GetText() {
    const TPoint& v = FPoints[1];
    const double d1 = TruncInt(Distance(FPoints[0].x, FPoints[0].y, v.x, v.y));
    const double d2 = TruncInt(Distance(FPoints[2].x, FPoints[2].y, v.x, v.y));
    // A leg shorter than one pixel has no direction; returning here avoids a division by zero.
    if (d1 == 0.0 || d2 == 0.0) return FormatInteger(0);
    const double dot = (double(FPoints[0].x) - v.x) * (double(FPoints[2].x) - v.x) +
                       (double(FPoints[0].y) - v.y) * (double(FPoints[2].y) - v.y);
    // The truncated lengths can push the quotient beyond 1, where acos has no result: two legs of
    // (3, 3) have length 4 each, and 18 / 16 = 1.125 is cut to 1, an angle of 0.00.
    const double cosine = std::clamp(dot / (d1 * d2), -1.0, 1.0);
    return FormatFixed2(std::acos(cosine) * kDegreesPerRadian);
}

std::string TyxPixelsValueMeasurement::GetText() {
    int32_t value = 0;
    // The probe reads the port's current buffer each time; where there is no value the text is
    // empty.
    return FPixelValue(FPoints[0].x, FPoints[0].y, value) ? FormatInteger(value) : std::string();
}

TyxEllipseMeasurement::TyxEllipseMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port, int32_t x,
                                             int32_t y)
    : TyxShapeMeasurement(record, port, x, y, kEllipse) {}

void TyxEllipseMeasurement::BeginMove() {
    // The left and top points are the first to stay put; FollowDrag changes the anchor when the
    // dragged point passes it.
    FHorizontalAnchor = 0;
    FVerticalAnchor = 1;
}

namespace {

// Along one axis: the points first and second (left and right, or top and
// bottom) kept symmetric about the dragged point `at`; the anchor is the one
// that stays where it was.
void FollowDrag(TPoint* p, int32_t at, int32_t& anchor, int32_t first, int32_t second, int32_t TPoint::*axis) {
    // With the anchor left at 10, dragging to 25 gives d = 15, so left stays 10 and right becomes
    // 40. Dragging on to 5 gives d = -5: the old left edge becomes the right one at 10, and left
    // moves to 0. At d = 0 nothing changes, so the ellipse keeps its last extent.
    const int64_t value = p[at].*axis, d = value - p[anchor].*axis;
    if (d > 0) {
        anchor = first;
        p[first].*axis = Clamp64(value - d);
        p[second].*axis = Clamp64(value + d);
    } else if (d < 0) {
        anchor = second;
        p[first].*axis = Clamp64(value + d);
        p[second].*axis = Clamp64(value - d);
    }
}

}  // namespace

void TyxEllipseMeasurement::AfterPointMoved() {
    TPoint* p = FPoints;
    // A reference, so the swaps below also move the selection and the drag stays with the same
    // point under its new index.
    int32_t& s = FSelected;
    // Puts the points back in order, 0 left of 2 and 1 above 3, before the steps below rely on it.
    if (p[0].x > p[2].x) {
        std::swap(p[0], p[2]);
        if (s == 0 || s == 2) s = 2 - s;
    }
    if (p[1].y > p[3].y) {
        std::swap(p[1], p[3]);
        if (s == 1 || s == 3) s = 4 - s;
    }
    if (s == 1 || s == 3) {
        // Dragging the top or bottom point sideways changes the width about it. The opposite point
        // then takes its x, and the left and right points go to the middle height.
        FollowDrag(p, s, FHorizontalAnchor, 0, 2, &TPoint::x);
        p[s == 1 ? 3 : 1].x = p[s].x;
        p[0].y = p[2].y = Clamp64((int64_t(p[1].y) + p[3].y) / 2);
    } else if (s == 0 || s == 2) {
        // The same with the axes exchanged: a left or right point changes the height as it moves
        // up or down.
        FollowDrag(p, s, FVerticalAnchor, 1, 3, &TPoint::y);
        p[s == 0 ? 2 : 0].y = p[s].y;
        p[1].x = p[3].x = Clamp64((int64_t(p[0].x) + p[2].x) / 2);
    }
}

void TyxEllipseMeasurement::ComputeStatistics() {
    const TyxPixelsBuffer* buffer = FPort != nullptr ? FPort->GetPixelsBuffer() : nullptr;
    const StatisticsKey key{buffer, buffer != nullptr ? buffer->GetValuesVersion() : 0, GetMinX(), GetMaxX(),
                            GetMinY(), GetMaxY()};
    // The scan visits every pixel of the box, so its result is kept until the buffer, its values
    // version or the box changes.
    if (FStatisticsOf == key) return;
    FStatisticsOf = key;
    const int64_t minX = key.minX, maxX = key.maxX, minY = key.minY, maxY = key.maxY;
    const int64_t w = maxX - minX, h = maxY - minY;
    const bool wide = w >= h;
    const double major = double(wide ? w : h);
    // The centre is rounded to a whole pixel, while the half axes keep their halves.
    const double cx = double((maxX + minX) / 2), cy = double((maxY + minY) / 2);
    const double a = (wide ? w : h) / 2.0, b = (wide ? h : w) / 2.0;
    // Distance of each focus from the centre: a box 20 wide and 12 high has half axes 10 and 6, so
    // the foci lie 8 to either side.
    const double f = std::sqrt(std::max(0.0, a * a - b * b));
    const double f1x = wide ? cx - f : cx, f1y = wide ? cy : cy - f;
    const double f2x = wide ? cx + f : cx, f2y = wide ? cy : cy + f;
    // Only pixels of the image have values: the scan stays within it.
    const int64_t columns = FRecord != nullptr ? FRecord->Columns : 0, rows = FRecord != nullptr ? FRecord->Rows : 0;
    // Without a record columns and rows are 0, the range is empty and the count stays 0.
    const int64_t fromX = std::max<int64_t>(minX, 0), toX = std::min<int64_t>(maxX, columns - 1);
    const int64_t fromY = std::max<int64_t>(minY, 0), toY = std::min<int64_t>(maxY, rows - 1);
    double sum = 0.0, squares = 0.0;
    int64_t n = 0;
    for (int64_t y = fromY; y <= toY; ++y)
        for (int64_t x = fromX; x <= toX; ++x) {
            // A pixel is inside when its distances to the two foci add up to less than the long
            // axis. In the 20 x 12 box the centre gives 16 and counts; the end of the long axis
            // gives exactly 20 and doesn't.
            if (!(Distance(double(x), double(y), f1x, f1y) + Distance(double(x), double(y), f2x, f2y) < major))
                continue;
            int32_t value = 0;
            // A pixel without a value is left out of the count as well, so it doesn't pull the
            // mean down.
            if (!FPixelValue(int32_t(x), int32_t(y), value)) continue;
            sum += value;
            squares += double(value) * value;
            ++n;
        }
    FCount = n;
    if (n == 0) {
        FMean = FDeviation = 0.0f;
        return;
    }
    const double mean = sum / double(n);
    // The sample variance, dividing by n - 1, hence 0 for a single pixel. Values 2, 4 and 6 give
    // (56 - 3 * 16) / 2 = 4, a deviation of 2.
    double variance = n >= 2 ? (squares - double(n) * mean * mean) / double(n - 1) : 0.0;
    // Rounding can leave a tiny negative number for nearly equal values, and its square root would
    // be NaN.
    if (variance < 0.0) variance = 0.0;
    FMean = float(mean);
    FDeviation = float(std::sqrt(variance));
}

double TyxEllipseMeasurement::GetArea() const {
    // The area comes from the box, not from the counted pixels, with half axes in whole pixels: a
    // 20 x 10 box at spacings 0.5 gives pi * 10 * 5 * 0.25 = 39.27.
    const int64_t halfWidth = (int64_t(GetMaxX()) - GetMinX()) / 2, halfHeight = (int64_t(GetMaxY()) - GetMinY()) / 2;
    return kPi * double(halfWidth) * double(halfHeight) * FColumnSpacing * FRowSpacing;
}

void TyxEllipseMeasurement::PlaceLabel(int32_t x, int32_t y) {
    // Brings mean and deviation up to date before they are written; cheap when nothing has changed
    // since the last label.
    ComputeStatistics();
    // The cast holds because the base constructor makes this label type for the ellipse kind.
    static_cast<TukShapeLabelEllipse*>(FLabel.get())
        ->SetPosition(x, y, "Std = " + FormatFixed2(FDeviation), "Avg =" + FormatFixed2(FMean),
                      "A = " + FormatFixed2(GetArea()) + FUnitText);
}

}  // namespace viewer
