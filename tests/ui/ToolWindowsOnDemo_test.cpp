// The tool windows in the whole viewer, in process, over the demonstration
// file set: after View of the CT axial series the window/level window shows
// the first image's window width and centre as pydicom reads them, and the
// navigator the count of images; End, Home and the last-image button move it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <sstream>

#include "tests/ui/ViewerOnDemo.h"
#include "ui/toolwindows/TfmNavigator.h"
#include "ui/toolwindows/TfmWindowLevel.h"

namespace {

// WindowWidth and WindowCenter of the axial series' first image (its first
// pair when it holds several), as pydicom reads them.
std::pair<std::string, std::string> PydicomWindow(const std::filesystem::path& folder) {
    const std::string script =
        "import sys, os, pydicom\n"
        "for root, _, names in os.walk(sys.argv[1]):\n"
        "    for n in names:\n"
        "        try: d = pydicom.dcmread(os.path.join(root, n))\n"
        "        except Exception: continue\n"
        "        if d.get('SeriesDescription') == 'Chest axial 5 mm' and int(d.get('InstanceNumber', 0)) == 1:\n"
        "            first = lambda v: v[0] if isinstance(v, pydicom.multival.MultiValue) else v\n"
        "            print(int(float(first(d.WindowWidth))), int(float(first(d.WindowCenter))))\n";
    const testsupport::CommandResult read =
        testsupport::run(testsupport::shellQuote(testsupport::python3()) + " -c " + testsupport::shellQuote(script) +
                         " " + testsupport::shellQuote(folder.string()));
    std::istringstream in(read.output);
    std::string width, centre;
    in >> width >> centre;
    return {width, centre};
}

TEST(ToolWindowsOnDemo, TheViewedCTSeriesFillsTheWindowLevelEditsAndTheNavigator) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom");
    viewertest::ViewerOnDemo demo;
    ASSERT_EQ(demo.Made, "");
    const auto [width, centre] = PydicomWindow(demo.Dir / "demo");
    ASSERT_FALSE(width.empty());
    ASSERT_EQ(demo.Start(), "");
    NUV_dicom::TeqSeriesContainerNode* axial = demo.Series("CT", 40);
    ASSERT_NE(axial, nullptr);
    demo.Press({axial}, "View", 1);

    ASSERT_TRUE(QTest::qWaitFor([] { return ui::fmNavigator->Label3->text() == " of 40"; }, 30000))
        << ui::fmNavigator->Label3->text().toStdString();
    EXPECT_EQ(ui::fmWindowLevel->edWindow->text().toStdString(), width);
    EXPECT_EQ(ui::fmWindowLevel->edLevel->text().toStdString(), centre);
    EXPECT_EQ(ui::fmNavigator->Label1->text(), "1");

    // While an image is read the view's tools are detached and a press is
    // dropped, as a user meets it under the hourglass: each press waits
    // until the reading queue is idle.
    sources::TeqQueueLoadFromFile* queue = demo.Manager->GetQueue();
    const auto pressShows = [&](const std::function<void()>& press, const QString& shown) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !queue->IsBusy(); }, 20000));
        press();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui::fmNavigator->Label1->text() == shown; }, 10000))
            << shown.toStdString() << " expected, shown " << ui::fmNavigator->Label1->text().toStdString();
    };
    pressShows([] { QTest::keyClick(ui::fmNavigator, Qt::Key_End); }, "40");
    pressShows([] { QTest::keyClick(ui::fmNavigator, Qt::Key_Home); }, "1");
    pressShows([] { ui::fmNavigator->tbLast->click(); }, "40");
}

}  // namespace
