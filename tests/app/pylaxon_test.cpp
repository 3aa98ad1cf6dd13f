// The program on a virtual X display: the backdrop with its two buttons, the
// close button ending the process with status 0, the browser over a file set
// and a series ticked and viewed in the first slot, the localizer window over
// the chest's scout and the three MPR planes, and the tool windows and the
// tool bar at work on a viewed series.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/app/DemoRun.h"
#include "tests/app/Screenshot.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace apptest;
using testsupport::run;
using testsupport::shellQuote;
using testsupport::TempDir;

TEST(Pylaxon, ShowsTheBackdropAndItsCloseButtonEndsTheProgram) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    TempDir dir;  // the program's current folder: no settings files, so the area is the whole screen
    const std::string shot = (dir / "shot.png").string();
    const std::string script =
        PixelWaits(shellQuote((dir / "screen.png").string())) + "cd " + shellQuote(dir.path().string()) +
        " && unset QT_QPA_PLATFORM && " + shellQuote(program) +
        " 2>/dev/null & pid=$!\n"
        // The main form, then its backdrop painted.
        "waitwindow 9; waitfor 40 299 C0C0C0; waitstill; import -window root " + shellQuote(shot) + "\n"
        "xdotool mousemove 60 20 click 1\n" + kAwaitExit;
    testsupport::CommandResult result = RunOnDisplay("800x600x24", script);
    EXPECT_NE(result.output.find("status=0"), std::string::npos) << result.output;

    // The backdrop is silver; each button carries a glyph.
    // The About window and the browser stand in the middle; the strip on the left is the backdrop's.
    auto region = ReadRegion(shot, 0, 0, 400, 300);
    ASSERT_EQ(region[299][40], kSilver) << "no silver backdrop in " << shot;
    EXPECT_EQ(region[150][20], kSilver);
    EXPECT_TRUE(HasNonSilver(region, 2, 2, 39, 35)) << "no browser button at (2,2)";
    EXPECT_TRUE(HasNonSilver(region, 41, 2, 39, 35)) << "no close button at (41,2)";
    EXPECT_FALSE(HasNonSilver(region, 0, 45, 85, 255)) << "something besides the backdrop";
}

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

