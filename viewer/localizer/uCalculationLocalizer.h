#pragma once
// Where the plane of a slice crosses the two axes of a localizer (scout)
// image: the localizer is given by its origin (the position of its first
// pixel) and its row and column directions, a slice by the same three
// vectors. Per axis the answer is whether the plane crosses the axis line and
// at what distance from the origin, in the units of the positions. All the
// arithmetic is single precision.
//
// Along a direction D (the line P + t D) with the plane n x + w = 0,
// n = U x V, w = -(S . n): num = n . P + w, den = n . D. |den| > 1e-6 crosses
// at t = -num / den; otherwise the line is parallel (|num| <= 1e-6: it lies
// in the plane) and counts as not hit. The distance is read from the first
// component of D above 1e-6 in magnitude and scaled by the length of D.
// A crossing whose distance is not a finite number counts as not hit.
#include <array>
#include <cstdint>

namespace viewer {

class TukCalculationLocalizer {
public:
    using Vector = std::array<float, 3>;

    // Outcomes of the last line/plane test.
    enum : int32_t { kInPlane = -1, kParallel = 0, kCrossing = 1 };

    TukCalculationLocalizer() = default;

    void SetLocalizer(const Vector& position, const Vector& rowDirection, const Vector& columnDirection);

    // Plane of the slice (position, row direction, column direction) against
    // the localizer's row axis and column axis; a distance of an axis not hit is 0.
    void Compute(const Vector& position, const Vector& rowDirection, const Vector& columnDirection,
                 uint8_t& rowHit, uint8_t& columnHit, float& rowDistance, float& columnDistance);

    // The line parameter and outcome of the last line/plane test.
    float GetLineParameter() const { return FT; }
    int32_t GetLastTest() const { return FLastTest; }

private:
    bool FIntersect(const Vector& direction, float& distance);

    float FT = 0.0f;
    int32_t FLastTest = kParallel;
    Vector FOrigin{};
    Vector FRow{};
    Vector FColumn{};
    Vector FSlicePosition{};
    Vector FSliceRow{};
    Vector FSliceColumn{};
    float FNx = 0.0f, FNy = 0.0f, FNz = 0.0f, FW = 0.0f;
};

}  // namespace viewer
