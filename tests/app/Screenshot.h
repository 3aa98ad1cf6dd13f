#pragma once
// Pixels of a screenshot of the program on a virtual X display, read through
// ImageMagick's text format.
#include <gtest/gtest.h>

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

// The shell lines that define the waits, one per kind of thing a test waits
// for. Each looks every 0.1 s for up to 60 s (generous on a busy machine);
// past that, or once the program ($pid, when set) has ended while it waits
// for something else, it prints a line "wait gave up: ..." saying what it
// waited for and where a screenshot of that moment is kept (the test's own
// folder goes with the test), and ends the script with status 1
// (RunOnDisplay fails the test with that line). Screenshots go into `screen`
// (shell-quoted).
//   waitfor X Y RGB, waitoff X Y RGB   the pixel at (X, Y) has the colour RGB ("C0C0C0"), has it no more
//   waitstill                          two screenshots in a row are the same: the screen is at rest
//   waitchange SHOT [WxH+X+Y], waitsame SHOT [WxH+X+Y]
//                                      the region (the whole screen) differs from that of the screenshot
//                                      SHOT, equals it again
//   waitanswer COMMAND...              runs COMMAND (a key or a click), then waits for the screen to
//                                      change and come to rest: a menu opened, stepped through or closed
//   waitwindow TITLE, waitnowindow TITLE   a window of that title is shown, none is
//   waitplace PATTERN                  the place of the shown window whose title matches PATTERN is
//                                      known: in X, Y, WIDTH and HEIGHT
//   waitfocus TITLE                    the keyboard goes to the window of that title (keys typed before
//                                      the program has taken a click would reach another window)
//   waitfile FILE [PATTERN], waitnofile FILE
//                                      FILE is there and not empty (and holds a line matching PATTERN), is gone
//   waitexit                           the program has ended
inline std::string PixelWaits(const std::string& screen) {
    return "giveup() { local kept; kept=$(mktemp \"${TMPDIR:-/tmp}/program-test-gave-up-XXXXXX.png\")\n"
           "  import -window root \"$kept\" 2>/dev/null; echo \"wait gave up: $1 (the screen then: $kept)\"; exit 1; }\n"
           "waituntil() { local what=$1 end=$((SECONDS + 60)); shift\n"
           "  until \"$@\"; do\n"
           "    [ $SECONDS -ge $end ] && giveup \"60 s passed waiting for $what\"\n"
           "    [ -n \"${pid:-}\" ] && ! running && giveup \"the program ended while the test waited for $what\"\n"
           "    sleep 0.1; done; }\n"
           "not() { ! \"$@\"; }\n"
           "running() { kill -0 $pid 2>/dev/null; }\n"
           "probe() { import -window root " + screen + "; convert " + screen +
           " -crop 1x1+$1+$2 -depth 8 txt:- | grep -q \"#$3\"; }\n"
           "waitfor() { waituntil \"the pixel ($1, $2) to be #$3\" probe $1 $2 $3; }\n"
           "waitoff() { waituntil \"the pixel ($1, $2) to be other than #$3\" not probe $1 $2 $3; }\n"
           "atrest() { local now; now=$(import -window root -depth 8 rgb:- | md5sum); "
           "[ \"$now\" = \"$lastscreen\" ]; local same=$?; lastscreen=$now; return $same; }\n"
           "waitstill() { lastscreen=; waituntil 'the screen to come to rest' atrest; }\n"
           "region() { convert \"$1\" ${2:+-crop \"$2\" +repage} -depth 8 rgb:-; }\n"
           "sameregion() { import -window root " + screen + "; cmp -s <(region " + screen +
           " \"${2:-}\") <(region \"$1\" \"${2:-}\"); }\n"
           "waitchange() { waituntil \"${2:-the screen} to differ from $1\" not sameregion \"$1\" \"${2:-}\"; }\n"
           "waitsame() { waituntil \"${2:-the screen} to be as in $1 again\" sameregion \"$1\" \"${2:-}\"; }\n"
           "screenfile=" + screen + "; answered=${screenfile%.png}-before.png\n"
           "waitanswer() { import -window root \"$answered\"; \"$@\"; waitchange \"$answered\"; waitstill; }\n"
           "shown() { xdotool search --onlyvisible --name \"^$1\\$\" >/dev/null 2>&1; }\n"
           "waitwindow() { waituntil \"the window '$1' to be shown\" shown \"$1\"; }\n"
           "waitnowindow() { waituntil \"the window '$1' to be hidden\" not shown \"$1\"; }\n"
           // xdotool ends without an answer when a window it looks at is
           // destroyed meanwhile (a dialog just closed): asked again.
           "placed() { unset X Y WIDTH HEIGHT; eval \"$(xdotool search --onlyvisible --name \"$1\" "
           "getwindowgeometry --shell 2>/dev/null | head -5)\"; [ -n \"${HEIGHT:-}\" ]; }\n"
           "waitplace() { waituntil \"the place of the window '$1'\" placed \"$1\"; }\n"
           "focused() { [ \"$(xdotool getwindowfocus getwindowname 2>/dev/null)\" = \"$1\" ]; }\n"
           "waitfocus() { waituntil \"the keyboard to go to the window '$1'\" focused \"$1\"; }\n"
           "holds() { [ -s \"$1\" ] && { [ -z \"$2\" ] || grep -q \"$2\" \"$1\"; }; }\n"
           "waitfile() { waituntil \"the file $1 to be written${2:+ with a line '$2'}\" holds \"$1\" \"${2:-}\"; }\n"
           "waitnofile() { waituntil \"the file $1 to be gone\" not test -e \"$1\"; }\n"
           "waitexit() { waituntil 'the program to end' not running; }\n";
}

// The shell lines that wait for the About window the program opens at
// start (a moment after it is shown it may still be moved or raised) and
// press its Ok: the picture "About.jpg" lies beside the program, so Ok
// stands centred, 28 pixels above the window's bottom.
inline const char* const kCloseAbout =
    "waitwindow 'NUV Pylaxon v.*'; waitstill; waitplace '^NUV Pylaxon v'\n"
    "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 28)) click 1\n";

// The lines that wait for the program to end by itself (a sanitizer build on
// a loaded machine can take seconds to tear down) and print "status=N".
inline const char* const kAwaitExit = "waitexit; wait $pid; echo status=$?\n";

// Runs the shell lines on a new virtual X display of the given screen
// ("1024x768x24"), standard error into the output; a wait that gave up
// fails the test, saying what it waited for.
inline testsupport::CommandResult RunOnDisplay(const std::string& screen, const std::string& script) {
    testsupport::CommandResult result = testsupport::run(testsupport::xvfbRun(screen) + "bash -c " +
                                                         testsupport::shellQuote(script) + " 2>&1");
    const size_t gaveUp = result.output.find("wait gave up: ");
    if (gaveUp != std::string::npos)
        ADD_FAILURE() << result.output.substr(gaveUp, result.output.find('\n', gaveUp) - gaveUp) << "\n"
                      << result.output;
    return result;
}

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