TEST(Pylaxon, TheBrowserListsTheDemonstrationPatients) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    auto keep = [&](int n) { return "cp " + demo.screen + " " + shellQuote(demo.Shot(n)) + "\n"; };
    const std::string band = At(kTreeColumn, kFirstRow + 10);
    testsupport::CommandResult result = demo.Run(
        program, "waitfor " + band + " 808080; " + keep(1) +
                     "xdotool mousemove " + At(kCloseX, kCloseY) + " click 1\n"
                     "waitfor " + band + " C0C0C0; " + keep(2) +
                     // The main form's browser button at (2,2).
                     "xdotool mousemove 20 19 click 1\n"
                     "waitfor " + band + " 808080; " + keep(3) +
                     // The patient's tick box, 37 pixels into its row.
                     "xdotool mousemove " + At(kTreeLeft + 37, kFirstRow + 10) + " click 1\n"
                     "waitoff " + At(kTreeColumn, kFirstRow + kRowHeight + 10) + " 808080; waitoff " +
                     At(kViewLeft + 30, kViewTop + 60) + " C0C0C0; waitstill\n" + demo.Take(4));
    auto image = [&](int n) { return demo.Shot(n); };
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
    // Each band runs across the tree, not only under its first columns.
    auto farRight = ReadRegion(image(1), kTreeLeft + 400, first, 1, 2 * kRowHeight);
    for (int patient = 0; patient < 2; ++patient)
        EXPECT_EQ(farRight[size_t(patient * kRowHeight + 2)][0], kGrey) << "row " << patient << " cut short in " << image(1);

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
// disc below its middle, the slot's background black. The canvas host lies
// below the tool bar at y = 37, the loading form has gone, and a right click
// on the image opens the image menu there.
TEST(Pylaxon, ViewShowsTheTickedSeriesInTheFirstSlot) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    const std::string shot = demo.Shot("shot"), menu = demo.Shot("menu");
    // A right click on the slot's black background, away from the tool windows at
    // the screen's edges; the menu opens to its lower right.
    constexpr int kClickX = 150, kClickY = 250, kItemX = kClickX + 140, kItemY = kClickY + 20;
    testsupport::CommandResult result = demo.Run(
        program, TickAndView() + "waitfor " + At(kDiscX, kDiscY) + " FFFFFF; waitnowindow View; waitstill\n" +
                     demo.Take("shot") +
                     "xwininfo -name Pylaxon | tr -s ' '\n"
                     "for w in $(xdotool search --name '^View$'); do xwininfo -id $w | grep 'Map State' | sed "
                     "'s/^/loading form /'; done\n"
                     "xdotool mousemove " + At(kClickX, kClickY) + " click 3\n"
                     "waitfor " + At(kItemX, kItemY) + " FFFFFF; waitstill\n" + demo.Take("menu"));

    auto region = ReadRegion(shot, 0, 0, 1024, 768);
    ASSERT_EQ(region.size(), 768u) << "no screenshot\n" << result.output;
    EXPECT_EQ(region[kDiscY][kDiscX], (Pixel{255, 255, 255})) << "no image in the slot: " << shot;
    const Pixel body = region[420][kDiscX];
    EXPECT_FALSE(body == kSilver || body == (Pixel{0, 0, 0}) || body == (Pixel{255, 255, 255})) << shot;
    EXPECT_EQ(region[300][20], (Pixel{0, 0, 0})) << "the slot's background is not black: " << shot;
    EXPECT_EQ(region[410][411], (Pixel{0, 0, 0})) << "no lung in the body: " << shot;

    EXPECT_NE(result.output.find("Absolute upper-left X: 0\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Absolute upper-left Y: 37\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Map State: IsViewable"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("loading form"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("loading form Map State: IsViewable"), std::string::npos)
        << "the loading form stayed after the image was shown\n" << result.output;

    // The menu: white where the slot was black, the slot black again to its right.
    auto opened = ReadRegion(menu, 0, 0, 1024, 768);
    ASSERT_EQ(opened.size(), 768u) << "no screenshot of the menu\n" << result.output;
    EXPECT_EQ(region[kItemY][kItemX], (Pixel{0, 0, 0})) << shot;
    for (int y : {kItemY, kClickY + 150, kClickY + 300})
        EXPECT_EQ(opened[size_t(y)][kItemX], (Pixel{255, 255, 255})) << "no menu at y " << y << ": " << menu;
    EXPECT_EQ(opened[kClickY][kClickX + 200], (Pixel{0, 0, 0})) << "the menu reaches too far: " << menu;
    EXPECT_EQ(opened[kDiscY][kDiscX], (Pixel{255, 255, 255})) << "the image went: " << menu;
}

// Both chest series viewed: the slot shows the first slice and the localizer
// window, at the bottom left at 50 %, the scout with the slice's white line.
// Dragging that line up by twelve steps of 4 pixels (past 5 x 0.5 each)
// moves it twelve slices; the release takes the slot there, into the lungs.
TEST(Pylaxon, TheLocalizerWindowShowsTheScoutAndItsDraggedLineMovesTheSlot) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    // The first slice's line on the scout (z -100 at 50 %) and the thirteenth's (z -40).
    constexpr int kLineX = 60, kFirstLineY = 705, kMovedLineY = 662;
    // Above the right lung of the first slice, inside it from the sixth on.
    constexpr int kLungX = 611, kLungY = 320;
    const std::string drag = kDrag + std::string("drag ") + At(kLineX, kFirstLineY) + " " +
                             At(kLineX, kFirstLineY - 12 * 4) + " 12\n";
    testsupport::CommandResult result =
        demo.Run(program, TickChestSeries({0, 1}) + PressCell(kViewLeft + 30) + "waitfor " +
                              At(kLineX, kFirstLineY) + " FFFFFF; waitstill\n" + demo.Take(1) + drag +
                              "waitfor " + At(kLungX, kLungY) + " 000000; waitstill\n" + demo.Take(2));

    const Pixel white{255, 255, 255}, black{0, 0, 0};
    auto before = ReadRegion(demo.Shot(1), 0, 0, 1024, 768);
    ASSERT_EQ(before.size(), 768u) << "no screenshot\n" << result.output;
    EXPECT_EQ(before[495][100], (Pixel{0, 0, 128})) << "no localizer title at the bottom left: " << demo.Shot(1);
    EXPECT_EQ(before[kFirstLineY][kLineX], white) << "no slice line: " << demo.Shot(1);
    EXPECT_EQ(before[kFirstLineY][240], white) << "the line does not cross the scout: " << demo.Shot(1);
    const Pixel scout = before[kFirstLineY - 5][kLineX];
    EXPECT_FALSE(scout == white || scout == black || scout == kSilver) << "no scout under the line: " << demo.Shot(1);
    EXPECT_FALSE(before[kMovedLineY][kLineX] == white) << demo.Shot(1);
    EXPECT_FALSE(before[kLungY][kLungX] == black) << "the slot does not show the first slice: " << demo.Shot(1);

    auto after = ReadRegion(demo.Shot(2), 0, 0, 1024, 768);
    ASSERT_EQ(after.size(), 768u) << "no screenshot\n" << result.output;
    EXPECT_EQ(after[kMovedLineY][kLineX], white) << "the line did not follow the drag: " << demo.Shot(2);
    EXPECT_EQ(after[kFirstLineY][kLineX], scout) << "the old line was not put back: " << demo.Shot(2);
    EXPECT_EQ(after[kLungY][kLungX], black) << "the slot did not go to the chosen slice: " << demo.Shot(2);
}

