#pragma once

namespace viewer {
// Numbers of the system's cursors in the screen's cursor table.

// The hourglass, loaded from "Hourglas.ani"; the screen cursor while a query,
// a preparation or the start-up runs.
inline constexpr int kHourglassCursor = 14;

}  // namespace viewer
