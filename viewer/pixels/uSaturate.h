#pragma once
// Conversions from floating point to integer that truncate toward zero and
// saturate at the type's limits instead of overflowing; not a number gives 0.
#include <cmath>
#include <cstdint>
#include <limits>

namespace viewer {

template <typename Int>
Int SaturatingTrunc(double value) {
    if (std::isnan(value)) return 0;
    if (value <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (value >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

inline int32_t TruncInt(double value) { return SaturatingTrunc<int32_t>(value); }

}  // namespace viewer
