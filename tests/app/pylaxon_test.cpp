// The program on a virtual X display: the backdrop with its two buttons, the
// close button ending the process with status 0, the browser over a file set
// and a series ticked and viewed in the first slot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/app/Screenshot.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"

namespace {

using apptest::HasNonSilver;
using apptest::kSilver;
using apptest::Pixel;
using apptest::ReadRegion;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::TempDir;

TEST(Pylaxon, ShowsTheBackdropAndItsCloseButtonEndsTheProgram) {
    for (const char* tool : {"xvfb-run", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    TempDir dir;  // the program's current folder: no settings files, so the area is the whole screen
    const std::string shot = (dir / "shot.png").string();
    const std::string script =
        "cd " + shellQuote(dir.path().string()) + " && unset QT_QPA_PLATFORM && " +
        shellQuote(program) +
        " 2>/dev/null & pid=$!\n"
        "for i in $(seq 200); do xdotool search --name '^9$' >/dev/null 2>&1 && break; sleep 0.05; done\n"
        // Screenshots until the backdrop has been painted (up to 10 s on a busy machine).
        "for i in $(seq 100); do import -window root " + shellQuote(shot) + "; convert " + shellQuote(shot) +
        " -crop 1x1+399+299 -depth 8 txt:- | grep -q '#C0C0C0' && break; sleep 0.1; done\n"
        "sleep 0.2; import -window root " + shellQuote(shot) + "\n"
        "xdotool mousemove 60 20 click 1\n"
        "for i in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done\n"
        "if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo still-running; fi\n"
        "wait $pid; echo status=$?\n";
    testsupport::CommandResult result =
        run(testsupport::xvfbRun("800x600x24") + "bash -c " + shellQuote(script) + " 2>&1");
    EXPECT_NE(result.output.find("status=0"), std::string::npos) << result.output;

    // The backdrop is silver; each button carries a glyph.
    auto region = ReadRegion(shot, 0, 0, 400, 300);
    ASSERT_EQ(region[299][399], kSilver) << "no silver backdrop in " << shot;
    EXPECT_EQ(region[150][200], kSilver);
    EXPECT_TRUE(HasNonSilver(region, 2, 2, 39, 35)) << "no browser button at (2,2)";
    EXPECT_TRUE(HasNonSilver(region, 41, 2, 39, 35)) << "no close button at (41,2)";
    EXPECT_FALSE(HasNonSilver(region, 100, 60, 300, 240)) << "something besides the backdrop";
}

// The browser window on a 1024 x 768 screen: centred, 121 pixels down; a
// pixel column near its tree's left edge, the height of a tree row and the
// top left of the "View" slot widget.
constexpr int kBrowserLeft = 246, kBrowserTop = 121, kBrowserWidth = 532, kBrowserHeight = 627;
constexpr int kTreeLeft = kBrowserLeft + 2, kTreeColumn = kTreeLeft + 2, kFirstRow = kBrowserTop + 32, kRowHeight = 20;
constexpr int kTreeBottom = kBrowserTop + 470;
constexpr int kViewLeft = kBrowserLeft + 12, kViewTop = kBrowserTop + 482;
// The centre of the browser's Close button.
constexpr int kCloseX = kBrowserLeft + 425, kCloseY = kBrowserTop + kBrowserHeight - 21;
const Pixel kGrey{128, 128, 128};

// The runs of grey in a pixel column: (first row, length).
std::vector<std::pair<int, int>> GreyRuns(const std::vector<Pixel>& column) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < int(column.size()); ++y) {
        if (!(column[size_t(y)] == kGrey)) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == y) ++runs.back().second;
        else runs.emplace_back(y, 1);
    }
    return runs;
}

bool HasNot(const std::vector<std::vector<Pixel>>& region, const Pixel& colour, int left, int top, int width,
            int height) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (!(region[size_t(y)][size_t(x)] == colour)) return true;
    return false;
}

// The shell lines that start the program in the demo folder (its process
// id in $pid) and define probe, waitfor and waitoff: screenshots into
// `screen` until the pixel at ($1, $2) has the colour $3, or (waitoff) has it
// no more, up to 20 s on a busy machine.
std::string StartInDemo(const char* program, const std::filesystem::path& demo, const std::string& screen) {
    return "cd " + shellQuote(demo.string()) + " && unset QT_QPA_PLATFORM && " + shellQuote(program) +
           " 2>/dev/null & pid=$!\n"
           "probe() { import -window root " + screen + "; convert " + screen +
           " -crop 1x1+$1+$2 -depth 8 txt:- | grep -q \"#$3\"; }\n"
           "waitfor() { for i in $(seq 200); do probe $1 $2 $3 && return; sleep 0.1; done; }\n"
           "waitoff() { for i in $(seq 200); do probe $1 $2 $3 || return; sleep 0.1; done; }\n";
}