// MPR of the axial slices: the slot's 2 x 2 matrix holds the axial plane
// (body and the white spine) and the sagittal and coronal planes (grey bands
// of the body), the fourth cell black.
TEST(Pylaxon, MPRShowsTheThreePlanesOfTheAxialSeries) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    const std::string shot = demo.Shot(1);
    constexpr int kSagittalX = 700, kSagittalY = 120;
    testsupport::CommandResult result =
        demo.Run(program, TickChestSeries({1}) + PressCell(kViewLeft + 85 + 30) + "waitfor " +
                              At(kSagittalX, kSagittalY) + " 7F7F7F; waitstill\n" + demo.Take(1));

    auto region = ReadRegion(shot, 0, 0, 1024, 768);
    ASSERT_EQ(region.size(), 768u) << "no screenshot\n" << result.output;
    const Pixel grey{127, 127, 127}, black{0, 0, 0};
    auto whiteIn = [&](int left, int top, int width, int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (region[size_t(y)][size_t(x)] == (Pixel{255, 255, 255})) return true;
        return false;
    };
    // Rows between two slices blend them: the body is grey within a step.
    auto nearGrey = [&](int x, int y) {
        const Pixel p = region[size_t(y)][size_t(x)];
        return std::abs(p.r - 127) <= 2 && std::abs(p.g - 127) <= 2 && std::abs(p.b - 127) <= 2;
    };
    // Axial (top left): the heart at the middle, the spine's white disc below
    // it, at the back, as in the ordinary view.
    const Pixel heart = region[240][255];
    EXPECT_FALSE(heart == black || heart == kSilver || heart == (Pixel{255, 255, 255})) << shot << "\n" << result.output;
    EXPECT_TRUE(whiteIn(200, 280, 110, 110)) << "no spine at the back of the axial plane: " << shot;
    EXPECT_FALSE(whiteIn(200, 110, 110, 100)) << "the axial plane is upside down: " << shot;
    // Sagittal (top right): the spine at the back (left), the body stretched
    // by the slices' spacing over the pixels' from near the top of the cell
    // to near its bottom.
    EXPECT_EQ(region[kSagittalY][kSagittalX], grey) << shot;
    EXPECT_TRUE(whiteIn(620, 200, 80, 60)) << "no spine at the back of the sagittal plane: " << shot;
    EXPECT_TRUE(nearGrey(880, 300)) << "the sagittal plane is not stretched: " << shot;
    // Coronal (bottom left): the body's side band as high.
    for (const int y : {450, 565, 700}) EXPECT_TRUE(nearGrey(60, y)) << "coronal plane at y " << y << ": " << shot;
    // The fourth cell holds nothing (the MPR window stands at its right).
    EXPECT_EQ(region[450][600], black) << shot;
}

