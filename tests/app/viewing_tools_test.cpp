// The viewing tools on the program's own screen, over the demonstration
// chest series in the first slot: the slice as `dicomtool render` draws it,
// unzoomed and zoomed, turned and mirrored by the rotation window's buttons
// as numpy turns that picture, and each measurement kind drawn with the
// mouse and deleted again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/DemoRun.h"
#include "tests/support/TestSupport.h"

namespace {

using apptest::At;
using apptest::DemoRun;
using apptest::kDiscX;
using apptest::kDiscY;
using apptest::kDrag;
using apptest::kToolBarY;
using apptest::kToolWindowClick;
using apptest::kViewLeft;
using apptest::PressCell;
using apptest::TickChestSeries;
using testsupport::shellQuote;

// The tool bar's Rotation, Zoom and Measurement buttons.
constexpr int kRotationX = 207, kZoomX = 269, kMeasurementX = 331;
// The first slot over the whole screen: its one cell's picture area, below
// the cell's caption, and the 512 x 512 slices unzoomed in its middle.
constexpr int kCellLeft = 4, kCellTop = 83, kCellWidth = 1015, kCellHeight = 680;
constexpr int kImageLeft = 255, kImageTop = 167, kImageSize = 512;
// The top edge of the nodule in the left lung: grey only in the slice
// through its middle, the nineteenth.
constexpr int kNoduleX = 632, kNoduleTopY = 361;
// Where the pointer waits between actions: on the slot's black, away from
// the image and the tool windows, so that no tooltip covers what is compared.
const std::string kPark = "xdotool mousemove 150 700; ";

// The navigator's first place is the bottom right, over a corner of the
// image; the part of the image watched for a change leaves that corner out,
// as the navigator's caption changes colour when another window is activated.
constexpr int kNavigatorLeft = 753;
std::string WatchedGeometry() {
    return std::to_string(kNavigatorLeft - kImageLeft) + "x" + std::to_string(kImageSize) + "+" +
           std::to_string(kImageLeft) + "+" + std::to_string(kImageTop);
}

// Compares the slot's cell with a rendered slice turned by numpy, placed in
// the middle of a black cell: argv[1] the cell "left,top,width,height",
// argv[2] the rectangles left out of every comparison ("x,y,w,h;..."), then
// NAME=TURN=PGM=SCREENSHOT=RECTANGLES items, the rectangles left out of that
// one. Prints per item its name, the number of compared pixels more than one
// grey level off and the number of pixels that the turn changes.
const char* const kCompareTurns = R"(
import sys
import numpy as np
from PIL import Image
left, top, width, height = (int(v) for v in sys.argv[1].split(','))
turns = {'none': lambda a: a, 'rot180': lambda a: np.rot90(a, 2), 'left90': lambda a: np.rot90(a, 1),
         'right90': lambda a: np.rot90(a, -1), 'fliplr': np.fliplr, 'flipud': np.flipud}
for item in sys.argv[3:]:
    name, turn, pgm, shot, boxes = item.split('=')
    keep = np.ones((height, width), bool)
    for box in filter(None, (sys.argv[2] + ';' + boxes).split(';')):
        x, y, w, h = (int(v) for v in box.split(','))
        keep[max(y - top, 0):max(y - top + h, 0), max(x - left, 0):max(x - left + w, 0)] = False
    rendered = np.asarray(Image.open(pgm)).astype(int)
    picture = turns[turn](rendered)
    expected = np.zeros((height, width), int)
    y0, x0 = (height - picture.shape[0]) // 2, (width - picture.shape[1]) // 2
    expected[y0:y0 + picture.shape[0], x0:x0 + picture.shape[1]] = picture
    screen = np.asarray(Image.open(shot).convert('RGB')).astype(int)[top:top + height, left:left + width]
    off = (np.abs(screen - expected[:, :, None]).max(axis=2) > 1) & keep
    print(name, int(off.sum()), int(picture.shape != rendered.shape or (picture != rendered).sum()))
)";

