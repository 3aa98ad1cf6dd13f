// The program with a remote server: the connection dialog comes up at
// start, and after the access word its Remote DB tab lists the patients the
// test server serves.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/DateTime.h"
#include "tests/app/Screenshot.h"
#include "tests/sources/FileSetFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using apptest::Pixel;
using apptest::ReadRegion;
using testsupport::shellQuote;

// Black text in a band of rows of the region.
bool HasText(const std::vector<std::vector<Pixel>>& region, int top, int height) {
    for (int y = top; y < top + height; ++y)
        for (const Pixel& p : region[y])
            if (p.r >= 0 && p.r < 64 && p.g < 64 && p.b < 64) return true;
    return false;
}

TEST(Pylaxon, TheRemoteDBTabListsTheServersPatientsAfterTheAccessWord) {
    for (const char* tool : {"xvfb-run", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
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
    const std::string out = (dir / "server.out").string();
    // The browser window (532 x 627) is centred on the 1024 x 768 screen, 121
    // pixels below its top; its tree's rows begin 32 pixels below that, 19
    // pixels each.
    const std::string firstRow = "-crop 1x1+300+162";
    const std::string script =
        shellQuote(server) + " --address 127.0.0.2 --port 0 " + shellQuote(served) + " > " + shellQuote(out) +
        " 2>/dev/null & spid=$!\n"
        "for i in $(seq 100); do grep -q '^listening' " + shellQuote(out) + " && break; sleep 0.05; done\n"
        "port=$(sed -n 's/^listening on .*:\\([0-9]*\\)$/\\1/p' " + shellQuote(out) + ")\n"
        "printf '[Vivavuvudur]\\r\\nIPAddress=127.0.0.2\\r\\nPort=%s\\r\\nOwnIPAddress=127.0.0.1\\r\\n"
        "[Display]\\r\\nLeft=0\\r\\nTop=0\\r\\nWidth=1024\\r\\nHeight=768\\r\\n' \"$port\" > " +
        shellQuote(station + "/VIVAVUvudur.ini") + "\n"
        "export XDG_DATA_HOME=" + shellQuote((dir / "data").string()) + "\n"
        "cd " + shellQuote(station) + " && unset QT_QPA_PLATFORM && " + shellQuote(program) +
        " 2>/dev/null & pid=$!\n"
        // The dialog's title bar (navy) in the middle of the screen.
        "for i in $(seq 200); do import -window root " + shellQuote(shot) + "; convert " + shellQuote(shot) +
        " -crop 1x1+500+256 -depth 8 txt:- | grep -q '#000080' && break; sleep 0.1; done\n"
        "echo dialog-shown\n"
        "xdotool type kelo; xdotool key Return\n"
        // Until the first patient row (grey) is drawn, up to 20 s on a busy machine.
        "for i in $(seq 200); do import -window root " + shellQuote(shot) + "; convert " + shellQuote(shot) + " " +
        firstRow + " -depth 8 txt:- | grep -q '#808080' && break; sleep 0.1; done\n"
        "sleep 0.3; import -window root " + shellQuote(shot) + "\n"
        "xdotool mousemove 60 20 click 1\n"
        "for i in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done\n"
        "if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo still-running; fi\n"
        "wait $pid; echo status=$?\n"
        "kill $spid; wait $spid\n";
    const testsupport::CommandResult result =
        testsupport::run(testsupport::xvfbRun("1024x768x24") + "bash -c " + shellQuote(script) + " 2>&1");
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

}  // namespace
