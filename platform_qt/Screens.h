#pragma once
// The screen's monitors, as the operating system lists them.
#include <vector>

namespace platform {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The bounds of each monitor in desktop coordinates, the primary one first.
std::vector<ScreenRect> Monitors();

}  // namespace platform
