// The program's Localizer action on a virtual X display: the axial chest
// slices viewed, the browser brought back by the tool bar, the scout ticked
// and Localizer pressed for the slot; the localizer window shows the scout
// with the line of the slot's slice, and the line follows the slot's slice.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/app/DemoRun.h"

namespace {

using namespace apptest;

// The navigator window's place and size, as the script prints them ("nav=X,Y,W,H").
std::vector<std::string> NavigatorPlaces(const std::string& output) {
    std::vector<std::string> places;
    const std::regex line("nav=([0-9]+,[0-9]+,[0-9]+,[0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        places.push_back((*it)[1]);
    return places;
}

// After View of the axial slices, the tool bar's Select Patient brings the
// browser back over the slot; the scout ticked and the Localizer cell of the
// slot pressed, the localizer window stands at the bottom left at 50 % with
// the scout and the white line of the first slice across it. The navigator's
// last-image button moves the slot and the line to the last slice; the
// navigator keeps its place at the bottom right all along.
TEST(PylaxonLocalizer, TheLocalizerCellShowsTheTickedScoutWithTheSlotsSliceLine) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    // The first slice's line on the scout (z -100 at 50 %) and the last one's (z +95).
    constexpr int kLineX = 60, kFirstLineY = 705, kLastLineY = 566;
    // Just above and below the right lung of the first slice, inside that of the last.
    constexpr int kLungX = 611, kLungTopY = 331, kLungBottomY = 487;
    const std::string navigator =
        "waitplace '^Navigator$'; echo nav=$X,$Y,$WIDTH,$HEIGHT\n";
    const std::string lines =
        std::string(kToolWindowClick) + TickChestSeries({1}) + PressCell(kViewLeft + 30) + "waitfor " +
        At(kDiscX, kDiscY) + " FFFFFF; waitwindow Navigator; waitstill\n" + navigator +
        "xdotool mousemove " + At(kSelectPatientX, kToolBarY) + " click 1\n"
        "waitfor " + At(kTreeColumn, kFirstRow + 10) + " 808080; waitstill\n" + demo.Take("browser") +
        // The chest patient is still open: its scout is the first series row.
        TickChestRow(0) + PressCell(kViewLeft + 170 + 30) + "waitfor " + At(kLineX, kFirstLineY) +
        " FFFFFF; waitstill\n" +
        demo.Take("localizer") + "spot Navigator 141 33; xdotool click 1\n"
        "waitfor " + At(kLineX, kLastLineY) + " FFFFFF; waitstill\n" + demo.Take("last") + navigator;
    const testsupport::CommandResult result = demo.Run(program, lines);

    const Pixel white{255, 255, 255}, black{0, 0, 0}, grey{128, 128, 128};
    auto browser = ReadRegion(demo.Shot("browser"), 0, 0, 1024, 768);
    ASSERT_EQ(browser.size(), 768u) << "no screenshot\n" << result.output;
    EXPECT_EQ(browser[kFirstRow + 10][kTreeColumn], grey) << "the browser did not come back: " << demo.Shot("browser");

    auto shown = ReadRegion(demo.Shot("localizer"), 0, 0, 1024, 768);
    ASSERT_EQ(shown.size(), 768u) << "no screenshot\n" << result.output;
    EXPECT_EQ(shown[495][100], (Pixel{0, 0, 128})) << "no localizer title at the bottom left: " << demo.Shot("localizer");
    EXPECT_EQ(shown[kFirstLineY][kLineX], white) << "no slice line: " << demo.Shot("localizer");
    EXPECT_EQ(shown[kFirstLineY][240], white) << "the line does not cross the scout: " << demo.Shot("localizer");
    const Pixel scout = shown[kFirstLineY - 5][kLineX];
    EXPECT_FALSE(scout == white || scout == black || scout == kSilver)
        << "no scout under the line: " << demo.Shot("localizer");
    EXPECT_FALSE(shown[kLastLineY][kLineX] == white) << demo.Shot("localizer");
    EXPECT_EQ(shown[kDiscY][kDiscX], white) << "the slot lost its slice: " << demo.Shot("localizer");
    for (const int y : {kLungTopY, kLungBottomY})
        EXPECT_FALSE(shown[size_t(y)][kLungX] == black) << "the slot is not at the first slice: " << demo.Shot("localizer");

    auto last = ReadRegion(demo.Shot("last"), 0, 0, 1024, 768);
    ASSERT_EQ(last.size(), 768u) << "no screenshot\n" << result.output;
    EXPECT_EQ(last[kLastLineY][kLineX], white) << "the line did not follow the slot: " << demo.Shot("last");
    EXPECT_FALSE(last[kFirstLineY][kLineX] == white) << "the old line stayed: " << demo.Shot("last");
    for (const int y : {kLungTopY, kLungBottomY})
        EXPECT_EQ(last[size_t(y)][kLungX], black) << "the slot did not go to the last slice: " << demo.Shot("last");

    // The navigator stands at the bottom right, 7 pixels in, and stays there.
    const std::vector<std::string> places = NavigatorPlaces(result.output);
    ASSERT_EQ(places.size(), 2u) << result.output;
    EXPECT_EQ(places[0], places[1]) << "the navigator moved";
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(places[0].c_str(), "%d,%d,%d,%d", &x, &y, &width, &height), 4);
    EXPECT_EQ(x + width, 1024 - 7) << places[0];
    EXPECT_GT(y, 768 / 2) << places[0];
}

}  // namespace
