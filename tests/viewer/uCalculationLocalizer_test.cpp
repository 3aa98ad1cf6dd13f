/*
 * Checks where the plane of a slice crosses the row and column axes of a scout image. SetLocalizer
 * supplies the scout's origin and its two axis directions, then Compute takes the slice's origin
 * and directions and yields a hit flag and a distance from the scout's origin for each axis. The
 * object also remembers the outcome of the last axis it tested. A table covers known geometries, a
 * second test reads that remembered state, and random input checks that no odd value leaks into a
 * distance.
 */
#include "viewer/localizer/uCalculationLocalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using viewer::TukCalculationLocalizer;
using Vector = TukCalculationLocalizer::Vector;

namespace {
// Stand for damaged geometry, which must end as no hit with a distance of 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(TukCalculationLocalizer, SlicePlanesCrossTheLocalizerAxes) {
    const Vector origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // The square root of one half, which gives the oblique direction {-h, h, 0} length 1.
    const float h = 0.70710678f;
    // The vectors p, r and k go to SetLocalizer, and s, u and v to Compute. The oblique plane x +
    // y = 10 meets both axes at 10. On the coronal scout the column axis descends from z 50 to the
    // slice at z 20, a distance of 30. Directions of length 2 must not change a distance. Slice
    // directions that are nearly parallel span no usable plane, and the difference of 3e38 and
    // -3e38 overflows a float, so both give no hit.
    const struct {
        const char* name;
        Vector p, r, k, s, u, v;
        uint8_t rowHit, columnHit;
        float rowDistance, columnDistance;
    } cases[] = {
        {"sagittal slice at x 37.5", origin, x, y, {37.5f, 0, 0}, y, z, 1, 0, 37.5f, 0},
        {"plane through the origin holding the column axis", origin, x, y, origin, y, z, 1, 0, 0, 0},
        {"nearly parallel slice directions", origin, x, y, {37.5f, 0, 0}, y, {0, 1, 1e-7f}, 0, 0, 0, 0},
        {"row direction of length 2", origin, {2, 0, 0}, y, {37.5f, 0, 0}, y, z, 1, 0, 37.5f, 0},
        {"column direction of length 2", origin, x, {0, 2, 0}, {0, 10, 0}, x, z, 0, 1, 0, 10},
        {"oblique plane x + y = 10", origin, x, y, {5, 5, 0}, {-h, h, 0}, z, 1, 1, 10, 10},
        {"axial slice on a coronal scout", {-100, 0, 50}, x, {0, 0, -1}, {0, 0, 20}, x, y, 0, 1, 0, 30},
        {"scout origin off the axes", {10, 20, 30}, x, y, {25, 0, 0}, y, z, 1, 0, 15, 0},
        {"not a number in a slice direction", origin, x, y, {37.5f, 0, 0}, {kNaN, 1, 0}, z, 0, 0, 0, 0},
        {"zero row direction", origin, {0, 0, 0}, y, {37.5f, 0, 0}, y, z, 0, 0, 0, 0},
        {"infinite scout direction", origin, {kInf, 0, 0}, y, {37.5f, 0, 0}, y, z, 0, 0, 0, 0},
        {"positions at the float range", {-3e38f, 0, 0}, x, y, {3e38f, 0, 0}, y, z, 0, 0, 0, 0},
        {"infinite slice position", origin, x, y, {kInf, 0, 0}, y, z, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TukCalculationLocalizer calculation;
        calculation.SetLocalizer(c.p, c.r, c.k);
        // Values that no result can have, so the checks fail if Compute leaves an output unwritten
        // when there is no hit.
        uint8_t rowHit = 9, columnHit = 9;
        float rowDistance = -1, columnDistance = -1;
        calculation.Compute(c.s, c.u, c.v, rowHit, columnHit, rowDistance, columnDistance);
        EXPECT_EQ(rowHit, c.rowHit) << c.name;
        EXPECT_EQ(columnHit, c.columnHit) << c.name;
        EXPECT_NEAR(rowDistance, c.rowDistance, 1e-4) << c.name;
        EXPECT_NEAR(columnDistance, c.columnDistance, 1e-4) << c.name;
    }
}

TEST(TukCalculationLocalizer, LastTestTellsParallelFromLyingInThePlane) {
    TukCalculationLocalizer calculation;
    calculation.SetLocalizer({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    uint8_t rowHit = 0, columnHit = 0;
    float rowDistance = 0, columnDistance = 0;
    // The plane x = 0 is crossed by the row axis and contains the column axis. The state read
    // afterwards belongs to the column axis, which is tested last. A line parameter of -1 marks
    // lying in the plane, and 0 marks parallel to it.
    calculation.Compute({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, rowHit, columnHit, rowDistance, columnDistance);
    EXPECT_EQ(calculation.GetLastTest(), TukCalculationLocalizer::kInPlane);
    EXPECT_EQ(calculation.GetLineParameter(), -1.0f);
    // Moved to x = 5, the plane no longer contains the column axis but is still parallel to it.
    calculation.Compute({5, 0, 0}, {0, 1, 0}, {0, 0, 1}, rowHit, columnHit, rowDistance, columnDistance);
    EXPECT_EQ(calculation.GetLastTest(), TukCalculationLocalizer::kParallel);
    EXPECT_EQ(calculation.GetLineParameter(), 0.0f);
    // The column axis, of length 2, crossed at t = 5: twice t reported.
    calculation.SetLocalizer({0, 0, 0}, {1, 0, 0}, {0, 2, 0});
    calculation.Compute({0, 10, 0}, {1, 0, 0}, {0, 0, 1}, rowHit, columnHit, rowDistance, columnDistance);
    EXPECT_EQ(calculation.GetLastTest(), TukCalculationLocalizer::kCrossing);
    EXPECT_EQ(calculation.GetLineParameter(), 5.0f);
    EXPECT_EQ(columnDistance, 10.0f);
}

TEST(TukCalculationLocalizer, RandomGeometriesGiveFiniteDistancesOrNoHit) {
    // The fixed seed makes a failing round, named by its index, repeatable with the same standard
    // library.
    std::mt19937 random(30);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Both bounds are included, so 5 of the 20 equally likely picks give a special value, a
    // quarter of all components.
    std::uniform_int_distribution<int> pick(0, 19);
    // Mostly ordinary values, now and then a special one.
    auto value = [&](float scale) {
        switch (pick(random)) {
            case 0: return kNaN;
            case 1: return kInf;
            case 2: return -3e38f;
            case 3: return 0.0f;
            // Tiny components produce directions that are almost zero or almost parallel, near the
            // limit where a crossing is still accepted.
            case 4: return unit(random) * 1e-7f;
            default: return unit(random) * scale;
        }
    };
    auto vector = [&](float scale) { return Vector{value(scale), value(scale), value(scale)}; };
    int hits = 0;
    for (int i = 0; i < 5000; ++i) {
        TukCalculationLocalizer calculation;
        // The directions are neither normalised nor perpendicular, so lengths other than 1 are
        // covered as well.
        calculation.SetLocalizer(vector(500), vector(1), vector(1));
        uint8_t rowHit = 9, columnHit = 9;
        float rowDistance = 0, columnDistance = 0;
        calculation.Compute(vector(500), vector(1), vector(1), rowHit, columnHit, rowDistance, columnDistance);
        ASSERT_LE(rowHit, 1);
        ASSERT_LE(columnHit, 1);
        ASSERT_TRUE(std::isfinite(rowDistance) && std::isfinite(columnDistance)) << i;
        // A missed axis must report exactly 0 and not a leftover of the calculation.
        if (rowHit == 0) {
            EXPECT_EQ(rowDistance, 0.0f);
        }
        if (columnHit == 0) {
            EXPECT_EQ(columnDistance, 0.0f);
        }
        hits += rowHit + columnHit;
    }
    // Without this bound, a calculation that never reports a hit would pass all the checks in the
    // loop. The 5000 rounds could give at most 10000 hits.
    EXPECT_GT(hits, 500) << "most random geometries cross an axis";
}