// The rectangles of the four orientation letters, which stand in the middle
// of the shown image's edges (of the cell's, where the image is larger): the
// top and bottom letters' centres at x 510, the left and right ones' at y 423.
std::string LetterBoxes(int top, int left, int right, int bottom) {
    std::string boxes;
    const std::pair<int, int> centres[] = {{510, top}, {left, 423}, {right, 423}, {510, bottom}};
    for (const auto& [x, y] : centres) boxes += std::to_string(x - 15) + "," + std::to_string(y - 15) + ",30,30;";
    return boxes;
}

// Compares screenshots with one taken before: argv[1] the region
// "left,top,width,height", argv[2] the earlier screenshot, then
// SCREENSHOT=x,y;x,y... Prints per screenshot the number of pixels of the
// region that changed, then for each point 1 when a pixel within two of it
// changed, else 0.
const char* const kCompareChanges = R"(
import sys
import numpy as np
from PIL import Image
left, top, width, height = (int(v) for v in sys.argv[1].split(','))
load = lambda name: np.asarray(Image.open(name).convert('RGB')).astype(int)
before = load(sys.argv[2])
for item in sys.argv[3:]:
    shot, points = item.split('=', 1)
    changed = (load(shot) != before).any(axis=2)
    flags = []
    for point in filter(None, points.split(';')):
        x, y = (int(v) for v in point.split(','))
        flags.append(str(int(changed[y - 2:y + 3, x - 2:x + 3].any())))
    print(int(changed[top:top + height, left:left + width].sum()), *flags)
)";

std::vector<std::vector<int>> Numbers(const std::string& output) {
    std::vector<std::vector<int>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<int> row;
        std::string word;
        while (words >> word) {
            char* end = nullptr;
            const long value = std::strtol(word.c_str(), &end, 10);
            if (end != word.c_str() && *end == '\0') row.push_back(int(value));
        }
        rows.push_back(row);
    }
    return rows;
}

// The program started in a new demonstration set, with a configuration
// folder of its own: the tool windows stand at their first places, whatever
// other runs kept.
class ViewingTools : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
        NUV_REQUIRE_PYTHON_MODULES("numpy, PIL");
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(demo.made, "");
    }

    const char* program = std::getenv("NUV_PYLAXON");
    DemoRun demo;
    testsupport::EnvScope config{"XDG_CONFIG_HOME", (demo.dir / "config").c_str()};
};

