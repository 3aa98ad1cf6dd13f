#pragma once
// The canvases' tool cursors in the screen's cursor table, drawn as our own
// artwork among the glyphs ("H_POINT" ... "H_STACKNAVIGATOR"), and the blank
// cursor that hides the mouse while the magnifier or a measurement draws.
#include <cstdint>

namespace viewer::qt {

inline constexpr int32_t kCursorBlank = -1;
inline constexpr int32_t kCursorPoint = 17;
inline constexpr int32_t kCursorMove = 18;
inline constexpr int32_t kCursorMagnify = 19;
inline constexpr int32_t kCursorMeasurement = 20;
inline constexpr int32_t kCursorWindowLevel = 21;
inline constexpr int32_t kCursorWindowLevelNo = 22;
inline constexpr int32_t kCursorZoom = 23;
inline constexpr int32_t kCursorClipboard = 24;
inline constexpr int32_t kCursorStackNavigator = 25;

// Puts the nine cursors and the blank one into the table; once a run.
void RegisterCanvasCursors();

}  // namespace viewer::qt
