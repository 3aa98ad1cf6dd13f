/*
 * Checks the display area worked out from a list of monitors and an ini file, one table row at a
 * time. Each row goes into a fresh temporary directory, is loaded together with its own monitors,
 * and has its left, top, width and height compared as one rectangle. Both inputs are handed to
 * Load, so a row can describe screens the machine does not have.
 */
#include "ui/shell/TeqMonitorSettings.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using ui::TeqMonitorSettings;

namespace {

using platform::ScreenRect;
using testsupport::TempDir;
using testsupport::writeText;

// Left and top come from the first numbered monitor, the widths are added up and the smallest
// height is used. A value under Display then replaces its own part and leaves the others as
// computed.
TEST(TeqMonitorSettings, DisplayAreaFromTheMonitorsAndTheSettingsFile) {
    const std::vector<ScreenRect> twoMonitors = {{0, 0, 1280, 1024}, {1280, 0, 1600, 1200}};
    const std::vector<ScreenRect> threeMonitors = {{100, 0, 1280, 1024}, {1380, 0, 1600, 1200}, {2980, 0, 1024, 768}};
    struct Case {
        const char* name;
        const char* file;  // null: no settings file
        std::vector<ScreenRect> monitors;
        ScreenRect expected;  // left, top, width, height
    };
    // The row of three lists monitors 1, 0, 2: left is 1380, the width 1600 + 1280 + 1024 = 3904
    // and the height 768, the lowest. A count of 99 stops at five, so the width is 5 * 1280 =
    // 6400.
    const Case cases[] = {
        {"no file: monitor 0", nullptr, twoMonitors, {0, 0, 1280, 1024}},
        {"two monitors side by side", "[Vivavuvudur]\nCountMonitors=2\n[Monitors]\nNumberMonitor0=0\nNumberMonitor1=1\n",
         twoMonitors, {0, 0, 2880, 1024}},
        {"three monitors, listed out of order",
         "[Vivavuvudur]\nCountMonitors=3\n[Monitors]\nNumberMonitor0=1\nNumberMonitor1=0\nNumberMonitor2=2\n",
         threeMonitors, {1380, 0, 3904, 768}},
        {"no CountMonitors: no width", "[Display]\n", twoMonitors, {0, 0, 0, 1024}},
        {"no CountMonitors, Width given", "[Display]\nWidth=800\n", twoMonitors, {0, 0, 800, 1024}},
        {"Top and Height replace, the rest computed",
         "[Vivavuvudur]\nCountMonitors=1\n[Display]\nTop=30\nHeight=900\n", twoMonitors, {0, 30, 1280, 900}},
        {"every Display value given", "[Vivavuvudur]\nCountMonitors=1\n[Display]\nLeft=5\nTop=6\nWidth=7\nHeight=8\n",
         twoMonitors, {5, 6, 7, 8}},
        {"a monitor number the screen lacks adds nothing",
         "[Vivavuvudur]\nCountMonitors=2\n[Monitors]\nNumberMonitor0=0\nNumberMonitor1=7\n", twoMonitors,
         {0, 0, 1280, 1024}},
        {"a first number the screen lacks starts from the primary monitor",
         "[Vivavuvudur]\nCountMonitors=2\n[Monitors]\nNumberMonitor0=-1\nNumberMonitor1=1\n", twoMonitors,
         {0, 0, 1600, 1024}},
        {"a count above five uses the first five",
         "[Vivavuvudur]\nCountMonitors=99\n[Monitors]\nNumberMonitor0=0\nNumberMonitor1=0\nNumberMonitor2=0\n"
         "NumberMonitor3=0\nNumberMonitor4=0\nNumberMonitor5=1\n",
         twoMonitors, {0, 0, 6400, 1024}},
        {"no monitors at all", "[Vivavuvudur]\nCountMonitors=1\n", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // A null text leaves the path without a file, which is not the same as a file lacking the
        // keys: the first gives monitor 0 whole, the second a width of 0.
        if (c.file) writeText(dir / "VIVAVUvudur.ini", c.file);
        TeqMonitorSettings settings;
        settings.Load(dir / "VIVAVUvudur.ini", c.monitors);
        ScreenRect area{settings.GetLeft(), settings.GetTop(), settings.GetWidth(), settings.GetHeight()};
        EXPECT_EQ(area, c.expected) << c.name << ": got " << area.left << "," << area.top << " " << area.width
                                    << "x" << area.height;
    }
}

}  // namespace