// The nineteenth slice of the chest series in the first slot, stepped to
// with the navigator: the cell equals `dicomtool render` of its file at its
// own window and the cell's size, unzoomed, placed in the cell's middle
// (within one grey level, away from the orientation letters and the tool
// windows). Each of the rotation window's first five buttons turns that
// picture as its hint says, as numpy's rot90 turns it (the fourth, "Flip
// Horizontal", mirrors it left to right, the fifth, "Flip Vertical", top to
// bottom); Reset gives it back. At 150 % typed into the zoom window the cell
// equals the rendering at that zoom.
TEST_F(ViewingTools, TheSlotShowsTheRenderedSliceAtItsZoomAndTheRotationButtonsTurnItAsNumpyDoes) {
    const std::string image = WatchedGeometry(), original = shellQuote(demo.Shot("none"));
    // The rotation window's buttons from its left, 34 pixels down; Reset last.
    struct Turn {
        const char* name;
        int x;
    };
    const Turn turns[] = {{"rot180", 15}, {"left90", 44}, {"right90", 73}, {"fliplr", 102}, {"flipud", 131}};
    constexpr int kResetX = 160, kButtonY = 34;
    std::string lines = kToolWindowClick + TickChestSeries({1}) + PressCell(kViewLeft + 30) + "waitfor " +
                        At(kDiscX, kDiscY) +
                        " FFFFFF\n"
                        "for i in $(seq 18); do spot Navigator 91 33; xdotool click 1; done\n" +
                        kPark + "waitoff " + At(kNoduleX, kNoduleTopY) + " 000000; waitstill\n" + demo.Take("none") +
                        "xdotool mousemove " + At(kRotationX, kToolBarY) +
                        " click 1; waitwindow Rotation; waitstill\n";
    for (const Turn& turn : turns) {
        const std::string name = turn.name;
        lines += "spot Rotation " + std::to_string(turn.x) + " " + std::to_string(kButtonY) + "; xdotool click 1; " +
                 kPark + "waitchange " + original + " " + image + "; waitstill\n" + demo.Take(name) +
                 "spot Rotation " + std::to_string(kResetX) + " " + std::to_string(kButtonY) + "; xdotool click 1; " +
                 kPark + "waitsame " + original + " " + image + "; waitstill\n" + demo.Take(name + "-reset");
    }
    // The zoom window's field, 22 pixels from its left.
    lines += "xdotool mousemove " + At(kZoomX, kToolBarY) + " click 1; waitwindow Zoom; waitstill\n"
             "spot Zoom 22 34; xdotool click 1; waitfocus Zoom\n"
             "xdotool key ctrl+a; xdotool type 150; xdotool key Return; " +
             kPark + "waitchange " + original + " " + image + "; waitstill\n" + demo.Take("zoomed");
    const testsupport::CommandResult result = demo.Run(program, lines);

    // The slice's own rendering at its first window (the one shown) and the
    // cell's size, unzoomed and at 150 %.
    const std::string file = (demo.Folder() / "SE000002" / "IM000019").string();
    const std::string size = std::to_string(kCellWidth) + "x" + std::to_string(kCellHeight);
    const std::string slice = (demo.dir / "slice.pgm").string(), zoomed = (demo.dir / "zoomed.pgm").string();
    for (const auto& [out, zoom] : {std::pair{slice, "1"}, std::pair{zoomed, "1.5"}}) {
        const testsupport::CommandResult render =
            testsupport::run(shellQuote(testsupport::dicomtool()) + " render " + shellQuote(file) + " " +
                             shellQuote(out) + " --wl 40,400 --zoom " + zoom + " --size " + size + " 2>&1");
        ASSERT_EQ(render.status, 0) << render.output;
    }

    // Left out of every comparison: the navigator at the bottom right and the
    // rotation and zoom windows at the top.
    const std::string windows = std::to_string(kNavigatorLeft) + ",666,264,85;838,107,177,49;106,107,173,49";
    const std::string letters = LetterBoxes(178, 265, 755, 667);
    auto item = [&](const std::string& name, const std::string& turn, const std::string& pgm,
                    const std::string& boxes) {
        return " " + shellQuote(name + "=" + turn + "=" + pgm + "=" + demo.Shot(name) + "=" + boxes);
    };
    std::string items = item("none", "none", slice, letters) + item("zoomed", "none", zoomed, LetterBoxes(95, 137, 882, 750));
    for (const Turn& turn : turns)
        items += item(turn.name, turn.name, slice, letters) + item(turn.name + std::string("-reset"), "none", slice, letters);
    const testsupport::CommandResult compared = testsupport::run(
        shellQuote(testsupport::python3()) + " -c " + shellQuote(kCompareTurns) + " " +
        std::to_string(kCellLeft) + "," + std::to_string(kCellTop) + "," + std::to_string(kCellWidth) + "," +
        std::to_string(kCellHeight) + " " + shellQuote(windows) + items + " 2>&1");
    std::istringstream rows(compared.output);
    std::map<std::string, std::pair<int, int>> off;  // name: pixels off, pixels the turn changes
    for (std::string name; rows >> name;) rows >> off[name].first >> off[name].second;
    ASSERT_EQ(off.size(), 12u) << compared.output << result.output;

    EXPECT_EQ(off["none"].first, 0) << "the slot is not the rendered slice: " << demo.Shot("none");
    for (const Turn& turn : turns) {
        const std::string name = turn.name;
        EXPECT_GT(off[name].second, 5000) << name << " hardly changes the slice; the check would be blind";
        EXPECT_EQ(off[name].first, 0) << name << " is not turned as numpy turns it: " << demo.Shot(name);
        EXPECT_EQ(off[name + "-reset"].first, 0) << "Reset after " << name << ": " << demo.Shot(name + "-reset");
    }
    EXPECT_EQ(off["zoomed"].first, 0) << "the slot at 150 % is not the rendering at 1.5: " << demo.Shot("zoomed");
}

