// The program on a virtual X display: the backdrop with its two buttons, and
// the close button ending the process with status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

using testsupport::run;
using testsupport::shellQuote;
using testsupport::TempDir;

struct Pixel {
    int r = -1, g = -1, b = -1;
    bool operator==(const Pixel&) const = default;
};
const Pixel kSilver{192, 192, 192};

// The pixels of a screenshot region, read through ImageMagick's text format
// ("x,y: (r,g,b)  #RRGGBB  ..." per line).
std::vector<std::vector<Pixel>> ReadRegion(const std::string& image, int left, int top, int width, int height) {
    std::ostringstream command;
    command << "convert " << shellQuote(image) << " -crop " << width << "x" << height << "+" << left << "+" << top
            << " +repage -depth 8 txt:-";
    std::istringstream lines(run(command.str()).output);
    std::vector<std::vector<Pixel>> pixels(height, std::vector<Pixel>(width));
    std::string line;
    while (std::getline(lines, line)) {
        int x, y;
        unsigned rgb;
        size_t hash = line.find('#');
        if (line.empty() || line[0] == '#' || hash == std::string::npos) continue;
        if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2 || std::sscanf(line.c_str() + hash + 1, "%6x", &rgb) != 1)
            continue;
        if (x < width && y < height) pixels[y][x] = {int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
    }
    return pixels;
}

bool HasNonSilver(const std::vector<std::vector<Pixel>>& region, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (!(region[y][x] == kSilver)) return true;
    return false;
}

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
        run("xvfb-run -a -s '-screen 0 800x600x24' bash -c " + shellQuote(script) + " 2>&1");
    EXPECT_NE(result.output.find("status=0"), std::string::npos) << result.output;

    // The backdrop is silver; each button carries a glyph.
    auto region = ReadRegion(shot, 0, 0, 400, 300);
    ASSERT_EQ(region[299][399], kSilver) << "no silver backdrop in " << shot;
    EXPECT_EQ(region[150][200], kSilver);
    EXPECT_TRUE(HasNonSilver(region, 2, 2, 39, 35)) << "no browser button at (2,2)";
    EXPECT_TRUE(HasNonSilver(region, 41, 2, 39, 35)) << "no close button at (41,2)";
    EXPECT_FALSE(HasNonSilver(region, 100, 60, 300, 240)) << "something besides the backdrop";
}

}  // namespace
