// The tool windows in the whole viewer, in process, over the demonstration
// file set: after View of the CT axial series the window/level window shows
// the first image's window width and centre as pydicom reads them, and the
// navigator the count of images; End, Home and the last-image button move it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <sstream>

#include "sources/SourceManagerLinks.h"
#include "sources/TeqQueueLoadFromFile.h"
#include "sources/TeqSourceDicomFileManager.h"
#include "sources/TeqViewerManager.h"
#include "sources/TojFileSetReader.h"
#include "sources/UserInterfaceComponent.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/BrowserFileSet.h"
#include "ui/TContainsFrameViewer.h"
#include "ui/TPreselectFrame.h"
#include "ui/TeqContainsFrame.h"
#include "ui/TeqPatientListManager.h"
#include "ui/TfmNavigator.h"
#include "ui/TfmWindowLevel.h"
#include "ui/uPylaxonUserInterfaceLib.h"
#include "viewer/uAvailableDicomObjectUsual.h"

namespace {

struct FakeMainForm : sources::MainFormLink {
    void BeginClose() override {}
    void ShowForm() override {}
    void HideForm() override {}
};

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
    testsupport::TempDir dir;
    ASSERT_EQ(browsertest::MakeDemo(dir / "demo"), "");
    const auto [width, centre] = PydicomWindow(dir / "demo");
    ASSERT_FALSE(width.empty());
    testsupport::EnvScope config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    testsupport::CurrentDirScope here(dir / "demo");

    auto previousLink = sources::SourceManagerUILink::SetCurrent(std::make_shared<ui::BrowserLink>());
    auto previousReader = sources::TojDicomDirReader::SetCurrent(std::make_shared<sources::TojFileSetReader>());
    sources::UserInterfaceComponent::CurrentMaker() = [] {
        return std::make_unique<ui::TurPylaxonUserInterfaseComponent>();
    };
    viewer::TyxAvailableDicomObjectFactory images;
    sources::TeqViewerManager::SetImageMaker(&images);
    FakeMainForm form;
    {
        sources::TeqViewerManager manager(form);
        ASSERT_EQ(manager.Initialization(), "");
        auto& frame = static_cast<ui::TPreselectFrame&>(manager.GetSourceManager()->GetFrame());
        ASSERT_EQ(frame.TabCount(), 1);
        ui::TeqPatientListManager* tab = frame.GetTab(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab->GetPatientList().Patients.size() == 2; }, 20000));
        NUV_dicom::TeqSeriesContainerNode* axial = nullptr;
        for (const auto& patient : tab->GetPatientList().Patients)
            for (const auto& study : patient->Studies)
                for (const auto& series : study->Series)
                    if (series->GetField(NUV_dicom::TeqSeriesContainer::Modality) == "CT" &&
                        series->GetCountFiles() == 40)
                        axial = series.get();
        ASSERT_NE(axial, nullptr);
        ui::TContainsFrameViewer* content = tab->GetContainsFrame();
        content->GetTree()->SelectedSeries(axial, true);
        content->FViewClick("View", 1);

        ASSERT_TRUE(QTest::qWaitFor([] { return ui::fmNavigator->Label3->text() == " of 40"; }, 30000))
            << ui::fmNavigator->Label3->text().toStdString();
        EXPECT_EQ(ui::fmWindowLevel->edWindow->text().toStdString(), width);
        EXPECT_EQ(ui::fmWindowLevel->edLevel->text().toStdString(), centre);
        EXPECT_EQ(ui::fmNavigator->Label1->text(), "1");

        // While an image is read the view's tools are detached and a press is
        // dropped, as a user meets it under the hourglass: each press waits
        // until the reading queue is idle.
        sources::TeqQueueLoadFromFile* queue = manager.GetQueue();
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
    sources::TeqViewerManager::SetImageMaker(nullptr);
    sources::UserInterfaceComponent::CurrentMaker() = nullptr;
    sources::SourceManagerUILink::SetCurrent(previousLink);
    sources::TojDicomDirReader::SetCurrent(previousReader);
}

}  // namespace
