// MPR of the demo chest series in the program on a virtual X display: the
// axial plane against `dicomtool render` of the slices, the MPR algorithm
// window in the navigator's place, and the slab settings applied from it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/app/DemoRun.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace apptest;
using testsupport::shellQuote;

// The axial plane's image on a 1024 x 768 screen: the first cell of the
// slot's 2 x 2 matrix less its bevels, caption and value line. The 512 x 512
// plane is shown at zoom 1, so the image control holds its middle.
constexpr int kAxialLeft = 4, kAxialTop = 83, kAxialWidth = 504, kAxialHeight = 298;
// Where the other two planes' images lie (right of the sagittal one the slice indicator).
constexpr int kSagittalLeft = 516, kCoronalTop = 430, kPlaneWidth = 460;
// A pixel of the sagittal plane's body, and one in the axial plane's right
// lung that the heart of the slices below the shown one covers.
constexpr int kSagittalX = 700, kSagittalY = 120, kLungX = 215, kLungY = 193;

// The controls of the MPR window ("MPR View"), from its top left.
const char* const kMIP = "20 107";
const char* const kDepth = "94 131";
const char* const kApply = "24 179";
const char* const kDefault = "115 179";

// Compares the screenshots with numpy: argv[1] dicomtool, argv[2] the axial
// series' folder, argv[3] a folder for the renders, argv[4..6] the planes
// shown first, after MIP at depth 7, after Default. Every slice is rendered
// at the axial image's size and the series' window; the letters at the
// image's edges and the slice indicator on its right are left out. Prints
// "key value" lines.
const char* const kCompare = R"(
import os, subprocess, sys
import numpy as np
from PIL import Image
tool, series, out = sys.argv[1:4]
shots = [np.asarray(Image.open(p).convert('RGB')).astype(int) for p in sys.argv[4:7]]
L, T, W, H, SL, CT, PW = [int(v) for v in sys.argv[7:14]]
grey = lambda shot: shot[:, :, 0]
mask = np.ones((H, W), bool)
mask[:, W - 40:] = False                             # the slice indicator
mask[:22, W // 2 - 14:W // 2 + 10] = False           # A
mask[H - 22:, W // 2 - 14:W // 2 + 10] = False       # P
mask[H // 2 - 12:H // 2 + 12, :20] = False           # R
axial = lambda shot: grey(shot)[T:T + H, L:L + W]
renders = []
for name in sorted(os.listdir(series)):
    target = os.path.join(out, name + '.pgm')
    subprocess.run([tool, 'render', os.path.join(series, name), target, '--size', '%dx%d' % (W, H),
                    '--wl', '40,400'], check=True)
    renders.append(np.asarray(Image.open(target)).astype(int))
print('slices', len(renders))
worst = lambda a, b: int(np.abs(a - b)[mask].max())
first, mip = axial(shots[0]), axial(shots[1])
print('grey', int(all((s[T:T + H, L:L + W, 0:1] == s[T:T + H, L:L + W])[mask].all() for s in shots)))
shown = min(range(len(renders)), key=lambda k: worst(renders[k], first))
print('shown', shown + 1, worst(renders[shown], first))
# The slab of seven slices that holds the shown one, whichever way the planes count.
runs = [(a, a + 6) for a in (shown - 6, shown) if a >= 0 and a + 7 <= len(renders)]
best = min(runs, key=lambda r: worst(np.max(renders[r[0]:r[1] + 1], axis=0), mip))
print('mip', best[0] + 1, best[1] + 1, worst(np.max(renders[best[0]:best[1] + 1], axis=0), mip))
print('mip-changed', int((mip != first)[mask].sum()), 'mip-darker', int((mip < first)[mask].sum()))
planes = {'axial': (slice(T, T + H), slice(L, L + W - 40)), 'sagittal': (slice(T, T + H), slice(SL, SL + PW)),
          'coronal': (slice(CT, CT + H), slice(L, L + PW))}
for name, area in planes.items():
    print(name + '-mip-changed', int((grey(shots[1])[area] != grey(shots[0])[area]).sum()),
          name + '-default-changed', int((grey(shots[2])[area] != grey(shots[0])[area]).sum()))
)";

// The numbers after each key of the script's output.
std::map<std::string, std::vector<int>> Values(const std::string& output) {
    std::map<std::string, std::vector<int>> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, word;
        while (words >> word) {
            char* end = nullptr;
            const long number = std::strtol(word.c_str(), &end, 10);
            if (!word.empty() && *end == '\0') values[key].push_back(int(number));
            else key = word;
        }
    }
    return values;
}

// M P R of the chest's axial slices: the axial plane shows one of them as
// `dicomtool render` draws it; the MPR window stands where the navigator
// would, bottom edges aligned; MIP at depth 7 shows the maximum of seven
// slices from the shown one, and Default gives the planes back. The
// navigator, called up last from the tool bar, shows its place.
TEST(PylaxonMPR, TheAxialPlaneMatchesTheRenderedSliceAndTheMPRWindowAppliesTheSlab) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    NUV_REQUIRE_PYTHON_MODULES("numpy, PIL");
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    DemoRun demo;
    ASSERT_EQ(demo.made, "");
    // The tool windows at their designed places, not where another run left them.
    const std::string config = (demo.dir / "config").string();
    testsupport::EnvScope settings{"XDG_CONFIG_HOME", config.c_str()};
    // The tool bar's Stack Navigator button.
    constexpr int kStackNavigatorX = 114;
    const std::string lines =
        std::string(kToolWindowClick) +
        "place() { echo \"$1\"; waitplace \"^$1\\$\"; "
        "echo X=$X; echo Y=$Y; echo WIDTH=$WIDTH; echo HEIGHT=$HEIGHT; }\n" +
        TickChestSeries({1}) + PressCell(kViewLeft + 85 + 30) + "waitfor " + At(kSagittalX, kSagittalY) +
        " 7F7F7F; waitwindow 'MPR View'; waitstill\n" + demo.Take("planes") +
        "place 'MPR View'\n"
        "spot 'MPR View' " + kMIP + "; waitanswer xdotool click 1\n"
        "spot 'MPR View' " + kDepth + "; waitanswer xdotool click 1 key ctrl+a type 7\n"
        "spot 'MPR View' " + kApply + "; xdotool click 1\n"
        "waitoff " + At(kLungX, kLungY) + " 000000; waitstill\n" + demo.Take("mip") +
        "spot 'MPR View' " + kDefault + "; xdotool click 1\n"
        "waitfor " + At(kLungX, kLungY) + " 000000; waitstill\n" + demo.Take("default") +
        "xdotool mousemove " + At(kStackNavigatorX, kToolBarY) + " click 1; waitwindow Navigator; waitstill\n"
        "place Navigator\nplace 'MPR View'\n";
    const testsupport::CommandResult result = demo.Run(program, lines);

    // The windows' places: "MPR View" before the settings were applied, the navigator, "MPR View" again.
    std::vector<std::map<std::string, int>> places;
    std::istringstream output(result.output);
    for (std::string line; std::getline(output, line);) {
        if (line == "MPR View" || line == "Navigator") places.emplace_back();
        const size_t equals = line.find('=');
        if (!places.empty() && equals != std::string::npos)
            places.back()[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    ASSERT_EQ(places.size(), 3u) << result.output;
    const auto& mpr = places[0];
    const auto& navigator = places[1];
    ASSERT_EQ(mpr.count("HEIGHT") + navigator.count("HEIGHT"), 2u) << result.output;
    EXPECT_EQ(mpr.at("X"), navigator.at("X")) << result.output;
    EXPECT_EQ(mpr.at("Y") + mpr.at("HEIGHT"), navigator.at("Y") + navigator.at("HEIGHT")) << result.output;
    EXPECT_GE(mpr.at("Y"), 37) << "the MPR window reaches over the tool bar\n" << result.output;
    EXPECT_EQ(places[2], mpr) << "the MPR window moved";

    const std::filesystem::path renders = demo.dir / "renders";
    std::filesystem::create_directories(renders);
    std::string command = shellQuote(testsupport::python3()) + " -c " + shellQuote(kCompare) + " " +
                          shellQuote(testsupport::dicomtool()) + " " +
                          shellQuote((demo.Folder() / "SE000002").string()) + " " + shellQuote(renders.string());
    for (const char* shot : {"planes", "mip", "default"}) command += " " + shellQuote(demo.Shot(shot));
    for (int number : {kAxialLeft, kAxialTop, kAxialWidth, kAxialHeight, kSagittalLeft, kCoronalTop, kPlaneWidth})
        command += " " + std::to_string(number);
    const testsupport::CommandResult compared = testsupport::run(command + " 2>&1");
    const auto values = Values(compared.output);
    const std::string context = compared.output + "\nscreenshots in " + demo.dir.path().string();
    ASSERT_EQ(values.count("shown"), 1u) << context << "\n" << result.output;
    EXPECT_EQ(values.at("grey"), std::vector<int>{1}) << context;
    EXPECT_EQ(values.at("slices"), std::vector<int>{40}) << context;

    // The axial plane is one of the slices, within one grey level.
    EXPECT_LE(values.at("shown")[1], 1) << context;
    // MIP at depth 7: the maximum of the shown slice and six neighbours,
    // brighter than the slice alone in places and nowhere darker.
    ASSERT_EQ(values.at("mip").size(), 3u) << context;
    EXPECT_EQ(values.at("mip")[1] - values.at("mip")[0], 6) << context;
    EXPECT_LE(values.at("mip")[2], 1) << context;
    EXPECT_GT(values.at("mip-changed")[0], 1000) << context;
    EXPECT_EQ(values.at("mip-darker")[0], 0) << context;
    // The coronal plane's slab of seven rows changes it too (the sagittal
    // plane, at the body's middle, has its widest column there already);
    // Default gives all three planes back.
    EXPECT_GT(values.at("axial-mip-changed")[0], 0) << context;
    EXPECT_GT(values.at("coronal-mip-changed")[0], 0) << context;
    for (const char* plane : {"axial", "sagittal", "coronal"})
        EXPECT_EQ(values.at(std::string(plane) + "-default-changed")[0], 0) << plane << " after Default\n" << context;
}

}  // namespace
