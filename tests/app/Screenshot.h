#pragma once
// Pixels of a screenshot of the program on a virtual X display, read through
// ImageMagick's text format.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace apptest {

struct Pixel {
    int r = -1, g = -1, b = -1;
    bool operator==(const Pixel&) const = default;
};
inline const Pixel kSilver{192, 192, 192};

// The pixels of a screenshot region, read through ImageMagick's text format
// ("x,y: (r,g,b)  #RRGGBB  ..." per line).
inline std::vector<std::vector<Pixel>> ReadRegion(const std::string& image, int left, int top, int width, int height) {
    std::ostringstream command;
    command << "convert " << testsupport::shellQuote(image) << " -crop " << width << "x" << height << "+" << left
            << "+" << top << " +repage -depth 8 txt:-";
    std::istringstream lines(testsupport::run(command.str()).output);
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

// The shell lines that define probe, waitfor and waitoff: screenshots into
// `screen` (shell-quoted) until the pixel at ($1, $2) has the colour $3, or
// (waitoff) has it no more, up to 60 s each on a busy machine.
inline std::string PixelWaits(const std::string& screen) {
    return "probe() { import -window root " + screen + "; convert " + screen +
           " -crop 1x1+$1+$2 -depth 8 txt:- | grep -q \"#$3\"; }\n"
           "waitfor() { local end=$((SECONDS + 60))\n"
           "  while [ $SECONDS -lt $end ]; do probe $1 $2 $3 && return; sleep 0.1; done; }\n"
           "waitoff() { local end=$((SECONDS + 60))\n"
           "  while [ $SECONDS -lt $end ]; do probe $1 $2 $3 || return; sleep 0.1; done; }\n";
}

// The shell lines that wait for the About window the program opens at
// start and press its Ok: the picture "About.jpg" lies beside the program,
// so Ok stands centred, 28 pixels above the window's bottom.
inline const char* const kCloseAbout =
    "for i in $(seq 200); do xdotool search --onlyvisible --name '^NUV Pylaxon v' >/dev/null 2>&1 && break; sleep 0.1; done\n"
    "sleep 0.3; eval $(xdotool search --onlyvisible --name '^NUV Pylaxon v' getwindowgeometry --shell | head -5)\n"
    "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 28)) click 1\n";

// Whether a box of the region holds a pixel of another colour than `colour`.
inline bool HasNot(const std::vector<std::vector<Pixel>>& region, const Pixel& colour, int left, int top, int width,
                   int height) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (!(region[size_t(y)][size_t(x)] == colour)) return true;
    return false;
}

inline bool HasNonSilver(const std::vector<std::vector<Pixel>>& region, int left, int top, int width, int height) {
    return HasNot(region, kSilver, left, top, width, height);
}

// Black text in a band of rows of the region.
inline bool HasText(const std::vector<std::vector<Pixel>>& region, int top, int height) {
    for (int y = top; y < top + height; ++y)
        for (const Pixel& p : region[y])
            if (p.r >= 0 && p.r < 64 && p.g < 64 && p.b < 64) return true;
    return false;
}

}  // namespace apptest
