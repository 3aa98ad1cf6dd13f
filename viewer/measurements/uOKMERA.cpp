/*
 * Builds the marks as ellipse figures with fixed points and appends them to an ordinary
 * measurement list. They are made without a canvas; SetCanvas later gives them their overlay
 * figures and Redraw draws them.
 */
#include "viewer/measurements/uOKMERA.h"

#include <algorithm>
#include <memory>

namespace viewer {

TukEllipseOkmera::TukEllipseOkmera(const TeqDICOMFileInfo* record, TukShowPortBasis* port,
                                   const TojOKMERAInfo& result)
    : TyxEllipseMeasurement(record, port, 0, 0) {
    // Colour and width are set before a canvas is attached, because they reach the overlay figure
    // when SetCanvas makes it.
    FColor = kColor;
    FLineWidth = kLineWidth;
    // The box of the points is the circle's box.
    const int64_t u = result.X, v = result.Y, b = int64_t(result.Size) / 2 + 5;
    const auto at = [](int64_t x, int64_t y) {
        return TPoint{int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                      int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    };
    // These calls replace the points the base constructor derived from (0, 0). They are the
    // corners of the box, not the edge middles of a drawn ellipse. Centre (100, 80) with size 20
    // gives b = 15 and corners from (85, 65) to (115, 95).
    SetPoint(0, at(u - b, v - b));
    SetPoint(1, at(u - b, v + b));
    SetPoint(2, at(u + b, v - b));
    SetPoint(3, at(u + b, v + b));
}

TukOKMERA::TukOKMERA(const TeqDICOMFileInfo* record, TukShowPortBasis* port,
                     const std::vector<TojOKMERAInfo>& results)
    : TyxMeasurement(record, port) {
    for (const TojOKMERAInfo& result : results) AddMark(result);
}

void TukOKMERA::AddMark(const TojOKMERAInfo& result) {
    FAppend(std::make_unique<TukEllipseOkmera>(FRecord, FPort, result));
}

}  // namespace viewer
