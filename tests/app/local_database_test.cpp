// The program with a local database: a series dropped into the request
// folder is taken in on the loader's timer, the Local DB tab lists it once
// the query is run again, and a series whose files came in sub-folders of
// the request (as pydicom lays out a file set) is viewed from the tab.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/DateTime.h"
#include "localdb/uIniDataSet.h"
#include "tests/app/DemoRun.h"
#include "tests/app/Screenshot.h"
#include "tests/sources/FileSetFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using apptest::HasText;
using apptest::Pixel;
using apptest::ReadRegion;
using testsupport::shellQuote;

TEST(Pylaxon, ADroppedSeriesAppearsInTheLocalDBTabAfterARefresh) {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"}) NUV_REQUIRE_TOOL(tool);
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    const char* program = std::getenv("NUV_PYLAXON");
    ASSERT_NE(program, nullptr);

    testsupport::TempDir dir;
    const std::string station = (dir / "station").string(), requests = (dir / "requests").string();
    const std::string series = (dir / "series").string(), table = (dir / "LocalDB.ini").string();
    for (const std::string& folder : {station, requests, series, (dir / "logs").string()})
        std::filesystem::create_directories(folder);
    ASSERT_TRUE(sources::CreateLocalDBFile(table));
    // The tab asks for the studies of the last days: the dropped ones are of today.
    const std::string prepared = (dir / "prepared").string();
    ASSERT_NO_FATAL_FAILURE(
        filesettest::WriteFileSet(prepared, platform::formatDateTime("yyyymmdd", platform::now())));
    std::filesystem::remove(prepared + "/DICOMDIR");
    testsupport::writeText(station + "/VIVAVUvudur.ini",
                           "[LocalDB]\r\nLocalDBPath=" + table + "\r\nSeriesPath=" + series +
                               "/\r\nLocalDBWorkLogFolder=" + (dir / "logs").string() + "\r\nErrorFilesFolder=" +
                               (dir / "errors").string() + "/\r\nLocalDBErrorFilesFolder=" +
                               (dir / "errors").string() + "/LocalDB/\r\n[CopyFilesToLocalDB]\r\nRequestFolder=" +
                               requests + "/\r\n[Display]\r\nLeft=0\r\nTop=0\r\nWidth=1024\r\nHeight=768\r\n");

    const std::string screen = shellQuote((dir / "screen.png").string());
    const std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
    const std::string viewed = (dir / "viewed.png").string();
    const std::string script =
        apptest::PixelWaits(screen) +
        "export XDG_DATA_HOME=" + shellQuote((dir / "data").string()) + "\n"
        "cd " + shellQuote(station) + " && unset QT_QPA_PLATFORM && " + shellQuote(program) +
        " 2>/dev/null & pid=$!\n"
        // The connection dialog (its navy title bar) closed by its x; then the
        // browser's grey button strip.
        "waitfor 500 256 000080; xdotool mousemove 594 256 click 1\n"
        // The About window: its Ok.
        + std::string(apptest::kCloseAbout) +
        "waitfor 500 740 808080; waitstill; import -window root " + shellQuote(before) + "\n"
        // The drop: the folder first, then its request file.
        "cp -r " + shellQuote(prepared) + " " + shellQuote(requests + "/N") + " && : > " +
        shellQuote(requests + "/N.0") + "\n"
        "waitnofile " + shellQuote(requests + "/N.0") + "\n"
        // Find brings the filter form up over the backdrop at the top left;
        // its Apply runs the query.
        "xdotool mousemove 610 726 click 1; waitoff 5 200 C0C0C0; waitstill; xdotool mousemove 34 351 click 1\n"
        "waitfor 300 162 808080; waitstill; import -window root " + shellQuote(after) + "\n"
        // The second patient (one CT series in PT000001/ST000000/SE000000 of
        // the set) ticked and viewed: the slot's black background.
        "xdotool mousemove " + apptest::At(apptest::kTreeLeft + 37, apptest::kFirstRow + apptest::kRowHeight + 10) +
        " click 1\n" + apptest::PressCell(apptest::kViewLeft + 30) +
        "waitfor 20 300 000000; waitstill; import -window root " + shellQuote(viewed) + "\n"
        "kill $pid; wait $pid\n";
    const testsupport::CommandResult result = apptest::RunOnDisplay("1024x768x24", script);

    // Taken in: one series folder per series, the request gone.
    EXPECT_FALSE(std::filesystem::exists(requests + "/N.0")) << result.output;
    EXPECT_FALSE(std::filesystem::exists(requests + "/N"));
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(series)) folders += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 4);

    // The tab: empty before, then the two patients (grey rows with their names).
    const auto empty = ReadRegion(before, 300, 150, 110, 60);
    ASSERT_EQ(empty[12][0], apptest::kSilver) << "a row before the drop in " << before << "\n" << result.output;
    const auto rows = ReadRegion(after, 300, 150, 110, 60);
    EXPECT_EQ(rows[12][0], (Pixel{128, 128, 128})) << "no first patient row in " << after;
    EXPECT_EQ(rows[31][0], (Pixel{128, 128, 128})) << "no second patient row in " << after;
    EXPECT_EQ(rows[50][0], apptest::kSilver) << "a third row in " << after;
    EXPECT_TRUE(HasText(rows, 5, 15)) << after;
    EXPECT_TRUE(HasText(rows, 24, 15)) << after;

    // The nested series on screen: its "StatInfo.dat" was found in its series folder.
    const auto slot = ReadRegion(viewed, 0, 0, 400, 400);
    EXPECT_EQ(slot[300][20], (Pixel{0, 0, 0})) << "no slot after View in " << viewed << "\n" << result.output;
}

}  // namespace