TEST(Pylaxon, TheBrowserListsTheDemonstrationPatients) {
    for (const char* tool : {"xvfb-run", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    TempDir dir;  // the screenshots; the program runs in its demo folder
    const std::filesystem::path demo = dir / "demo";
    ASSERT_EQ(browsertest::MakeDemo(demo), "");
    auto shot = [&](int n) { return shellQuote((dir / ("shot" + std::to_string(n) + ".png")).string()); };
    const std::string screen = shellQuote((dir / "screen.png").string());
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    const std::string band = at(kTreeColumn, kFirstRow + 10);
    const std::string script = StartInDemo(program, demo, screen) + "waitfor " + band + " 808080; cp " + screen + " " + shot(1) + "\n"
        "xdotool mousemove " + at(kCloseX, kCloseY) + " click 1\n"
        "waitfor " + band + " C0C0C0; cp " + screen + " " + shot(2) + "\n"
        // The main form's browser button at (2,2).
        "xdotool mousemove 20 19 click 1\n"
        "waitfor " + band + " 808080; cp " + screen + " " + shot(3) + "\n"
        // The patient's tick box, 37 pixels into its row.
        "xdotool mousemove " + at(kTreeLeft + 37, kFirstRow + 10) + " click 1\n"
        "waitoff " + at(kTreeColumn, kFirstRow + kRowHeight + 10) + " 808080; sleep 0.5\n"
        "import -window root " + shot(4) + "\n"
        "kill $pid; wait $pid\n";
    testsupport::CommandResult result =
        run(testsupport::xvfbRun("1024x768x24") + "bash -c " + shellQuote(script) + " 2>&1");
    auto image = [&](int n) { return (dir / ("shot" + std::to_string(n) + ".png")).string(); };
    // The column near the tree's left edge, from the window's top to the tree's bottom.
    auto column = [&](int n) {
        std::vector<Pixel> pixels;
        for (const auto& row : ReadRegion(image(n), kTreeColumn, kBrowserTop, 1, kTreeBottom - kBrowserTop))
            pixels.push_back(row[0]);
        return pixels;
    };

    // The window: its grey button strip ends at its edges.
    auto strip = ReadRegion(image(1), kBrowserLeft - 1, kBrowserTop + kBrowserHeight - 8, kBrowserWidth + 2, 9);
    ASSERT_EQ(strip[0][1], kGrey) << "no browser window in " << image(1) << "\n" << result.output;
    EXPECT_EQ(strip[0][0], kSilver);
    EXPECT_EQ(strip[7][kBrowserWidth], kGrey);
    EXPECT_EQ(strip[7][kBrowserWidth + 1], kSilver);
    EXPECT_EQ(strip[8][kBrowserWidth / 2], kSilver);

    // The two demonstration patients: grey bands of 20 rows each, one expander glyph in each.
    const std::vector<Pixel> listed = column(1);
    const std::vector<std::pair<int, int>> bands = GreyRuns(listed);
    ASSERT_EQ(bands.size(), 1u) << image(1);
    EXPECT_EQ(bands[0].second, 2 * kRowHeight);
    const int first = kBrowserTop + bands[0].first;
    auto expanders = ReadRegion(image(1), kTreeColumn + 8, first, 10, 2 * kRowHeight);
    for (int patient = 0; patient < 2; ++patient)
        EXPECT_TRUE(HasNot(expanders, kGrey, 0, patient * kRowHeight, 10, kRowHeight)) << "no expander in row " << patient;

    // Close hides the window; the main form's button brings it back with the same list.
    EXPECT_TRUE(GreyRuns(column(2)).empty()) << image(2);
    EXPECT_EQ(column(3), listed) << image(3);

    // Ticking the first patient changes the rows below it and offers the View cells.
    EXPECT_NE(column(4), listed) << image(4);
    auto viewBefore = ReadRegion(image(1), kViewLeft, kViewTop, 60, 80);
    auto viewAfter = ReadRegion(image(4), kViewLeft, kViewTop, 60, 80);
    EXPECT_FALSE(HasNot(viewBefore, kSilver, 0, 0, 60, 80));
    EXPECT_TRUE(HasNot(viewAfter, kSilver, 0, 0, 60, 80)) << image(4);
    EXPECT_EQ(first, kFirstRow);
}

// The demonstration file set: tick the chest patient, press View's cell and
// the slot shows its image over the whole screen: the body grey, the white
// disc below its middle, the slot's background black.
TEST(Pylaxon, ViewShowsTheTickedSeriesInTheFirstSlot) {
    for (const char* tool : {"xvfb-run", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    TempDir dir;
    const std::filesystem::path demo = dir / "demo";
    ASSERT_EQ(browsertest::MakeDemo(demo), "");
    const std::string screen = shellQuote((dir / "screen.png").string());
    const std::string shot = (dir / "shot.png").string();
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    constexpr int kDiscX = 511, kDiscY = 530;
    const std::string script =
        StartInDemo(program, demo, screen) + "waitfor " + at(kTreeColumn, kFirstRow + 10) + " 808080\n"
        "xdotool mousemove " + at(kTreeLeft + 37, kFirstRow + 10) + " click 1\n"
        "waitoff " + at(kViewLeft + 30, kViewTop + 60) + " C0C0C0; sleep 0.5\n"
        // Onto View's one cell, then the click.
        "xdotool mousemove " + at(kViewLeft + 30, kViewTop + 40) + "; sleep 0.3; xdotool click 1\n"
        "waitfor " + at(kDiscX, kDiscY) + " FFFFFF; sleep 0.5\n"
        "import -window root " + shellQuote(shot) + "\n"
        "kill $pid; wait $pid\n";
    testsupport::CommandResult result =
        run(testsupport::xvfbRun("1024x768x24") + "bash -c " + shellQuote(script) + " 2>&1");

    auto region = ReadRegion(shot, 0, 0, 1024, 768);
    ASSERT_EQ(region.size(), 768u) << "no screenshot\n" << result.output;
    EXPECT_EQ(region[kDiscY][kDiscX], (Pixel{255, 255, 255})) << "no image in the slot: " << shot;
    const Pixel body = region[420][kDiscX];
    EXPECT_FALSE(body == kSilver || body == (Pixel{0, 0, 0}) || body == (Pixel{255, 255, 255})) << shot;
    EXPECT_EQ(region[300][20], (Pixel{0, 0, 0})) << "the slot's background is not black: " << shot;
    EXPECT_EQ(region[410][411], (Pixel{0, 0, 0})) << "no lung in the body: " << shot;
}

}  // namespace
