// The program with a remote server: the connection dialog comes up at
// start, after the access word its Remote DB tab lists the patients the
// test server serves, and a series viewed from there shows as it does from
// a local folder.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/DateTime.h"
#include "tests/app/DemoRun.h"
#include "tests/app/Screenshot.h"
#include "tests/sources/FileSetFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"

namespace {

using apptest::HasText;
using apptest::Pixel;
using apptest::ReadRegion;
using testsupport::shellQuote;

// The shell lines that start the test server on `served` (its process id in
// $spid), write the station's "VIVAVUvudur.ini" naming it, start the program
// in `station` (its process id in $pid) and wait until the connection
// dialog's title bar (navy) is drawn in the middle of the screen and the
// dialog (a window without a title of its own, so named as the program)
// holds the keyboard for the access word (its window id in $dialog; the
// waits of PixelWaits at hand).
std::string StartWithServer(const char* program, const char* server, const testsupport::TempDir& dir,
                            const std::string& served, const std::string& station) {
    const std::string out = (dir / "server.out").string();
    return shellQuote(server) + " --address 127.0.0.2 --port 0 " + shellQuote(served) + " > " + shellQuote(out) +
           " 2>/dev/null & spid=$!\n"
           "waitfile " + shellQuote(out) + " '^listening'\n"
           "port=$(sed -n 's/^listening on .*:\\([0-9]*\\)$/\\1/p' " + shellQuote(out) + ")\n"
           "printf '[Vivavuvudur]\\r\\nIPAddress=127.0.0.2\\r\\nPort=%s\\r\\nOwnIPAddress=127.0.0.1\\r\\n"
           "[Display]\\r\\nLeft=0\\r\\nTop=0\\r\\nWidth=1024\\r\\nHeight=768\\r\\n' \"$port\" > " +
           shellQuote(station + "/VIVAVUvudur.ini") + "\n"
           "export XDG_DATA_HOME=" + shellQuote((dir / "data").string()) + "\n"
           "cd " + shellQuote(station) + " && unset QT_QPA_PLATFORM && " + shellQuote(program) +
           " 2>/dev/null & pid=$!\n"
           "waitfor 500 256 000080; waitfocus pylaxon; dialog=$(xdotool getwindowfocus)\n";
}

// The lines that type the access word into the connection dialog and wait
// until the dialog is gone: while it is up, it holds every click on the
// program's other windows, and a loaded machine can take a moment to act
// on the Return (the screen meanwhile at rest). The dialog's own window is
// asked, so that another window destroyed meanwhile cannot end the wait.
const char* const kTypeAccessWord =
    "xdotool type kelo; xdotool key Return\n"
    "dialogshown() { xwininfo -id \"$dialog\" 2>/dev/null | grep -q 'Map State: IsViewable'; }\n"
    "waituntil 'the connection dialog to close' not dialogshown\n";

// The lines `steps` define a shell function and end with its name; it is
// called with `local` in the program started in the demonstration folder,
// then with `remote` in the program started with the test server serving
// that folder's parent, after the access word. The function ends the
// program it was given; no wait looks for that one any more.
testsupport::CommandResult LocalThenRemote(const char* program, const char* server, const testsupport::TempDir& dir,
                                           const std::filesystem::path& demo, const std::string& station,
                                           const std::string& steps, const std::string& local,
                                           const std::string& remote) {
    const std::string name = steps.substr(steps.rfind('\n') + 1);
    const std::string script =
        steps.substr(0, steps.rfind('\n') + 1) + "(cd " + shellQuote(demo.string()) +
        " && unset QT_QPA_PLATFORM && exec " + shellQuote(program) + " 2>/dev/null) & pid=$!\n" + name + " " +
        shellQuote(local) + "; pid=\n" + StartWithServer(program, server, dir, demo.parent_path().string(), station) +
        kTypeAccessWord + name + " " + shellQuote(remote) + "\n"
        "kill $spid; wait $spid\n";
    return apptest::RunOnDisplay("1024x768x24", script);
}

// A demonstration set in `demo` whose studies are today's (the Remote DB
// tab asks for today's), catalogued anew.
void MakeDemoOfToday(const std::filesystem::path& demo) {
    ASSERT_EQ(browsertest::MakeDemo(demo), "");
    const std::string today = platform::formatDateTime("yyyymmdd", platform::now());
    const testsupport::CommandResult dated = testsupport::run(
        "cd " + shellQuote(demo.string()) + " && find . -name 'IM*' -type f -exec dcmodify -nb -m '(0008,0020)=" +
        today + "' {} + && rm DICOMDIR StatInfo.dat && " + shellQuote(testsupport::dicomtool()) + " catalogue . 2>&1");
    ASSERT_EQ(dated.status, 0) << dated.output;
}

TEST(Pylaxon, TheRemoteDBTabListsTheServersPatientsAfterTheAccessWord) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import", "xwininfo"}) NUV_REQUIRE_TOOL(tool);
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    const char* program = std::getenv("NUV_PYLAXON");
    const char* server = std::getenv("NUV_TEST_SERVER");
    ASSERT_TRUE(program && server);