// A box inside the first slot that no tool window covers.
constexpr int kImageLeft = 300, kImageTop = 150, kImageWidth = 400, kImageHeight = 500;

// View of the chest series, then the tool windows at work: the navigator's
// Next held, the cine played and stopped, a preset of the table the test
// writes, Save to File with a typed name; the tool bar's close button ends
// the program with status 0.
TEST(Pylaxon, TheToolWindowsActOnTheViewedSeries) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    NUV_REQUIRE_PYTHON_MODULES("PIL, pydicom");
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    // A CT preset that turns the body black.
    testsupport::writeText(demo.Folder() / "PresetWL.ini",
                           "[0]\ns_modality=\ns_caption=\ns_window=\ns_level=\n"
                           "[1]\ns_modality=CT\ns_caption=Dark\ns_window=10\ns_level=3000\n");
    auto shot = [&](const std::string& name) { return demo.Shot(name); };
    auto take = [&](const std::string& name) { return demo.Take(name); };
    const std::string saved = (demo.dir / "saved.jpg").string();
    // The image's box, which the steps below wait to change.
    const std::string box = std::to_string(kImageWidth) + "x" + std::to_string(kImageHeight) + "+" +
                            std::to_string(kImageLeft) + "+" + std::to_string(kImageTop);
    auto changed = [&](const std::string& name) { return "waitchange " + shellQuote(shot(name)) + " " + box + "; "; };
    const std::string script =
        kToolWindowClick + TickAndView() +
        "waitfor " + At(kDiscX, kDiscY) + " FFFFFF; waitstill\n" + take("first") +
        // Next once; First; Next held until it has stepped twice; Previous once.
        "spot Navigator 91 33; xdotool click 1; " + changed("first") + "waitstill\n" + take("second") +
        "spot Navigator 16 33; xdotool click 1; waitsame " + shellQuote(shot("first")) + " " + box + "\n"
        "spot Navigator 91 33; xdotool mousedown 1; " + changed("first") + changed("second") +
        "xdotool mouseup 1; waitstill\n" + take("released") +
        "spot Navigator 66 33; xdotool click 1; " + changed("released") + "waitstill\n" + take("held") +
        // The cine panel is open: play, a shot once it has moved on and another once it moves again; stop,
        // two shots 200 ms apart once it rests.
        "spot Navigator 16 -13; xdotool click 1; " + changed("held") + "\n" + take("play1") + changed("play1") +
        "\n" + take("play2") +
        "spot Navigator 16 -13; xdotool click 1; waitstill\n" + take("stop1") + "sleep 0.2\n" + take("stop2") +
        // The preset: the window/level window, its preset panel, the last item (the CT submenu), its item.
        "xdotool mousemove " + At(kWindowLevelX, kToolBarY) + " click 1; waitwindow WindowLevel; waitstill\n" +
        take("before") +
        "spot WindowLevel 15 31; waitanswer xdotool click 1\n"
        "waitanswer xdotool key Up; waitanswer xdotool key Right; xdotool key Return; " + changed("before") +
        "waitstill\n" + take("preset") +
        // Save to File: the name typed into the dialog.
        "xdotool mousemove " + At(kSaveToFileX, kToolBarY) + " click 1; waitwindow 'Save Image '; waitfocus 'Save Image '\n"
        "xdotool type --delay 20 " + shellQuote(saved) + "; waitstill; xdotool key Return\n"
        "waitfile " + shellQuote(saved) + "\n"
        "xdotool mousemove " + At(kToolBarCloseX, kToolBarY) + " click 1\n" + kAwaitExit;
    testsupport::CommandResult result = demo.Run(program, script);
    auto image = [&](const std::string& name) {
        return ReadRegion(shot(name), kImageLeft, kImageTop, kImageWidth, kImageHeight);
    };

    ASSERT_EQ(ReadRegion(shot("first"), 0, 0, 1024, 768)[kDiscY][kDiscX], (Pixel{255, 255, 255}))
        << "no image in the slot: " << shot("first") << "\n" << result.output;
    EXPECT_NE(image("first"), image("second")) << "Next did not step";
    EXPECT_NE(image("held"), image("first")) << "holding Next stepped only once: " << shot("held");
    EXPECT_NE(image("play1"), image("play2")) << "the cine does not play";
    EXPECT_EQ(image("stop1"), image("stop2")) << "the cine did not stop";
    const Pixel bodyBefore = ReadRegion(shot("before"), 0, 0, 1024, 768)[420][kDiscX];
    const Pixel bodyAfter = ReadRegion(shot("preset"), 0, 0, 1024, 768)[420][kDiscX];
    EXPECT_NE(bodyBefore, bodyAfter) << "the CT preset changed nothing: " << shot("preset");
    EXPECT_EQ(bodyAfter, (Pixel{0, 0, 0})) << shot("preset");

    // The saved JPEG as PIL decodes it: the size of the image drawn in the
    // slot, which shows the chest series unzoomed, so its columns and rows as
    // pydicom reads them.
    const std::string decode =
        "import sys, os, pydicom\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]); im.load(); print(im.format, im.size[0], im.size[1])\n"
        "for root, _, names in os.walk(sys.argv[2]):\n"
        "    for n in names:\n"
        "        try: d = pydicom.dcmread(os.path.join(root, n), stop_before_pixels=True)\n"
        "        except Exception: continue\n"
        "        if d.get('SeriesDescription') == 'Chest axial 5 mm' and int(d.get('InstanceNumber', 0)) == 1:\n"
        "            print('JPEG', d.Columns, d.Rows)\n";
    const testsupport::CommandResult size = run(shellQuote(testsupport::python3()) + " -c " + shellQuote(decode) +
                                                " " + shellQuote(saved) + " " + shellQuote(demo.Folder().string()) + " 2>&1");
    std::istringstream sizes(size.output);
    std::string decoded, shown;
    std::getline(sizes, decoded);
    std::getline(sizes, shown);
    EXPECT_EQ(decoded.rfind("JPEG ", 0), 0u) << size.output << result.output;
    EXPECT_EQ(decoded, shown) << size.output;
    EXPECT_NE(result.output.find("status=0"), std::string::npos) << result.output;
}

// The tool bar's close button ends the program at once while the series is still loading.
TEST(Pylaxon, TheToolBarsCloseEndsTheProgramWhileASeriesLoads) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    testsupport::CommandResult result = demo.Run(
        program, TickAndView() +
                     // The tool bar comes with the first image of the series; close at once.
                     "waitoff " + At(kToolBarCloseX - 20, 2) + " C0C0C0\n"
                     "xdotool mousemove " + At(kToolBarCloseX, kToolBarY) + " click 1\n" + kAwaitExit);
    EXPECT_NE(result.output.find("status=0"), std::string::npos) << result.output;
}

}  // namespace
