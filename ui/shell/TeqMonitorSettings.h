#pragma once
// The display area in which the viewer places its windows: the union of the
// monitors listed in "VIVAVUvudur.ini" side by side, each value of which an
// explicit [Display] value replaces when it is not 0. One instance for the
// whole program (FullScreenForm), made and loaded by the main form.
#include <filesystem>
#include <vector>

#include "platform_qt/Screens.h"

namespace ui {

class TeqMonitorSettings {
public:
    // Room for this many listed monitors; a larger count uses the first five.
    static constexpr int kMostMonitors = 5;

    TeqMonitorSettings() = default;

    // Reads the settings file of the current folder, when it exists, and
    // computes the area over the screen's monitors.
    void Load();
    // The same from a given file and monitor list.
    void Load(const std::filesystem::path& settingsFile, const std::vector<platform::ScreenRect>& monitors);

    int GetTop() const { return FTop; }
    int GetLeft() const { return FLeft; }
    int GetHeight() const { return FHeight; }
    int GetWidth() const { return FWidth; }

private:
    void FUnionMonitors(const std::vector<platform::ScreenRect>& monitors);

    int FCount = 1;
    int FNumbers[kMostMonitors] = {};
    int FTop = 0;
    int FLeft = 0;
    int FHeight = 0;
    int FWidth = 0;
};

}  // namespace ui