    // The tab asks for today's studies, so the served studies are of today.
    testsupport::TempDir dir;
    const std::string served = (dir / "served").string();
    const std::string station = (dir / "station").string();
    ASSERT_NO_FATAL_FAILURE(
        filesettest::WriteFileSet(served + "/set", platform::formatDateTime("yyyymmdd", platform::now())));
    testsupport::writeText(served + "/set/StatInfo.dat", "");
    std::filesystem::create_directories(station);

    const std::string shot = (dir / "shot.png").string();
    // The browser window (532 x 627) is centred on the 1024 x 768 screen, 121
    // pixels below its top; its tree's rows begin 32 pixels below that, 19
    // pixels each.
    const std::string script =
        apptest::PixelWaits(shellQuote(shot)) + StartWithServer(program, server, dir, served, station) +
        "echo dialog-shown\n" +
        kTypeAccessWord + apptest::kCloseAbout +
        // The first patient row (grey) drawn.
        "waitfor 300 162 808080; waitstill; import -window root " + shellQuote(shot) + "\n"
        "xdotool mousemove 60 20 click 1\n" + apptest::kAwaitExit +
        "kill $spid; wait $spid\n";
    const testsupport::CommandResult result = apptest::RunOnDisplay("1024x768x24", script);
    EXPECT_NE(result.output.find("status=0"), std::string::npos) << result.output;

    // Two patient rows (grey), each with its name, and nothing below them.
    const auto rows = ReadRegion(shot, 300, 150, 110, 60);
    EXPECT_EQ(rows[12][0], (Pixel{128, 128, 128})) << "no first patient row in " << shot;
    EXPECT_EQ(rows[31][0], (Pixel{128, 128, 128})) << "no second patient row in " << shot;
    EXPECT_EQ(rows[50][0], apptest::kSilver) << "a third row in " << shot;
    EXPECT_TRUE(HasText(rows, 5, 15)) << "no first patient's name in " << shot;
    EXPECT_TRUE(HasText(rows, 24, 15)) << "no second patient's name in " << shot;
    EXPECT_FALSE(HasText(rows, 44, 16)) << "a third row in " << shot;

    // No file the program wrote holds the access word.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file() || entry.path() == shot) continue;
        std::string text = testsupport::readText(entry.path());
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(text.find("KELO"), std::string::npos) << entry.path();
    }
}

// The demonstration set, its studies made today's (the tab asks for
// today's), served by the test server and also opened as a local folder:
// View of the chest patient shows the same picture in the first slot.
TEST(Pylaxon, ViewOfARemoteSeriesShowsItAsALocalFolderDoes) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import", "dcmodify", "xwininfo"}) NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    const char* server = std::getenv("NUV_TEST_SERVER");
    ASSERT_TRUE(program && server);

    testsupport::TempDir dir;
    const std::filesystem::path demo = dir / "served" / "demo";
    const std::string station = (dir / "station").string();
    ASSERT_NO_FATAL_FAILURE(MakeDemoOfToday(demo));
    std::filesystem::create_directories(station);

    const std::string screen = shellQuote((dir / "screen.png").string());
    const std::string local = (dir / "local.png").string(), remote = (dir / "remote.png").string();
    using apptest::kDiscX, apptest::kDiscY;
    // The About window closed, the first patient ticked and viewed; the
    // picture is complete once the disc below the body's middle is white.
    const std::string view =
        apptest::PixelWaits(screen) + "view() {\n" + std::string(apptest::kCloseAbout) + apptest::TickAndView() +
        "waitfor " + apptest::At(kDiscX, kDiscY) + " FFFFFF; waitstill\n"
        "import -window root \"$1\"; kill $pid; wait $pid; }\n";
    const testsupport::CommandResult result =
        LocalThenRemote(program, server, dir, demo, station, view + "view", local, remote);

    // The picture: the body grey, the white disc, the lungs and the slot's background black.
    const auto shown = ReadRegion(remote, 0, 0, 1024, 768);
    ASSERT_EQ(shown[kDiscY][kDiscX], (Pixel{255, 255, 255})) << "no image in the slot: " << remote << "\n"
                                                             << result.output;
    const Pixel body = shown[420][kDiscX];
    EXPECT_FALSE(body == apptest::kSilver || body == (Pixel{0, 0, 0}) || body == (Pixel{255, 255, 255})) << remote;
    EXPECT_EQ(shown[300][20], (Pixel{0, 0, 0})) << remote;
    EXPECT_EQ(shown[410][411], (Pixel{0, 0, 0})) << "no lung in the body: " << remote;
    // The same pixels over the body as the local folder gives.
    const auto opened = ReadRegion(local, 0, 0, 1024, 768);
    ASSERT_EQ(opened[kDiscY][kDiscX], (Pixel{255, 255, 255})) << "no image from the local folder: " << local;
    int differ = 0;
    for (int y = 260; y < 590; ++y)
        for (int x = 300; x < 724; ++x) differ += opened[y][x] == shown[y][x] ? 0 : 1;
    EXPECT_EQ(differ, 0) << "pixels that differ between " << local << " and " << remote;
}

