/*
 * Finds where a slice's plane cuts the two axis lines of a localizer image. SetLocalizer stores
 * the axes, then Compute builds the plane and runs FIntersect for the row and the column in turn.
 * Before SetLocalizer the directions are zero, so neither axis is hit.
 */
#include "viewer/localizer/uCalculationLocalizer.h"

#include <cmath>

namespace viewer {

namespace {
constexpr float kTolerance = 1e-6f;
}

void TukCalculationLocalizer::SetLocalizer(const Vector& position, const Vector& rowDirection,
                                           const Vector& columnDirection) {
    FOrigin = position;
    FRow = rowDirection;
    FColumn = columnDirection;
}

void TukCalculationLocalizer::Compute(const Vector& position, const Vector& rowDirection,
                                      const Vector& columnDirection, uint8_t& rowHit, uint8_t& columnHit,
                                      float& rowDistance, float& columnDistance) {
    FSlicePosition = position;
    FSliceRow = rowDirection;
    FSliceColumn = columnDirection;
    const Vector& u = rowDirection;
    const Vector& v = columnDirection;
    FNx = u[1] * v[2] - u[2] * v[1];
    FNy = -(u[0] * v[2] - u[2] * v[0]);
    FNz = u[0] * v[1] - u[1] * v[0];
    // Slice at (0,0,50) with directions x and y: n = (0,0,1), w = -50. A column axis from
    // (0,0,100) along (0,0,-1) gives num 50, den -1 and distance 50.
    FW = -(position[0] * FNx + position[1] * FNy + position[2] * FNz);
    rowHit = FIntersect(FRow, rowDistance) ? 1 : 0;
    // The column runs last, so FT and FLastTest describe it after Compute.
    columnHit = FIntersect(FColumn, columnDistance) ? 1 : 0;
}

bool TukCalculationLocalizer::FIntersect(const Vector& d, float& distance) {
    const Vector& p = FOrigin;
    const float num = FNx * p[0] + FNy * p[1] + FNz * p[2] + FW;
    const float den = FNx * d[0] + FNy * d[1] + FNz * d[2];
    // A NaN den fails both comparisons and so never counts as a crossing.
    if (den > kTolerance || den < -kTolerance) {
        FT = -num / den;
        FLastTest = kCrossing;
    } else if (num >= -kTolerance && num <= kTolerance) {
        FT = -1.0f;
        FLastTest = kInPlane;
    } else {
        FT = 0.0f;
        FLastTest = kParallel;
    }
    if (FLastTest != kCrossing) {
        distance = 0.0f;
        return false;
    }
    const float q[3] = {FT * d[0] + p[0], FT * d[1] + p[1], FT * d[2] + p[2]};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[size_t(i)]) > kTolerance) {
            distance = (q[i] - p[size_t(i)]) / d[size_t(i)];
            break;
        }
    }
    const double length = std::sqrt(double(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    distance = float(double(distance) * length);
    // Rejects an overflowed result; FLastTest still reads kCrossing, so the return value decides.
    if (!std::isfinite(distance)) {
        distance = 0.0f;
        return false;
    }
    return true;
}

}  // namespace viewer
