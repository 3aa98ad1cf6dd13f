#pragma once
// The program on a 1024 x 768 virtual X display in a new demonstration file
// set: where the browser's controls and the tool bar's buttons lie, and the
// shell lines that start the program, wait for pixels, tick series, press a
// slot widget's cells and reach the tool windows.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/app/Screenshot.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"

namespace apptest {

// The browser window: centred, 121 pixels down; a pixel column near its
// tree's left edge, the height of a tree row and the top left of the "View"
// slot widget (MPR's cells 85 pixels to its right).
constexpr int kBrowserLeft = 246, kBrowserTop = 121, kBrowserWidth = 532, kBrowserHeight = 627;
constexpr int kTreeLeft = kBrowserLeft + 2, kTreeColumn = kTreeLeft + 2, kFirstRow = kBrowserTop + 32, kRowHeight = 20;
constexpr int kTreeBottom = kBrowserTop + 470;
constexpr int kViewLeft = kBrowserLeft + 12, kViewTop = kBrowserTop + 482;
// The centre of the browser's Close button.
constexpr int kCloseX = kBrowserLeft + 425, kCloseY = kBrowserTop + kBrowserHeight - 21;

// The tool bar's buttons: 30 pixels wide, one apart, from x = 2 (separators
// of 3 after Matrix, Move, Cinema and Save to File); their centres, 18 pixels
// down. Select Patient, the first, brings the browser back.
constexpr int kSelectPatientX = 17, kWindowLevelX = 300, kCinemaX = 459, kSaveToFileX = 525, kToolBarCloseX = 976,
              kToolBarY = 18;

// The white disc of the demo chest's first slice, shown unzoomed in the first slot.
constexpr int kDiscX = 511, kDiscY = 530;

inline std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// The shell lines that start the program in the demo folder (its process
// id in $pid, its standard error into `errors`) with PixelWaits at hand.
inline std::string StartInDemo(const char* program, const std::filesystem::path& demo, const std::string& screen,
                               const std::string& errors = "/dev/null") {
    using testsupport::shellQuote;
    return PixelWaits(screen) + "cd " + shellQuote(demo.string()) + " && unset QT_QPA_PLATFORM && " +
           shellQuote(program) + " 2>" + shellQuote(errors) + " & pid=$!\n";
}

// The lines that wait for a slot widget's cell at x to be offered, move the
// pointer onto it, wait for the cell to turn grey under the pointer (the
// widget presses the cell it shows so) and press it.
inline std::string PressCell(int x) {
    return "waitoff " + At(x, kViewTop + 60) + " C0C0C0\n"
           "xdotool mousemove " + At(x, kViewTop + 40) + "; waitfor " + At(x, kViewTop + 40) +
           " 808080; xdotool click 1\n";
}

// The lines that wait for the patient list, tick the first patient (37
// pixels into its row) and press View's one cell.
inline std::string TickAndView() {
    return "waitfor " + At(kTreeColumn, kFirstRow + 10) + " 808080\n"
           "xdotool mousemove " + At(kTreeLeft + 37, kFirstRow + 10) + " click 1\n" + PressCell(kViewLeft + 30);
}

// The lines that tick a series row of the opened chest patient (0 the
// scout, 1 the axial slices) and wait for its tick: the row's white tick box
// stands 79 pixels into it, and the check mark crosses the box's middle row
// in black 3 pixels left of the middle.
inline std::string TickChestRow(int row) {
    auto box = [row](int dx) { return At(kTreeLeft + 79 + dx, kFirstRow + (2 + row) * kRowHeight + 10); };
    return "waitfor " + box(0) + " FFFFFF; xdotool mousemove " + box(0) + " click 1; waitfor " + box(-3) +
           " 000000\n";
}

// The chest patient opened in the tree (its study and both series below
// it), the series ticked by their rows.
inline std::string TickChestSeries(std::initializer_list<int> series) {
    std::string lines = "waitfor " + At(kTreeColumn, kFirstRow + 10) + " 808080\n"
                        "xdotool mousemove " + At(kTreeLeft + 12, kFirstRow + 10) + " click 1\n";
    for (int row : series) lines += TickChestRow(row);
    return lines;
}

// The lines that move the pointer onto a spot of a visible tool window,
// found by its title: $1 the title, $2 and $3 the spot from the window's
// left and top (a negative $3 counts from its bottom).
inline const char* const kToolWindowClick =
    "spot() { waitplace \"^$1\\$\"; "
    "local y=$3; [ $y -lt 0 ] && y=$((HEIGHT + y)); xdotool mousemove $((X + $2)) $((Y + y)); }\n";

// The lines that define drag: it presses the left button at ($1, $2), moves
// to ($3, $4) in $5 even steps 50 ms apart, so that the program sees each
// move on its own, and releases the button there. The pauses pace the
// gesture; they wait for nothing.
inline const char* const kDrag =
    "drag() { xdotool mousemove $1 $2 mousedown 1; for i in $(seq $5); do sleep 0.05; "
    "xdotool mousemove $(($1 + ($3 - $1) * i / $5)) $(($2 + ($4 - $2) * i / $5)); done; "
    "sleep 0.1; xdotool mouseup 1; }\n";

// The program started in a new demonstration set on a 1024 x 768 display:
// Run closes the About window and gives it the shell lines (StartInDemo's
// helpers at hand); at their end, or once a wait gave up, it ends the
// program if it still runs, and the output ends with the last lines the
// program wrote to its standard error, for the failure messages.
struct DemoRun {
    testsupport::TempDir dir;
    std::string made = browsertest::MakeDemo(dir / "demo");
    std::string screen = testsupport::shellQuote((dir / "screen.png").string());

    std::filesystem::path Folder() const { return dir / "demo"; }
    std::string Shot(const std::string& name) const { return (dir / (name + ".png")).string(); }
    std::string Shot(int n) const { return Shot("shot" + std::to_string(n)); }
    // The lines that take a screenshot into Shot(name).
    std::string Take(const std::string& name) const {
        return "import -window root " + testsupport::shellQuote(Shot(name)) + "\n";
    }
    std::string Take(int n) const { return Take("shot" + std::to_string(n)); }
    testsupport::CommandResult Run(const char* program, const std::string& lines) const {
        const std::string errors = (dir / "program.err").string();
        const std::string script = StartInDemo(program, Folder(), screen, errors) +
                                   "finish() { if running; then kill $pid; wait $pid; fi\n"
                                   "  echo \"--- the program's last errors:\"; tail -n 40 " +
                                   testsupport::shellQuote(errors) + "; }\ntrap finish EXIT\n" + kCloseAbout + lines;
        return RunOnDisplay("1024x768x24", script);
    }
};

}  // namespace apptest