// The axial slices, the second series of the demonstration set, viewed
// from the test server as from the local folder: every slice, stepped
// through with the navigator's Next, shows the same pixels. Each series is
// served in a folder of its own with its own index, so the slot holds the
// 40 axial slices and no image of the scout.
TEST(Pylaxon, EverySliceOfTheSecondServedSeriesIsTheOneTheLocalFolderShows) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import", "dcmodify", "cmp", "xwininfo"})
        NUV_REQUIRE_TOOL(tool);
    const char* program = std::getenv("NUV_PYLAXON");
    const char* server = std::getenv("NUV_TEST_SERVER");
    ASSERT_TRUE(program && server);

    testsupport::TempDir dir;
    const std::filesystem::path demo = dir / "served" / "demo";
    const std::string station = (dir / "station").string();
    ASSERT_NO_FATAL_FAILURE(MakeDemoOfToday(demo));
    std::filesystem::create_directories(station);

    constexpr int kSlices = 40;
    const std::string screen = shellQuote((dir / "screen.png").string());
    // The slot's picture (as the other remote test compares it) into NAME-I.rgb
    // for every slice: View of the axial series, then Next until the last,
    // each time waiting until the picture changes (or 100 tries have passed).
    const std::string crop = "-crop 424x330+300+260 +repage -depth 8 rgb:";
    const std::string walk =
        apptest::PixelWaits(screen) + apptest::kToolWindowClick +
        "walk() {\n" + std::string(apptest::kCloseAbout) + apptest::TickChestSeries({1}) +
        apptest::PressCell(apptest::kViewLeft + 30) + "  waitfor " + apptest::At(apptest::kDiscX, apptest::kDiscY) +
        " FFFFFF; waitstill\n"
        "  import -window root " + screen + "; convert " + screen + " " + crop + "\"$1-0.rgb\"\n"
        // No first slice: nothing to step through.
        "  probe " + apptest::At(apptest::kDiscX, apptest::kDiscY) + " FFFFFF || { kill $pid; wait $pid; return; }\n"
        "  for i in $(seq " + std::to_string(kSlices - 1) + "); do\n"
        "    spot Navigator 91 33; xdotool click 1; xdotool mousemove 5 700\n"
        "    for t in $(seq 100); do import -window root " + screen + "; convert " + screen + " " + crop +
        "\"$1-$i.rgb\"\n"
        "      cmp -s \"$1-$i.rgb\" \"$1-$((i - 1)).rgb\" || break; sleep 0.1; done\n"
        "  done\n"
        "  kill $pid; wait $pid; }\n";
    const std::string local = (dir / "local").string(), remote = (dir / "remote").string();
    const testsupport::CommandResult result =
        LocalThenRemote(program, server, dir, demo, station, walk + "walk", local, remote);

    int distinct = 0;
    std::vector<uint8_t> before;
    for (int i = 0; i < kSlices; ++i) {
        SCOPED_TRACE("slice " + std::to_string(i + 1));
        const std::string opening = local + "-" + std::to_string(i) + ".rgb";
        const std::string showing = remote + "-" + std::to_string(i) + ".rgb";
        ASSERT_TRUE(std::filesystem::exists(opening)) << "no picture from the local folder\n" << result.output;
        ASSERT_TRUE(std::filesystem::exists(showing)) << "no picture from the server\n" << result.output;
        const auto opened = testsupport::readBytes(opening);
        const auto shown = testsupport::readBytes(showing);
        ASSERT_EQ(opened.size(), 424u * 330u * 3u) << "no picture from the local folder\n" << result.output;
        ASSERT_EQ(shown.size(), opened.size()) << "no picture from the server\n" << result.output;
        EXPECT_TRUE(shown == opened) << "the server's slice differs from the local folder's";
        distinct += opened != before ? 1 : 0;
        before = opened;
    }
    EXPECT_GT(distinct, kSlices / 2) << "Next did not step through the slices";
}

}  // namespace
