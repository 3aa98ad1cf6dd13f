/*
 * Turns the listed monitors into one display rectangle. Load fills the fields from the settings
 * file when there is one, and FUnionMonitors then combines them with the monitors found on the
 * screen. The position and size fields hold the explicit values before that step and the finished
 * rectangle after it, so the getters give the area once Load has returned.
 */
#include "ui/shell/TeqMonitorSettings.h"

#include <algorithm>
#include <string>

#include "sources/ClientSettingsFile.h"

namespace ui {

using sources::ClientSettingsFile;

void TeqMonitorSettings::Load() { Load(ClientSettingsFile::Locate(), platform::Monitors()); }

void TeqMonitorSettings::Load(const std::filesystem::path& settingsFile,
                              const std::vector<platform::ScreenRect>& monitors) {
    ClientSettingsFile file(settingsFile);
    if (file.Exists()) {
        const platform::IniFile& ini = file.Ini();
        FCount = ini.ReadInteger(ClientSettingsFile::kMain, ClientSettingsFile::kCountMonitors, 0);
        // FCount keeps the value as written, so this loop and the one in FUnionMonitors both clamp
        // it: 7 uses five entries, -1 uses none.
        for (int i = 0; i < std::clamp(FCount, 0, kMostMonitors); ++i) {
            std::string key = ClientSettingsFile::kNumberMonitor + std::to_string(i);
            FNumbers[i] = ini.ReadInteger(ClientSettingsFile::kMonitors, key, 0);
        }
        FLeft = ini.ReadInteger(ClientSettingsFile::kDisplay, ClientSettingsFile::kLeft, 0);
        FWidth = ini.ReadInteger(ClientSettingsFile::kDisplay, ClientSettingsFile::kWidth, 0);
        FTop = ini.ReadInteger(ClientSettingsFile::kDisplay, ClientSettingsFile::kTop, 0);
        FHeight = ini.ReadInteger(ClientSettingsFile::kDisplay, ClientSettingsFile::kHeight, 0);
    }
    FUnionMonitors(monitors);
}

void TeqMonitorSettings::FUnionMonitors(const std::vector<platform::ScreenRect>& monitors) {
    auto monitor = [&](int number) -> const platform::ScreenRect* {
        return number >= 0 && static_cast<size_t>(number) < monitors.size() ? &monitors[number] : nullptr;
    };
    // A listed number that is no monitor of the screen adds nothing; when the
    // first listed is none, the area starts from the primary monitor.
    const platform::ScreenRect* first = monitor(FNumbers[0]);
    if (!first) first = monitor(0);
    int left = first ? first->left : 0;
    // The widths add up while the height shrinks to the lowest monitor: 1280 x 1024 beside 1024 x
    // 768 gives 2304 x 768.
    int height = first ? first->height : 0;
    int width = 0;
    int top = 0;
    for (int i = 0; i < std::clamp(FCount, 0, kMostMonitors); ++i) {
        if (const platform::ScreenRect* m = monitor(FNumbers[i])) {
            width += m->width;
            height = std::min(height, m->height);
        }
    }
    // Zero means not given, so an explicit left of 0 keeps the first monitor's left edge.
    if (FLeft != 0) left = FLeft;
    if (FWidth != 0) width = FWidth;
    if (FTop != 0) top = FTop;
    if (FHeight != 0) height = FHeight;
    FLeft = left;
    FWidth = width;
    FTop = top;
    FHeight = height;
}

}  // namespace ui