// Each kind of the measurement window drawn with the mouse over the first
// slice changes the pixels on its shape; Delete (the window's button, or the
// key) takes it away and the image is as it was.
TEST_F(ViewingTools, EachMeasurementKindDrawnWithTheMouseShowsAndDeleteRemovesIt) {
    const std::string image = WatchedGeometry(), before = shellQuote(demo.Shot("before"));
    // Each kind: its button in the measurement window (from its left, 34
    // pixels down), the drag, how it is deleted and points on its shape. A
    // line or angle drag moves the point that starts 10 (line) or 20
    // (angle) pixels right of and below the press, the angle's vertex 10
    // pixels from it; the ellipse's bottom follows the drag, its sides
    // widening with it about its middle.
    constexpr int kDeleteX = 189, kButtonY = 34;
    const std::string deleteButton = "spot Measurement " + std::to_string(kDeleteX) + " " + std::to_string(kButtonY) +
                                     "; xdotool click 1; ";
    const std::string deleteKey = "xdotool key Delete; ";
    struct Kind {
        std::string name;
        int button;
        int pressX, pressY, releaseX, releaseY;
        std::string remove;
        std::string points;
    };
    const Kind kinds[] = {
        {"line", 15, 330, 610, 690, 620, deleteButton, "422,615;515,620;607,625"},
        {"angle", 44, 330, 610, 690, 620, deleteKey, "335,615;432,625;525,630;617,635"},
        {"pixel", 73, 560, 520, 560, 520, deleteButton, "560,520"},
        {"ellipse", 102, 510, 300, 560, 330, deleteKey, "495,307;560,284;625,307;560,329"},
    };
    std::string lines = kToolWindowClick + std::string(kDrag) + TickChestSeries({1}) + PressCell(kViewLeft + 30) +
                        "waitfor " + At(kDiscX, kDiscY) +
                        " FFFFFF; waitstill\n"
                        "xdotool mousemove " + At(kMeasurementX, kToolBarY) + " click 1; waitwindow Measurement\n" +
                        kPark + "waitstill\n" + demo.Take("before");
    for (const Kind& kind : kinds) {
        lines += "spot Measurement " + std::to_string(kind.button) + " " + std::to_string(kButtonY) +
                 "; xdotool click 1\n"
                 "drag " + At(kind.pressX, kind.pressY) + " " + At(kind.releaseX, kind.releaseY) + " 8; " + kPark +
                 "waitchange " + before + " " + image + "; waitstill\n" + demo.Take(kind.name) + kind.remove + kPark +
                 "waitsame " + before + " " + image + "; waitstill\n" + demo.Take(kind.name + "-deleted");
    }
    const testsupport::CommandResult result = demo.Run(program, lines);

    std::string items;
    for (const Kind& kind : kinds)
        items += " " + shellQuote(demo.Shot(kind.name) + "=" + kind.points) + " " +
                 shellQuote(demo.Shot(kind.name + "-deleted") + "=");
    const testsupport::CommandResult compared = testsupport::run(
        shellQuote(testsupport::python3()) + " -c " + shellQuote(kCompareChanges) + " " +
        std::to_string(kImageLeft) + "," + std::to_string(kImageTop) + "," + std::to_string(kNavigatorLeft - kImageLeft) +
        "," + std::to_string(kImageSize) + " " + before + items + " 2>&1");
    const std::vector<std::vector<int>> rows = Numbers(compared.output);
    ASSERT_EQ(rows.size(), 2 * std::size(kinds)) << compared.output << result.output;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const Kind& kind = kinds[k];
        const std::vector<int>& drawn = rows[2 * k];
        const std::vector<int>& deleted = rows[2 * k + 1];
        ASSERT_FALSE(drawn.empty()) << compared.output;
        EXPECT_GT(drawn[0], 0) << "no " << kind.name << " drawn: " << demo.Shot(kind.name);
        for (size_t p = 1; p < drawn.size(); ++p)
            EXPECT_EQ(drawn[p], 1) << "the " << kind.name << " misses its point " << p << ": " << demo.Shot(kind.name);
        ASSERT_FALSE(deleted.empty()) << compared.output;
        EXPECT_EQ(deleted[0], 0) << "Delete left the " << kind.name << ": " << demo.Shot(kind.name + "-deleted");
    }
}

}  // namespace
